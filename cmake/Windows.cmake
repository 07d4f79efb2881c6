# What a Windows build adds: TinyXML built from source as a static library,
# GeographicLib for the route picture: Debian's source package too, unpacked
# by scripts/fetch-debian-source; only the classes the picture uses, as a
# static library. Its Config.h is made here as its own build makes it.
set(ROUTEMILL_GEOGRAPHICLIB_SOURCE_DIR "${PROJECT_BINARY_DIR}/deps/geographiclib" CACHE PATH
    "GeographicLib 2 source tree for the Windows build")
if(NOT EXISTS "${ROUTEMILL_GEOGRAPHICLIB_SOURCE_DIR}/include/GeographicLib/Geodesic.hpp")
    get_filename_component(routemill_deps_dir "${ROUTEMILL_GEOGRAPHICLIB_SOURCE_DIR}" DIRECTORY)
    message(STATUS "Fetching Debian's geographiclib source into ${routemill_deps_dir}")
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-debian-source geographiclib
        include/GeographicLib/Geodesic.hpp "${routemill_deps_dir}"
        RESULT_VARIABLE routemill_fetch_result)
    if(NOT routemill_fetch_result EQUAL 0
       OR NOT EXISTS "${ROUTEMILL_GEOGRAPHICLIB_SOURCE_DIR}/include/GeographicLib/Geodesic.hpp")
        message(FATAL_ERROR "No GeographicLib source in ${ROUTEMILL_GEOGRAPHICLIB_SOURCE_DIR}")
    endif()
endif()
function(routemill_geographiclib_config source_dir config_file)
    file(STRINGS "${source_dir}/VERSION" PROJECT_VERSION LIMIT_COUNT 1)
    string(REPLACE "." ";" version_parts "${PROJECT_VERSION}")
    list(GET version_parts 0 PROJECT_VERSION_MAJOR)
    list(GET version_parts 1 PROJECT_VERSION_MINOR)
    list(GET version_parts 2 PROJECT_VERSION_PATCH)
    set(GEOGRAPHICLIB_DATA "")
    set(GEOGRAPHICLIB_HAVE_LONG_DOUBLE 1)
    set(GEOGRAPHICLIB_WORDS_BIGENDIAN 0)
    set(GEOGRAPHICLIB_PRECISION 2)  # double
    set(GEOGRAPHICLIB_LIB_TYPE_VAL 0)  # static
    configure_file("${source_dir}/include/GeographicLib/Config.h.in" "${config_file}")
endfunction()
set(routemill_geographiclib_config_dir "${PROJECT_BINARY_DIR}/deps/geographiclib-config")
routemill_geographiclib_config("${ROUTEMILL_GEOGRAPHICLIB_SOURCE_DIR}"
    "${routemill_geographiclib_config_dir}/GeographicLib/Config.h")
add_library(routemill_geographiclib STATIC)
foreach(name IN ITEMS Math Geodesic GeodesicLine AzimuthalEquidistant Geocentric)
    target_sources(routemill_geographiclib PRIVATE "${ROUTEMILL_GEOGRAPHICLIB_SOURCE_DIR}/src/${name}.cpp")
endforeach()
# The language it was written for; C++20 finds its enum arithmetic deprecated.
set_target_properties(routemill_geographiclib PROPERTIES CXX_STANDARD 11)
target_compile_definitions(routemill_geographiclib PUBLIC GEOGRAPHICLIB_SHARED_LIB=0)
target_include_directories(routemill_geographiclib SYSTEM PUBLIC
    "${ROUTEMILL_GEOGRAPHICLIB_SOURCE_DIR}/include" "${routemill_geographiclib_config_dir}")
set(ROUTEMILL_GEOGRAPHICLIB_LIBRARY routemill_geographiclib)

# GoogleTest from source, and the Windows API level. Included by the top-level
# CMakeLists for WIN32 only; the Linux build takes both libraries from
# Debian's packages.

enable_language(RC)

# Windows 10 and later (the manifests say so too).
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 WIN32_LEAN_AND_MEAN NOMINMAX)
if(MINGW)
    # Smaller programs: no symbols in a release build.
    string(APPEND CMAKE_EXE_LINKER_FLAGS_RELEASE " -s")
elseif(MSVC)
    # Sources are UTF-8; the static runtime, like the static mingw build.
    add_compile_options(/utf-8 /Zc:__cplusplus)
    set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
endif()

# TinyXML: Debian's source package (with its security fixes; its header turns
# on TIXML_USE_STL), which scripts/fetch-tinyxml unpacks on first use. Another
# TinyXML 2.6 source tree works too: -DROUTEMILL_TINYXML_SOURCE_DIR=...
set(ROUTEMILL_TINYXML_SOURCE_DIR "${PROJECT_BINARY_DIR}/deps/tinyxml" CACHE PATH
    "TinyXML 2.6 source tree for the Windows build")
