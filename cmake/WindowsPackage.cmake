# The Windows installer, Routemill-VERSION-win64.exe, made by CPack's NSIS
# generator (make windows). It installs into Program Files\Routemill, adds a
# Start-menu entry for the dialog and an entry in "Apps and features", and
# offers Routemill for .pln and .fms files through the ProgID
# Routemill.FlightPlan (OpenWithProgids); it becomes the default program only
# for an extension that has none yet. The uninstaller takes away every file,
# key and link the installer made, and the dialog's settings
# (HKCU\Software\Routemill) of the user who uninstalls.

install(TARGETS routemill-convert RUNTIME DESTINATION .)
if(TARGET routemill)
    install(TARGETS routemill RUNTIME DESTINATION .)
endif()
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME Routemill)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Routemill authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Converts flight-simulator plans into FP plan files")
set(CPACK_PACKAGE_FILE_NAME Routemill-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Routemill)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Routemill)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt)

# Quotes and $ in the commands below reach the script as written.
set(CPACK_VERBATIM_VARIABLES ON)
# A 64-bit installer: Debian's nsis has the amd64 stubs, and wine here no
# 32-bit part.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME Routemill)
set(CPACK_NSIS_PACKAGE_NAME Routemill)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)

# The dialog's icon (app/CMakeLists.txt packs it into ROUTEMILL_ICON_FILE at
# build time, before cpack runs) for the installer and the uninstaller.
if(ROUTEMILL_ICON_FILE)
    set(CPACK_NSIS_MUI_ICON ${ROUTEMILL_ICON_FILE})
    set(CPACK_NSIS_MUI_UNIICON ${ROUTEMILL_ICON_FILE})
endif()

# The ProgID and the two extensions. SHCTX is HKLM for an install for every
# user (the rule: the installer asks for administrator rights), HKCU otherwise.
set(routemill_progid Routemill.FlightPlan)
set(routemill_classes "Software\\Classes")
set(routemill_association_install "")
set(routemill_association_uninstall "")
if(TARGET routemill)
    # The Start-menu entry, made here rather than through
    # CPACK_PACKAGE_EXECUTABLES, whose shortcuts point into a bin folder that
    # this layout does not have: the programs sit in the install folder itself.
    set(CPACK_NSIS_CREATE_ICONS_EXTRA
        "CreateShortCut '$SMPROGRAMS\\$STARTMENU_FOLDER\\Routemill.lnk' '$INSTDIR\\routemill.exe'\n")
    set(routemill_delete_shortcut "Delete '$SMPROGRAMS\\$MUI_TEMP\\Routemill.lnk'\n")
    set(CPACK_NSIS_INSTALLED_ICON_NAME routemill.exe)
    string(APPEND routemill_association_install
        "WriteRegStr SHCTX '${routemill_classes}\\${routemill_progid}' '' 'Flight plan'\n"
        "WriteRegStr SHCTX '${routemill_classes}\\${routemill_progid}' 'FriendlyTypeName' 'Flight plan'\n"
        "WriteRegStr SHCTX '${routemill_classes}\\${routemill_progid}\\DefaultIcon' '' '\"$INSTDIR\\routemill.exe\",0'\n"
        "WriteRegStr SHCTX '${routemill_classes}\\${routemill_progid}\\shell\\open\\command' '' "
        "'\"$INSTDIR\\routemill.exe\" \"%1\"'\n")
    string(APPEND routemill_association_uninstall
        "DeleteRegKey SHCTX '${routemill_classes}\\${routemill_progid}'\n")
    foreach(extension .pln .fms)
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
# Runs after the template has removed Software\VENDOR\Routemill, where the
# installer kept its folder: the vendor's key goes too once empty.
set(CPACK_NSIS_DELETE_ICONS_EXTRA "${routemill_delete_shortcut}DeleteRegKey /ifempty SHCTX 'Software\\${CPACK_PACKAGE_VENDOR}'\n")

include(CPack)
