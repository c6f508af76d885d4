# What the Debian package installs and how CPack builds it
# ("cmake --build build --target package", or scripts/package).
include(GNUInstallDirs)

install(TARGETS trelvo trelvo-oik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/trelvo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/trelvo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/trelvo-gateway.service
        DESTINATION lib/systemd/user)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trelvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Редактор диспетчерских графиков и шлюз в ОИК")
set(CPACK_PACKAGE_DESCRIPTION
    "Редактор суточных графиков ПБР и ППБР (48 получасовых точек) и команд УДГ; шлюз, \
который без участия человека принимает графики из файлов XML, таблиц и писем и передаёт \
их в ОИК. Вместо клиентских библиотек ОИК встроен эмулятор ОИК (trelvo-oik).")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Trelvo <trelvo@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries come from dpkg-shlibdeps; Qt's own dialogs and calendar are
# shown in Russian only with the Qt translations installed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
include(CPack)
