# cpack-options.cmake - settings cpack reads for each package it makes.
#
# The .deb keeps the installation's layout (tools/, share/, bin/ beside each
# other), which has no place directly under /usr: it installs into
# /opt/basefind.  The .tar.gz unpacks into a folder of its own.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/opt/basefind")
endif()