if(NOT EXISTS "${ROUTEMILL_TINYXML_SOURCE_DIR}/tinyxml.h")
    get_filename_component(routemill_deps_dir "${ROUTEMILL_TINYXML_SOURCE_DIR}" DIRECTORY)
    message(STATUS "Fetching Debian's tinyxml source into ${routemill_deps_dir}")
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-tinyxml "${routemill_deps_dir}"
        RESULT_VARIABLE routemill_fetch_result)
    if(NOT routemill_fetch_result EQUAL 0 OR NOT EXISTS "${ROUTEMILL_TINYXML_SOURCE_DIR}/tinyxml.h")
        message(FATAL_ERROR "No TinyXML source in ${ROUTEMILL_TINYXML_SOURCE_DIR}")
    endif()
endif()
add_library(routemill_tinyxml STATIC
    ${ROUTEMILL_TINYXML_SOURCE_DIR}/tinyxml.cpp
    ${ROUTEMILL_TINYXML_SOURCE_DIR}/tinyxmlparser.cpp
    ${ROUTEMILL_TINYXML_SOURCE_DIR}/tinyxmlerror.cpp
    ${ROUTEMILL_TINYXML_SOURCE_DIR}/tinystr.cpp)
# As Debian builds it, and as its users see it.
target_compile_definitions(routemill_tinyxml PUBLIC TIXML_USE_STL)
target_include_directories(routemill_tinyxml SYSTEM PUBLIC ${ROUTEMILL_TINYXML_SOURCE_DIR})
set(ROUTEMILL_TINYXML_LIBRARY routemill_tinyxml)

# nlohmann/json: header-only, the same header as the Linux build (Debian's
# nlohmann-json3-dev), copied on its own so that no other header of the
# build machine's /usr/include reaches the cross compiler.
set(ROUTEMILL_JSON_INCLUDE_DIR "/usr/include" CACHE PATH
    "Folder holding nlohmann/json.hpp for the Windows build")
if(NOT EXISTS "${ROUTEMILL_JSON_INCLUDE_DIR}/nlohmann/json.hpp")
    message(FATAL_ERROR "No nlohmann/json.hpp in ${ROUTEMILL_JSON_INCLUDE_DIR}: install nlohmann-json3-dev")
endif()
file(COPY "${ROUTEMILL_JSON_INCLUDE_DIR}/nlohmann" DESTINATION "${PROJECT_BINARY_DIR}/deps/json-include")
add_library(routemill_json INTERFACE)
target_include_directories(routemill_json SYSTEM INTERFACE "${PROJECT_BINARY_DIR}/deps/json-include")
set(ROUTEMILL_JSON_LIBRARY routemill_json)

# SQLite, for Little Navmap's databases: Debian's source package, whose tree
# makes the one-file amalgamation (sqlite3.c) with its own tools, built by the
# build machine's compiler and run with tclsh. Compiled as a static library with
# SQLite's thread-safe default and no loadable extensions.
enable_language(C)
set(ROUTEMILL_SQLITE_SOURCE_DIR "${PROJECT_BINARY_DIR}/deps/sqlite3" CACHE PATH
    "SQLite 3 source tree (Debian's sqlite3 source package) for the Windows build")
set(ROUTEMILL_SQLITE_AMALGAMATION_DIR "${PROJECT_BINARY_DIR}/deps/sqlite3-amalgamation" CACHE PATH
    "Where the SQLite amalgamation (sqlite3.c, sqlite3.h) is made, or already is")
