# Install rules: the programs, and with the dialog the files a desktop reads to
# show it in the menu, offer it in the file manager's "Open with" and draw its
# icon. One application id names them all, and the dialog passes the same one
# to QGuiApplication::setDesktopFileName.
set(ROUTEMILL_APP_ID org.routemill.Routemill)
# The date of the release entry in the AppStream metadata: move it with the
# project's VERSION.
set(ROUTEMILL_RELEASE_DATE 2026-12-15)

install(TARGETS routemill-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages, with the version filled in and compressed as man-db reads them.
set(routemill_man_pages routemill-convert.1)
if(ROUTEMILL_BUILD_GUI)
    list(APPEND routemill_man_pages routemill.1)
endif()
set(routemill_man_outputs)
foreach(page IN LISTS routemill_man_pages)
    configure_file(${PROJECT_SOURCE_DIR}/man/${page} ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.gz
        COMMAND gzip -9 -n -f -k ${page}
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/man
        DEPENDS ${PROJECT_BINARY_DIR}/man/${page}
        COMMENT "Compressing the manual page ${page}")
    list(APPEND routemill_man_outputs ${PROJECT_BINARY_DIR}/man/${page}.gz)
endforeach()
add_custom_target(routemill_man_pages ALL DEPENDS ${routemill_man_outputs})
install(FILES ${routemill_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/routemill)

if(ROUTEMILL_BUILD_GUI)
    install(TARGETS routemill RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES res/${ROUTEMILL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES res/${ROUTEMILL_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${ROUTEMILL_APP_ID}.xml)
    configure_file(res/${ROUTEMILL_APP_ID}.metainfo.xml.in
        ${PROJECT_BINARY_DIR}/${ROUTEMILL_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${ROUTEMILL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    # The hicolor tree in res/icons is the one routemill-icon writes.
    install(DIRECTORY res/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()
