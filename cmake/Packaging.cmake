# The Debian package (`cpack -G DEB` in the build folder, or scripts/check-package.sh, which also
# installs and removes it). Its dependencies are read from the programs' shared libraries by
# dpkg-shlibdeps (dpkg-dev), so they follow whatever the build linked.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "frameweld")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Frameweld")
if(FRAMEWELD_SUPPORT_MAIL)
  set(CPACK_PACKAGE_CONTACT "Frameweld maintainers <${FRAMEWELD_SUPPORT_MAIL}>")
else()
  set(CPACK_PACKAGE_CONTACT "Frameweld maintainers")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "record AVI videos and Flash movies into animated GIFs")
set(CPACK_PACKAGE_DESCRIPTION
  "Frameweld plays an AVI video or a Flash (SWF) movie in a window, records its picture at a\n"
  "fixed period and saves the frames as an animated GIF, or as an uncompressed AVI video with\n"
  "an optional WAV soundtrack. frameweld-convert does the same without a window.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Wayland plugin is loaded at run time and so invisible to dpkg-shlibdeps (X11 comes with
# libqt6gui6); the MIME database and the icon theme make the file associations and the icon work,
# and Qt's own translations put its dialogs into the window's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, shared-mime-info, hicolor-icon-theme, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(FRAMEWELD_WEB_ADDRESS)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${FRAMEWELD_WEB_ADDRESS}")
endif()

include(CPack)
