# Installation (freedesktop layout) and the Debian package.
#   cmake --install build --prefix /usr            installs the programs, the menu entry and the icon
#   cmake --build build --target package           builds build/orvo-player_<version>_<arch>.deb
include(GNUInstallDirs)

install(TARGETS orvo-player orvo-cli orvo-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/orvo-player.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/src/assets/logo.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/512x512/apps RENAME orvo-player.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvo-player)
set(CPACK_PACKAGE_VENDOR "Orvo")
set(CPACK_PACKAGE_CONTACT "Orvo Player <maintainers@orvo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Leitor de IPTV em ecrã inteiro para computadores e TV boxes")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The shared libraries the programs link to become dependencies through dpkg-shlibdeps; the QML
# modules and libmpv are loaded at run time, so they are named here. No development package is needed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libmpv2, qml6-module-qtquick, qml6-module-qtquick-window, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, qml6-module-qtquick-dialogs, qt6-translations-l10n")
# The demo server makes its media with ffmpeg; the player keeps its secret in the desktop keyring.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, gnome-keyring | kwalletmanager")
include(CPack)
