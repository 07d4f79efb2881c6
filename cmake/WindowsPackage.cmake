# The Windows installer, Routemill-VERSION-win64.exe, made by CPack's NSIS
# generator (make windows) from the script cmake/nsis/NSIS.template.in. It
# installs into Program Files\Routemill, adds a Start-menu entry for the
# dialog and an entry in "Apps and features", and offers Routemill for .pln
# and .fms files through the ProgID Routemill.FlightPlan (OpenWithProgids); it
# becomes the default program only for an extension that has none yet. Run
# over an installed copy it upgrades it in place and keeps every user's
# settings. The uninstaller takes away every file, key and link the installer
# made, and the dialog's settings (HKCU\Software\Routemill) of the user who
# uninstalls.

install(TARGETS routemill-convert RUNTIME DESTINATION .)
if(TARGET routemill)
    install(TARGETS routemill RUNTIME DESTINATION .)
endif()
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)

# The licence page wraps the text to its own width: each paragraph on one line.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE routemill_license)
string(REGEX REPLACE "([^\n])\n([^\n])" "\\1 \\2" routemill_license "${routemill_license}")
file(WRITE ${PROJECT_BINARY_DIR}/LICENSE-page.txt "${routemill_license}")

# The pictures of the installer's pages, drawn by the icon tool at build
# time. The tool is a program of the build machine (Qt 6 Gui from
# pkg-config, as the Linux build has it), compiled here with its compiler.
# Without them (a build on Windows itself) the pages show NSIS's pictures.
set(routemill_pictures ${PROJECT_BINARY_DIR}/installer-pictures)
set(CPACK_ROUTEMILL_PICTURES_CODE "")
if(CMAKE_CROSSCOMPILING)
    find_program(ROUTEMILL_HOST_CXX NAMES c++ g++)
    find_program(ROUTEMILL_HOST_PKG_CONFIG NAMES pkg-config)
endif()
if(ROUTEMILL_HOST_CXX AND ROUTEMILL_HOST_PKG_CONFIG)
    execute_process(COMMAND ${ROUTEMILL_HOST_PKG_CONFIG} --cflags --libs Qt6Gui
        OUTPUT_VARIABLE routemill_qt_flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE routemill_qt_result)
endif()
if(ROUTEMILL_HOST_CXX AND ROUTEMILL_HOST_PKG_CONFIG AND routemill_qt_result EQUAL 0)
    separate_arguments(routemill_qt_flags UNIX_COMMAND "${routemill_qt_flags}")
    set(routemill_icon_tool ${PROJECT_BINARY_DIR}/host/routemill-icon)
    add_custom_command(OUTPUT ${routemill_icon_tool}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/host
        COMMAND ${ROUTEMILL_HOST_CXX} -std=c++20 -O1 -fPIC ${PROJECT_SOURCE_DIR}/tools/MakeIcon.cpp
            ${routemill_qt_flags} -o ${routemill_icon_tool}
        DEPENDS ${PROJECT_SOURCE_DIR}/tools/MakeIcon.cpp
        COMMENT "Building the icon tool for this machine" VERBATIM)
    add_custom_command(OUTPUT ${routemill_pictures}/routemill-wizard.bmp ${routemill_pictures}/routemill-header.bmp
        COMMAND ${routemill_icon_tool} --installer ${routemill_pictures}
        DEPENDS ${routemill_icon_tool}
        COMMENT "Drawing the installer's pictures" VERBATIM)
    add_custom_target(routemill_installer_pictures ALL
        DEPENDS ${routemill_pictures}/routemill-wizard.bmp ${routemill_pictures}/routemill-header.bmp)
    string(CONCAT CPACK_ROUTEMILL_PICTURES_CODE
        "!define MUI_HEADERIMAGE_BITMAP '${routemill_pictures}/routemill-header.bmp'\n"
        "!define MUI_HEADERIMAGE_UNBITMAP '${routemill_pictures}/routemill-header.bmp'\n"
        "!define MUI_WELCOMEFINISHPAGE_BITMAP '${routemill_pictures}/routemill-wizard.bmp'\n"
        "!define MUI_UNWELCOMEFINISHPAGE_BITMAP '${routemill_pictures}/routemill-wizard.bmp'\n")
else()
    message(STATUS "No Qt 6 Gui for this machine: the installer shows NSIS's own pictures")
endif()


set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME Routemill)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Routemill authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Converts flight-simulator plans into FP plan files")
set(CPACK_PACKAGE_FILE_NAME Routemill-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Routemill)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Routemill)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_BINARY_DIR}/LICENSE-page.txt)
set(CPACK_ROUTEMILL_COPYRIGHT "Copyright (c) 2026 ${CPACK_PACKAGE_VENDOR}")
# The installer's script: CPack looks for NSIS.template.in here first.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/nsis)

# Quotes and $ in the commands below reach the script as written.
set(CPACK_VERBATIM_VARIABLES ON)
# A 64-bit installer: Debian's nsis has the amd64 stubs, and wine here no
# 32-bit part.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME Routemill)
set(CPACK_NSIS_PACKAGE_NAME Routemill)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)

