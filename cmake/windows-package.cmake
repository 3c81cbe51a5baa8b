# windows-package.cmake - the packages cpack makes of a Windows build
# (install.cmake includes it when building for Windows):
#
#   basefind-<version>-win64.zip   the installed tree, to unzip anywhere
#   basefind-<version>-win64.exe   an installer of the same tree: per user,
#                                  it puts tools\<type>\bin on the user's
#                                  PATH and registers its uninstaller
#
# The installer is NSIS's 64-bit Unicode one, which makensis builds on any
# host (Debian: the package nsis).  CPack's NSIS generator stages the tree,
# lists its files for the uninstaller and fills in nsis/NSIS.template.in,
# which includes the installer itself, nsis/basefind.nsi.  Without makensis
# cpack makes the .zip alone.

set(CPACK_GENERATOR ZIP)
find_program(QV_MAKENSIS makensis)
if(QV_MAKENSIS)
  list(APPEND CPACK_GENERATOR NSIS)
  set(CPACK_NSIS_EXECUTABLE "${QV_MAKENSIS}")
else()
  message(STATUS "makensis not found: cpack makes the .zip alone (Debian: apt-get install nsis)")
endif()

# Both named after the project and its version, the one version.h gives.
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64")
set(CPACK_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/nsis")
set(CPACK_QV_NSIS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/nsis/basefind.nsi")
set(CPACK_QV_TOOL_TYPE "${QV_TOOL_TYPE}")

# The library as a DLL too, beside the static lib/libquorvel.a that the
# CMake package names: bin/quorvel.dll and its import library
# lib/libquorvel.dll.a, which a program links with -lquorvel.dll (or
# lib/libquorvel.dll.a by name) and then finds quorvel.dll beside itself or
# on PATH.  The DLL carries its C++ runtime and loads only system DLLs.
if(QV_LIBRARY_IS_STATIC)
  set_target_properties(quorvel_shared PROPERTIES EXCLUDE_FROM_ALL OFF)
  target_link_options(quorvel_shared PRIVATE -static-libgcc -static-libstdc++)
  install(TARGETS quorvel_shared RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
          ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}")
endif()
