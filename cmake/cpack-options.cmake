# cpack-options.cmake - settings cpack reads for each package it makes.
#
# The .tar.gz unpacks into a folder of its own, an installation as
# cmake --install lays it out, its tool stripped.
#
# On Linux the DEB generator makes three packages of the components
# basefind, libquorvel1 and libquorvel-dev (cmake/deb-packages.cmake), laid
# out below /usr; cmake/deb-layout.cmake then adds what Debian asks of each.  The tool
# is stripped there by the generator itself, which keeps its debug data in
# basefind-dbgsym.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_STRIP_FILES ON)
endif()
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL basefind libquorvel1 libquorvel-dev)
  # Each package's description is its own, synopsis first.
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
  set(CPACK_PRE_BUILD_SCRIPTS "${CPACK_QV_SOURCE_DIR}/cmake/deb-layout.cmake")
endif()
# The Windows installer lists the staged files in order of name
# (cmake/nsis/files.cmake).
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PRE_BUILD_SCRIPTS "${CPACK_QV_SOURCE_DIR}/cmake/nsis/files.cmake")
endif()

# Reproducible packages: every time in them is SOURCE_DATE_EPOCH, the
# builder's if set, else the time of the last commit; the archive writers
# and cmake/reproducible-packages.cmake read it from cpack's environment.  A
# source tree without git history and without SOURCE_DATE_EPOCH packs with
# the build's times, as cpack does by itself.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_QV_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  endif()
endif()
