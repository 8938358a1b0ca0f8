# `cpack -G DEB` in the build folder makes quenvox_<version>_<arch>.deb of what `cmake --install` installs.
set(CPACK_PACKAGE_NAME quenvox)
set(CPACK_PACKAGE_VENDOR "The Quenvox developers")
set(CPACK_PACKAGE_CONTACT "Quenvox Project <noreply@quenvox.github.io>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cut a ringtone out of an MP3 file")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends names the libraries the program links, as dpkg-shlibdeps finds them. Qt loads the rest as
# plugins, which no linker sees: the SVG support that draws the window icon, and the Wayland platform.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6svg6, qt6-wayland")
set(CPACK_PACKAGE_DESCRIPTION "Quenvox makes phone ringtones from MP3 files. Open an MP3, play, pause and
stop it, watch the cursor run along the ruler, click the ruler to jump, mark
a start and an end while listening, and save the bytes between the marks as a
new MP3. The cut is a byte range of the source written unchanged, whole MP3
frames, so nothing is re-encoded.")

include(CPack)
