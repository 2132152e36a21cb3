# What `cmake --install` puts where (GNU install folders under CMAKE_INSTALL_PREFIX). Nothing
# here runs update-mime-database, update-desktop-database or gtk-update-icon-cache: the
# packaging system's triggers do that on the target machine.

# The id of the desktop entry, the icon, the MIME package and the AppStream data.
set(VANTOR_APP_ID org.vantorviewer.Viewer)
set(data_in ${PROJECT_SOURCE_DIR}/data)
set(generated ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})

install(TARGETS vantor-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(VANTOR_WITH_WINDOW)
  install(TARGETS vantor-viewer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Program data, found from the executable's folder (src/platform/path.cpp).
install(FILES ${generated}/objects.png ${generated}/icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vantor)

# Desktop integration.
configure_file(${data_in}/${VANTOR_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/data/${VANTOR_APP_ID}.metainfo.xml @ONLY)
install(FILES ${data_in}/${VANTOR_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/data/${VANTOR_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${data_in}/${VANTOR_APP_ID}.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${VANTOR_APP_ID}.xml)
install(FILES ${generated}/icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME ${VANTOR_APP_ID}.png)
install(FILES ${generated}/icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VANTOR_APP_ID}.svg)

# The manual pages, compressed as distributions ship them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_pages)
foreach(page vantor-viewer.1 vantor-tool.1)
  set(out ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/man/${page} > ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}
    COMMENT "Compressing ${page}")
  list(APPEND man_pages ${out})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence and the README.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
