# What `cmake --install` puts where (GNU install folders under CMAKE_INSTALL_PREFIX). Nothing
# here runs update-mime-database, update-desktop-database or gtk-update-icon-cache: the
# packaging system's triggers do that on the target machine.

install(TARGETS vantor-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(VANTOR_WITH_WINDOW)
  install(TARGETS vantor-viewer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Program data, found from the executable's folder (src/platform/path.cpp).
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/objects.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vantor)
