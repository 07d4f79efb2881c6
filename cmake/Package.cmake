# The Debian package, made by CPack from the install rules (`make package`).
# Its dependencies come from the binaries through dpkg-shlibdeps.

# A Debian changelog for the native package, compressed without a timestamp.
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
    COMMAND gzip -9 -n -f -k changelog
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/debian
    DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog)
add_custom_target(routemill_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
# Debian reads the licence from doc/<package>/copyright; only the package takes
# these two files.
install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz cmake/debian/copyright
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/routemill COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME routemill)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Routemill authors")
set(CPACK_PACKAGE_CONTACT "The Routemill authors <routemill@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert flight-simulator plans into FP plan files")
set(CPACK_PACKAGE_INSTALL_DIRECTORY routemill)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/strip.cmake)
# One package: everything `cmake --install` lays out, and the package's own files.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/"
    "${PROJECT_BINARY_DIR};${PROJECT_NAME};debian;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; CPack turns the empty line
# into the paragraph separator.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Routemill converts a flight plan written by a flight simulator into the
XML flight-plan file (an FP file) that the Vantrel flight-management
application reads. It reads FS9 and FSX plans (.pln) and X-Plane plans
(.fms), recognises the kind of each file from its first lines, and writes
the departure, the destination and the route's waypoints as an FP plan.

The package provides the dialog routemill, which the desktop offers for
plans (.pln and .fms files), and the command-line converter
routemill-convert.]=])
# The dialog loads the window system's platform plugin at run time, which
# dpkg-shlibdeps cannot see.
if(ROUTEMILL_BUILD_GUI)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()

include(CPack)
