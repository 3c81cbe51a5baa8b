# install.cmake - install rules and packages (QV_INSTALL).
#
# The prefix becomes an installation of the suite, with the library and what
# a program needs to build against it:
#
#   tools/<type>/bin/basefind.exe   the tool (<type> is QV_TOOL_TYPE)
#   share/<type>/                   the type's share tree
#   bin/basefind                    on POSIX, a relative link to the tool
#   lib/libquorvel.a                the library (.so, or .dll in bin/, when shared)
#   include/quorvel/*.h             its headers, version.h among them
#   lib/cmake/quorvel/              find_package(quorvel): quorvel::quorvel,
#                                   quorvel_add_utf8_manifest and the manifest
#   lib/pkgconfig/quorvel.pc        pkg-config --cflags --libs quorvel
#   share/man/man1/basefind.1
#   share/doc/basefind/             LICENSE, CHANGELOG.md
#   share/bash-completion/completions/basefind, share/zsh/site-functions/_basefind,
#   share/fish/vendor_completions.d/basefind.fish
#                                   on POSIX, shell completion (completion/)
#
# tools/ and share/ sit directly in the prefix, whatever GNUInstallDirs says:
# the locator finds the installation by that layout.  The type is pcb unless
# QV_TOOL_TYPE says otherwise; other programs of the suite, below
# root/tools, probe only for tools/pcb/bin/basefind.exe, so an installation
# of another type serves only the tool itself and programs in its own bin/.
# The tool, its link and its man page come with the tool (QV_BUILD_TOOL).
# Packages (cpack) only when the project is the top level: CPack writes into
# the top build folder.
#
# A shared library is found at run time through an rpath to the installed
# lib/ that the CMake package and quorvel.pc hand to the programs they link.

include(CMakePackageConfigHelpers)

set(QV_PACKAGE_DIR "${PROJECT_BINARY_DIR}/package") # files made for the install
set(QV_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/quorvel")

# ---- The library ------------------------------------------------------------

install(TARGETS quorvel EXPORT quorvelTargets)
# A program linked with the shared library finds it at run time wherever it
# is installed: the CMake package gives the program an rpath to the
# package's own lib/ (relative to where the package is found), and so does
# quorvel.pc (QV_PC_RPATH below).  A DLL is found beside the program or on
# "PATH" instead.
set(QV_PC_RPATH "")
if(NOT QV_LIBRARY_IS_STATIC AND NOT WIN32)
  target_link_options(quorvel INTERFACE
    "$<INSTALL_INTERFACE:LINKER:-rpath,$<INSTALL_PREFIX>/${CMAKE_INSTALL_LIBDIR}>")
  set(QV_PC_RPATH " -Wl,-rpath,\${libdir}")
endif()
install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/quorvel"
                  "${PROJECT_BINARY_DIR}/include/quorvel"
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}"
        FILES_MATCHING PATTERN "*.h")

install(EXPORT quorvelTargets NAMESPACE quorvel:: DESTINATION "${QV_CMAKE_DIR}")
configure_package_config_file(
  "${PROJECT_SOURCE_DIR}/cmake/quorvelConfig.cmake.in"
  "${QV_PACKAGE_DIR}/quorvelConfig.cmake"
  INSTALL_DESTINATION "${QV_CMAKE_DIR}")
write_basic_package_version_file("${QV_PACKAGE_DIR}/quorvelConfigVersion.cmake"
                                 COMPATIBILITY SameMajorVersion)
install(FILES "${QV_PACKAGE_DIR}/quorvelConfig.cmake"
              "${QV_PACKAGE_DIR}/quorvelConfigVersion.cmake"
              "${PROJECT_SOURCE_DIR}/cmake/quorvelManifest.cmake"
              "${PROJECT_SOURCE_DIR}/cmake/windows-app.rc"
              "${PROJECT_SOURCE_DIR}/cmake/windows-app.manifest"
        DESTINATION "${QV_CMAKE_DIR}")

# quorvel.pc names the prefix from its own place, so the installed tree can
# be moved (or unpacked from the .tar.gz) anywhere.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(QV_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(QV_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(QV_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH QV_PC_UP "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" QV_PC_UP "${QV_PC_UP}")
  set(QV_PC_PREFIX "\${pcfiledir}/${QV_PC_UP}")
  set(QV_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(QV_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file("${PROJECT_SOURCE_DIR}/cmake/quorvel.pc.in" "${QV_PACKAGE_DIR}/quorvel.pc" @ONLY)
install(FILES "${QV_PACKAGE_DIR}/quorvel.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# ---- The tool, as an installation of type QV_TOOL_TYPE -----------------------

if(QV_BUILD_TOOL)
  install(TARGETS quorvel_basefind RUNTIME DESTINATION "tools/${QV_TOOL_TYPE}/bin")
  install(DIRECTORY DESTINATION "share/${QV_TOOL_TYPE}")
  install(FILES "${PROJECT_SOURCE_DIR}/docs/basefind.1"
          DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
  # The command on the usual "PATH": a relative link, so that the prefix can
  # move, which the locator follows into the installation.
  if(NOT WIN32)
    file(RELATIVE_PATH QV_TOOL_LINK "/prefix/${CMAKE_INSTALL_BINDIR}"
         "/prefix/tools/${QV_TOOL_TYPE}/bin/basefind.exe")
    file(MAKE_DIRECTORY "${QV_PACKAGE_DIR}/bin")
    file(CREATE_LINK "${QV_TOOL_LINK}" "${QV_PACKAGE_DIR}/bin/basefind" SYMBOLIC)
    install(FILES "${QV_PACKAGE_DIR}/bin/basefind" DESTINATION "${CMAKE_INSTALL_BINDIR}")
    # Shell completion, each file where its shell looks below a prefix: with
    # the default /usr/local, bash-completion and zsh find theirs there with
    # no setting (fish and other prefixes: docs/packaging.md, Shell completion).
    install(FILES "${PROJECT_SOURCE_DIR}/completion/basefind.bash"
            DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions"
            RENAME basefind)
    install(FILES "${PROJECT_SOURCE_DIR}/completion/_basefind"
            DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/zsh/site-functions")
    install(FILES "${PROJECT_SOURCE_DIR}/completion/basefind.fish"
            DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d")
  endif()
endif()

# ---- Packages: cpack in the build folder makes a .tar.gz and the .debs -------

if(PROJECT_IS_TOP_LEVEL)
  set(CPACK_PACKAGE_NAME basefind)
  set(CPACK_PACKAGE_VENDOR "The basefind authors")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "basefind, which finds the installation it was started from, and the quorvel library")
  set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
  set(CPACK_GENERATOR TGZ)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # On Linux, two Debian packages, basefind and libquorvel-dev, laid out
  # for /usr (cmake/deb-packages.cmake; cmake/cpack-options.cmake packs them,
  # cmake/deb-layout.cmake completes them).
  set(CPACK_QV_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
  set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/cpack-options.cmake")
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    include("${PROJECT_SOURCE_DIR}/cmake/deb-packages.cmake")
  endif()
  # The same commit packs the same bytes: cpack-options.cmake takes the
  # packages' time from the last commit, and cmake/reproducible-packages.cmake
  # packs each package again in a fixed order, with fixed owners and modes.
  set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/reproducible-packages.cmake")
  # Windows: a .zip and an installer instead (cmake/windows-package.cmake).
  if(WIN32)
    include("${PROJECT_SOURCE_DIR}/cmake/windows-package.cmake")
  endif()
  include(CPack)
endif()