if(NOT EXISTS "${ROUTEMILL_SQLITE_AMALGAMATION_DIR}/sqlite3.c")
    if(NOT EXISTS "${ROUTEMILL_SQLITE_SOURCE_DIR}/src/sqlite.h.in")
        get_filename_component(routemill_deps_dir "${ROUTEMILL_SQLITE_SOURCE_DIR}" DIRECTORY)
        message(STATUS "Fetching Debian's sqlite3 source into ${routemill_deps_dir}")
        execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-debian-source sqlite3 src/sqlite.h.in
            "${routemill_deps_dir}" RESULT_VARIABLE routemill_fetch_result)
        if(NOT routemill_fetch_result EQUAL 0)
            message(FATAL_ERROR "No SQLite source in ${ROUTEMILL_SQLITE_SOURCE_DIR}")
        endif()
    endif()
    message(STATUS "Making the SQLite amalgamation in ${ROUTEMILL_SQLITE_AMALGAMATION_DIR}")
    file(MAKE_DIRECTORY "${ROUTEMILL_SQLITE_AMALGAMATION_DIR}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env CC=cc "${ROUTEMILL_SQLITE_SOURCE_DIR}/configure" --disable-tcl
            OUTPUT_FILE "${ROUTEMILL_SQLITE_AMALGAMATION_DIR}/configure.log"
            ERROR_FILE "${ROUTEMILL_SQLITE_AMALGAMATION_DIR}/configure.log"
            WORKING_DIRECTORY "${ROUTEMILL_SQLITE_AMALGAMATION_DIR}" RESULT_VARIABLE routemill_sqlite_result)
    if(routemill_sqlite_result EQUAL 0)
        execute_process(COMMAND make sqlite3.c OUTPUT_FILE "${ROUTEMILL_SQLITE_AMALGAMATION_DIR}/make.log"
            ERROR_FILE "${ROUTEMILL_SQLITE_AMALGAMATION_DIR}/make.log"
            WORKING_DIRECTORY "${ROUTEMILL_SQLITE_AMALGAMATION_DIR}" RESULT_VARIABLE routemill_sqlite_result)
    endif()
    if(NOT routemill_sqlite_result EQUAL 0 OR NOT EXISTS "${ROUTEMILL_SQLITE_AMALGAMATION_DIR}/sqlite3.c")
        message(FATAL_ERROR "The SQLite amalgamation was not made (needs cc, make and tclsh: "
            "scripts/install-deps --windows); see ${ROUTEMILL_SQLITE_AMALGAMATION_DIR}/*.log")
    endif()
endif()
add_library(routemill_sqlite STATIC "${ROUTEMILL_SQLITE_AMALGAMATION_DIR}/sqlite3.c")
target_compile_definitions(routemill_sqlite PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
target_include_directories(routemill_sqlite SYSTEM INTERFACE "${ROUTEMILL_SQLITE_AMALGAMATION_DIR}")
set(ROUTEMILL_SQLITE_LIBRARY routemill_sqlite)

# zlib, for FlightGear's compressed data: Debian's source package, as a static
# library of its own sources.
set(ROUTEMILL_ZLIB_SOURCE_DIR "${PROJECT_BINARY_DIR}/deps/zlib" CACHE PATH
    "zlib source tree (Debian's zlib source package) for the Windows build")
if(NOT EXISTS "${ROUTEMILL_ZLIB_SOURCE_DIR}/zlib.h")
    get_filename_component(routemill_deps_dir "${ROUTEMILL_ZLIB_SOURCE_DIR}" DIRECTORY)
    message(STATUS "Fetching Debian's zlib source into ${routemill_deps_dir}")
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-debian-source zlib zlib.h "${routemill_deps_dir}"
        RESULT_VARIABLE routemill_fetch_result)
    if(NOT routemill_fetch_result EQUAL 0 OR NOT EXISTS "${ROUTEMILL_ZLIB_SOURCE_DIR}/zlib.h")
        message(FATAL_ERROR "No zlib source in ${ROUTEMILL_ZLIB_SOURCE_DIR}")
    endif()
endif()
add_library(routemill_zlib STATIC)
foreach(name IN ITEMS adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate
                      inftrees trees uncompr zutil)
    target_sources(routemill_zlib PRIVATE "${ROUTEMILL_ZLIB_SOURCE_DIR}/${name}.c")
endforeach()
target_include_directories(routemill_zlib SYSTEM PUBLIC "${ROUTEMILL_ZLIB_SOURCE_DIR}")
set(ROUTEMILL_ZLIB_LIBRARY routemill_zlib)

# GoogleTest from source (Debian's googletest package: /usr/src/googletest),
# built with the same compiler. Test programs are found by running them, so
# under wine that happens when ctest runs, in its throw-away prefix.
set(ROUTEMILL_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree for the Windows build")
if(ROUTEMILL_BUILD_TESTS)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(${ROUTEMILL_GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    if(NOT TARGET GTest::gtest)
        add_library(GTest::gtest ALIAS gtest)
        add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
    set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

# Gives a program routemill-convert's manifest (asInvoker, UTF-8 as the
# process code page, long paths): routemill-convert itself and the test
# programs, so that their 8-bit strings are UTF-8 as the programs' are.
# MSVC's linker takes the manifest file; mingw's a resource holding it.
function(routemill_windows_manifest target)
    set(manifest ${PROJECT_SOURCE_DIR}/cli/routemill-convert.exe.manifest)
    if(MSVC)
        target_sources(${target} PRIVATE ${manifest})
        return()
    endif()
    set(rc ${PROJECT_BINARY_DIR}/routemill-manifest.rc)
    if(NOT EXISTS ${rc})
        file(WRITE ${rc} "1 24 \"${manifest}\"\n")
    endif()
    target_sources(${target} PRIVATE ${rc})
endfunction()
