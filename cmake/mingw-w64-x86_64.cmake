# Cross build for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix):
#   cmake --preset windows        (make windows, make test-windows)
# The posix flavour of the compiler has std::thread and std::mutex, which
# GoogleTest needs. Everything is linked statically: the programs need no DLL
# beyond Windows' own. Tests run under wine through scripts/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ROUTEMILL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ROUTEMILL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ROUTEMILL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ROUTEMILL_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${ROUTEMILL_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ROUTEMILL_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ROUTEMILL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libgcc, libstdc++ or winpthread DLL beside the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs (and gtest_discover_tests) run under wine, in the throw-away
# prefix that scripts/wine-run provides.
get_filename_component(ROUTEMILL_TOOLCHAIN_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ROUTEMILL_TOOLCHAIN_ROOT}/scripts/wine-run)
