# Tests of the Windows build that run scripts rather than test programs; all
# run Windows programs through scripts/wine-run, so only in the cross build.
if(NOT CMAKE_CROSSCOMPILING)
    return()
endif()

# routemill-convert.exe under wine against the Linux build of the same source,
# byte for byte (make test-windows builds both).
set(ROUTEMILL_LINUX_CONVERT "${PROJECT_SOURCE_DIR}/build/dev/routemill-convert" CACHE FILEPATH
    "The Linux routemill-convert that routemill-convert.exe is compared with")
set(ROUTEMILL_REALWORLD_DIR "${PROJECT_SOURCE_DIR}/../shared/realworld" CACHE PATH
    "Real plans to compare on, when there")
add_test(NAME routemill_convert_matches_linux
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/compare-cli ${ROUTEMILL_LINUX_CONVERT} $<TARGET_FILE:routemill-convert>
        ${PROJECT_SOURCE_DIR}/scripts/wine-run ${PROJECT_SOURCE_DIR} ${ROUTEMILL_REALWORLD_DIR})

# The installer that make windows makes: install, association, upgrade,
# uninstall; on a display of its own, the Start-menu entry started and the
# wizard worked through (its pages as pictures in installer-pages/ when
# ImageMagick is there).
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/installer-pages)
add_test(NAME installer_installs_and_uninstalls
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-display
        ${CMAKE_CURRENT_LIST_DIR}/installer-test ${PROJECT_BINARY_DIR}/Routemill-${PROJECT_VERSION}-win64.exe
        ${PROJECT_SOURCE_DIR}/scripts/wine-run ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/installer-pages)
set_tests_properties(installer_installs_and_uninstalls PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)

# Linked statically: no DLL beyond Windows' own.
set(routemill_programs $<TARGET_FILE:routemill-convert>)
if(TARGET routemill)
    list(APPEND routemill_programs $<TARGET_FILE:routemill>)
endif()
add_test(NAME programs_import_only_windows_dlls
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-imports ${CMAKE_OBJDUMP} ${routemill_programs})
