# `cpack -G DEB` in the build folder makes vantor_<version>_<arch>.deb of what install.cmake
# installs, under /usr. Its library dependencies are worked out by dpkg-shlibdeps. The caches
# of the MIME database, the desktop entries and the icon theme are rebuilt by the triggers of
# the packages that own them (shared-mime-info, desktop-file-utils, the icon theme), so the
# package has no maintainer scripts.

set(CPACK_PACKAGE_NAME vantor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The VANTOR Level Viewer project")
set(CPACK_PACKAGE_CONTACT "The VANTOR Level Viewer project <maintainers@vantorviewer.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "viewer for the levels of a tile-based game with 16-colour graphics")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS tiled)
# The long description, in paragraphs; CPack puts the summary first and formats it for dpkg.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "vantor-viewer opens a level file of an old tile-based scrolling game
with 16-colour planar graphics and shows its tiles and actors in a window
that scrolls, zooms and pans; it unpacks the game's archives.

vantor-tool renders levels to PNG pictures, prints their reports, lists
and extracts archives, exports sprites, converts the game's pictures and
run-length coded files, and exchanges levels with the Tiled map editor.")

include(CPack)
