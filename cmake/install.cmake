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
  # The window and dialogs modules, loaded at run time (src/platform/desktop_modules.h).
  install(TARGETS vantor_window_module vantor_dialogs_module
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vantor)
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

# The licence, as the copyright file in Debian's machine-readable format (which names it),
# and the README.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" holder "${licence}")
set(holder ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*Copyright[^\n]*\n\n" "" licence_text "${licence}")
string(REGEX REPLACE "\n$" "" licence_text "${licence_text}")
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text " ${licence_text}")
file(WRITE ${CMAKE_BINARY_DIR}/data/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: vantor\n"
     "\n"
     "Files: *\n"
     "Copyright: ${holder}\n"
     "License: Expat\n"
     "${licence_text}\n")
install(FILES ${CMAKE_BINARY_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
