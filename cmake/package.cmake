# The Debian package (cpack -G DEB, run by scripts/package): both programs and
# everything `cmake --install` puts beside them. Its version is the project's,
# its maintainer and home page those of src/dialogs/projectinfo.h
# (cmake/release.cmake), and its dependencies are those dpkg-shlibdeps finds
# in the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${SORVANE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian ships programs without their debugging data.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SORVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SORVANE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "editor for the video BIOS images of XGI graphics chips
Sorvane edits the video BIOS images of XGI graphics chips (XG20, XG40 A0,
XG40 A1 and later). It shows what an image is: the device, the BIOS version,
date and product texts, and an integrity light for its size and checksum.
It changes the clocks, memory timings, memory voltage, boot-message settings,
TV mode, the OEM sign-on text and the sub vendor and sub system IDs, shows
every changed byte in a hex window that also searches the image, and saves
the image with its checksum byte recomputed, atomically.
.
The command line companion sorvane-cli reads and writes every setting the
same way, for scripts and machines without a display.")
include(CPack)
