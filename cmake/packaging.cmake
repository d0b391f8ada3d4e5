# What `cmake --install` puts where, and the Debian package CPack builds from
# it (scripts/package): the tool, camera-cli and the simulator in bin/, the
# desktop entry and the icon where desktops look for them, the tool's
# translations, camera-cli's manual page and bash completion.
include(GNUInstallDirs)

install(TARGETS camera-tool camera-cli camera-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The tool's own translations, where it looks for them (app/uilanguage.cc).
install(FILES ${CAMERA_QM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/camera-tool/translations)
install(FILES packaging/camera-tool.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/camera-tool.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CAMERA_CLI_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CAMERA_CLI_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME camera-cli)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME camera-tool)
set(CPACK_PACKAGE_VENDOR Vontrel)
set(CPACK_PACKAGE_CONTACT "Vontrel camera tool maintainers <camera-tool@vontrel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Test, configure and service the Vontrel shelf camera over a serial line")
set(CPACK_PACKAGE_DESCRIPTION
    "camera-tool (the Simplified-Chinese desktop tool), camera-cli (the command-line program for production lines and scripts) and camera-sim (a simulated camera on a pseudo-terminal).")
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}_amd64)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
# The CJK font the Chinese interface needs; dpkg-shlibdeps adds the packages
# of the libraries the programs link, with their versions: on Debian 12
# libqt6widgets6, libqt6network6, libqt6gui6, libqt6core6 and the C and C++
# runtimes (scripts/lib/package.sh checks the Qt ones are there).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
