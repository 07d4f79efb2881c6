# The output module failed or ended at each of its calls to the system, one
# child process per call: the path holds the earlier file or the new one whole.
add_executable(routemill_output_sweep windows/OutputSweep.cpp savefile/win32/FakeWindowsCalls.cpp)
target_include_directories(routemill_output_sweep PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../savefile/win32)
target_link_libraries(routemill_output_sweep PRIVATE routemill_core routemill_test_support routemill_warnings
    GTest::gtest)
routemill_windows_manifest(routemill_output_sweep)
add_test(NAME windows_output_sweep COMMAND routemill_output_sweep)
set_tests_properties(windows_output_sweep PROPERTIES TIMEOUT 600)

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

# routemill-convert.exe in cmd and in a console: wildcards, names beyond ASCII
# (the probe reads the console back), the help.
add_executable(routemill_console_probe ${CMAKE_CURRENT_LIST_DIR}/ConsoleProbe.cpp)
target_include_directories(routemill_console_probe PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(routemill_console_probe PRIVATE -municode)
target_link_options(routemill_console_probe PRIVATE -municode)
target_link_libraries(routemill_console_probe PRIVATE routemill_warnings)
add_test(NAME routemill_convert_in_cmd_and_console
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/console-and-wildcards $<TARGET_FILE:routemill-convert>
        $<TARGET_FILE:routemill_console_probe> ${PROJECT_SOURCE_DIR})

# The installer that make windows makes: install, association, upgrade,
# uninstall; on a display of its own, the Start-menu entry started and the
# wizard worked through (its pages as pictures in installer-pages/ when
# ImageMagick is there).
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/installer-pages)
add_test(NAME installer_installs_and_uninstalls
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-display
        ${CMAKE_CURRENT_LIST_DIR}/installer-test ${PROJECT_BINARY_DIR}/Routemill-${PROJECT_VERSION}-win64.exe
        ${PROJECT_SOURCE_DIR}/scripts/wine-run ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/installer-pages)
# Alone: the wizard's "Run Routemill" goes through explorer.exe, which the
# wine session shares with every test running beside it.
set_tests_properties(installer_installs_and_uninstalls PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RUN_SERIAL TRUE)

# Linked statically: no DLL beyond Windows' own.
set(routemill_programs $<TARGET_FILE:routemill-convert>)
if(TARGET routemill)
    list(APPEND routemill_programs $<TARGET_FILE:routemill>)
endif()
# SQLite, which the programs will link, stays inside too.
if(TARGET routemill_navdata_tests)
    list(APPEND routemill_programs $<TARGET_FILE:routemill_navdata_tests>)
endif()
add_test(NAME programs_import_only_windows_dlls
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-imports ${CMAKE_OBJDUMP} ${routemill_programs})
