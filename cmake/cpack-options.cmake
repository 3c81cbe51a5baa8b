# cpack-options.cmake - settings cpack reads for each package it makes.
#
# The .tar.gz unpacks into a folder of its own, an installation as
# cmake --install lays it out.
#
# The .deb installs that installation tree into /usr/lib/basefind, where a
# package keeps the files of its own that are no command: the locator finds
# the installation by its layout (tools/, share/ and bin/ side by side),
# which has no place directly under /usr.  cmake/deb-layout.cmake then adds
# what a Debian system looks for in its usual places: /usr/bin/basefind,
# the manual page, the CMake package and quorvel.pc.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/usr/lib/basefind")
  set(CPACK_PRE_BUILD_SCRIPTS "${CPACK_QV_SOURCE_DIR}/cmake/deb-layout.cmake")
endif()