# The dialog's icon (app/CMakeLists.txt packs it into ROUTEMILL_ICON_FILE at
# build time, before cpack runs) for the installer and the uninstaller.
if(ROUTEMILL_ICON_FILE)
    set(CPACK_NSIS_MUI_ICON ${ROUTEMILL_ICON_FILE})
    set(CPACK_NSIS_MUI_UNIICON ${ROUTEMILL_ICON_FILE})
endif()

# The ProgID and the two extensions. The install is for every user (the
# installer asks for administrator rights): SHCTX is HKLM.
set(routemill_progid Routemill.FlightPlan)
set(routemill_classes "Software\\Classes")
set(routemill_association_install "")
set(routemill_association_uninstall "")
if(TARGET routemill)
    # The Start-menu entry, at the top of the programs list, made here rather
    # than through CPACK_PACKAGE_EXECUTABLES, whose shortcuts point into a bin
    # folder that this layout does not have. Earlier installers made a
    # Routemill folder holding it and an Uninstall entry: an upgrade takes
    # that folder away.
    string(CONCAT CPACK_NSIS_CREATE_ICONS_EXTRA
        "Delete '$SMPROGRAMS\\Routemill\\Routemill.lnk'\n"
        "Delete '$SMPROGRAMS\\Routemill\\Uninstall.lnk'\n"
        "RMDir '$SMPROGRAMS\\Routemill'\n"
        "CreateShortCut '$SMPROGRAMS\\Routemill.lnk' '$INSTDIR\\routemill.exe'\n")
    set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete '$SMPROGRAMS\\Routemill.lnk'\n")
    set(CPACK_ROUTEMILL_DISPLAY_ICON_CODE
        "WriteRegStr HKLM '\${UNINSTALL_KEY}' 'DisplayIcon' '$INSTDIR\\routemill.exe,0'\n")
    # "Run Routemill" on the finish page, ticked. Explorer starts it, so that
    # it runs as the user rather than with the installer's rights.
    string(CONCAT CPACK_ROUTEMILL_FINISHPAGE_RUN_CODE
        "!define MUI_FINISHPAGE_RUN\n"
        "!define MUI_FINISHPAGE_RUN_TEXT 'Run Routemill'\n"
        "!define MUI_FINISHPAGE_RUN_FUNCTION RunRoutemill\n"
        "Function RunRoutemill\n"
        "  Exec '\"$WINDIR\\explorer.exe\" \"$INSTDIR\\routemill.exe\"'\n"
        "FunctionEnd\n")
    string(APPEND routemill_association_install
        "WriteRegStr SHCTX '${routemill_classes}\\${routemill_progid}' '' 'Flight plan'\n"
        "WriteRegStr SHCTX '${routemill_classes}\\${routemill_progid}' 'FriendlyTypeName' 'Flight plan'\n"
        "WriteRegStr SHCTX '${routemill_classes}\\${routemill_progid}\\DefaultIcon' '' '\"$INSTDIR\\routemill.exe\",0'\n"
        "WriteRegStr SHCTX '${routemill_classes}\\${routemill_progid}\\shell\\open\\command' '' "
        "'\"$INSTDIR\\routemill.exe\" \"%1\"'\n")
    string(APPEND routemill_association_uninstall
        "DeleteRegKey SHCTX '${routemill_classes}\\${routemill_progid}'\n")
    # The planners' own files too; never .xml or .json (an OFP is told by its content).
    foreach(extension .pln .fms .lnmpln .fpl)
        set(key "${routemill_classes}\\${extension}")
        # Offered in "Open with" always; the default only where there is none.
        string(APPEND routemill_association_install
            "WriteRegStr SHCTX '${key}\\OpenWithProgids' '${routemill_progid}' ''\n"
            "ReadRegStr $0 HKCR '${extension}' ''\n"
            "StrCmp $0 '' 0 +2\n"
            "WriteRegStr SHCTX '${key}' '' '${routemill_progid}'\n")
        # Our default goes only while it is still ours; keys only when empty.
        string(APPEND routemill_association_uninstall
            "DeleteRegValue SHCTX '${key}\\OpenWithProgids' '${routemill_progid}'\n"
            "DeleteRegKey /ifempty SHCTX '${key}\\OpenWithProgids'\n"
            "ReadRegStr $0 SHCTX '${key}' ''\n"
            "StrCmp $0 '${routemill_progid}' 0 +2\n"
            "DeleteRegValue SHCTX '${key}' ''\n"
            "DeleteRegKey /ifnosubkeys /ifnovalues SHCTX '${key}'\n")
    endforeach()
    # Explorer reads the associations again.
    set(routemill_notify "System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'\n")
    string(APPEND routemill_association_install "${routemill_notify}")
    string(APPEND routemill_association_uninstall "${routemill_notify}")
endif()
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "${routemill_association_install}")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "${routemill_association_uninstall}DeleteRegKey HKCU 'Software\\Routemill'\n")
# Runs after the script has removed Software\VENDOR\Routemill, where the
# installer kept its folder: the vendor's key goes too once empty.
string(APPEND CPACK_NSIS_DELETE_ICONS_EXTRA "DeleteRegKey /ifempty HKLM 'Software\\${CPACK_PACKAGE_VENDOR}'\n")

include(CPack)
