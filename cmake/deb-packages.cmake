# deb-packages.cmake - the Debian packages cpack makes on Linux
# (install.cmake includes it), the library apart from its tool, as a
# distribution splits them:
#
#   basefind        the tool: its installation /usr/lib/basefind
#                   (tools/<type>/bin/basefind.exe and share/<type>/, the
#                   layout the locator finds it by), the command
#                   /usr/bin/basefind, a relative link to it, the manual
#                   page and the shell completion
#   libquorvel1     the shared library, /usr/lib/<triplet>/libquorvel.so.1
#                   (the quorvel_shared build), with the control files
#                   that tell dpkg-shlibdeps what a program linked with it
#                   needs (shlibs, and symbols: each exported name with the
#                   version that brought it, from cmake/quorvel.map) and
#                   ldconfig's trigger
#   libquorvel-dev  the headers in /usr/include/quorvel/, and, in the
#                   multiarch library folder /usr/lib/<triplet>/ where
#                   CMake and pkg-config look with no setting, the link
#                   libquorvel.so, libquorvel.a, the CMake package and
#                   quorvel.pc; it needs libquorvel1 of its own version
#
# The tool needs neither of the others.  Each is a component of its own
# whose rules a plain cmake --install and the .tar.gz leave out
# (EXCLUDE_FROM_ALL): these are Debian's places below /usr, where the
# .tar.gz keeps one prefix's layout.  cpack-options.cmake packs the
# components as packages, and deb-layout.cmake adds what Debian asks of
# every package: the copyright in its machine-readable form, a changelog,
# compressed documentation, stripped libraries.
#
# The packaged tool is a build of its own, basefind.exe in
# deb/tools/<type>/bin: linked dynamically against the system's C library,
# which the distribution then updates for it (the .tar.gz keeps the static
# tool; what the dynamic link costs at start-up: docs/benchmarks.md).  cpack
# strips it and keeps its debug data in a third package, basefind-dbgsym (a
# .ddeb, as Debian's own debug packages are), as
# /usr/lib/debug/.build-id/<xx>/<rest>.debug, named by the tool's build-id.
#
# Made only by a native build (the packages take the host's architecture
# and dpkg-shlibdeps reads the host's libraries) where the library is
# static, the build has no sanitizer or fuzzing runtime, and the multiarch
# folder is known (CMAKE_LIBRARY_ARCHITECTURE, which CMake reads from the
# compiler on a Debian system); elsewhere the DEB generator is left out.

if(CMAKE_CROSSCOMPILING OR NOT QV_LIBRARY_IS_STATIC OR NOT QV_BUILD_TOOL OR QV_SANITIZE
   OR QV_BUILD_FUZZERS OR CMAKE_LIBRARY_ARCHITECTURE STREQUAL "")
  message(STATUS "No Debian packages: they need a native build with the static library, "
                 "the tool, no sanitizers and a multiarch folder")
  return()
endif()
list(APPEND CPACK_GENERATOR DEB)

set(QV_DEB_TREE "lib/basefind") # the installation, below /usr
set(QV_DEB_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}")
set(QV_DEB_FILES "${QV_PACKAGE_DIR}/deb") # files made for the packages

# ---- basefind ---------------------------------------------------------------

add_executable(quorvel_basefind_deb "${PROJECT_SOURCE_DIR}/tool/main.cpp"
                                    "${PROJECT_SOURCE_DIR}/tool/basefind_run.cpp")
target_link_libraries(quorvel_basefind_deb PRIVATE quorvel_static)
quorvel_c_like_cxx(quorvel_basefind_deb)
# Only the libraries it calls are loaded: the C library.
target_link_options(quorvel_basefind_deb PRIVATE LINKER:--as-needed)
# In a layout of its own, so that the start-up benchmark can run it.
set_target_properties(quorvel_basefind_deb PROPERTIES
  OUTPUT_NAME basefind SUFFIX ".exe"
  RUNTIME_OUTPUT_DIRECTORY "${QV_DEB_FILES}/tools/${QV_TOOL_TYPE}/bin")

# The demo preset builds quorvel_demo alone, and its build folder packs
# (docs/packaging.md, Packages): the packaged tool comes with it.
add_dependencies(quorvel_demo quorvel_basefind_deb)

install(TARGETS quorvel_basefind_deb
        RUNTIME DESTINATION "${QV_DEB_TREE}/tools/${QV_TOOL_TYPE}/bin"
        COMPONENT basefind EXCLUDE_FROM_ALL)
install(DIRECTORY DESTINATION "${QV_DEB_TREE}/share/${QV_TOOL_TYPE}"
        COMPONENT basefind EXCLUDE_FROM_ALL)
file(RELATIVE_PATH QV_DEB_LINK "/usr/bin"
     "/usr/${QV_DEB_TREE}/tools/${QV_TOOL_TYPE}/bin/basefind.exe")
file(MAKE_DIRECTORY "${QV_DEB_FILES}/bin")
file(CREATE_LINK "${QV_DEB_LINK}" "${QV_DEB_FILES}/bin/basefind" SYMBOLIC)
install(FILES "${QV_DEB_FILES}/bin/basefind" DESTINATION bin
        COMPONENT basefind EXCLUDE_FROM_ALL)
install(FILES "${PROJECT_SOURCE_DIR}/docs/basefind.1" DESTINATION share/man/man1
        COMPONENT basefind EXCLUDE_FROM_ALL)
# Where each shell looks by itself for a package's completion.
install(FILES "${PROJECT_SOURCE_DIR}/completion/basefind.bash"
        DESTINATION share/bash-completion/completions RENAME basefind
        COMPONENT basefind EXCLUDE_FROM_ALL)
install(FILES "${PROJECT_SOURCE_DIR}/completion/_basefind"
        DESTINATION share/zsh/vendor-completions
        COMPONENT basefind EXCLUDE_FROM_ALL)
install(FILES "${PROJECT_SOURCE_DIR}/completion/basefind.fish"
        DESTINATION share/fish/vendor_completions.d
        COMPONENT basefind EXCLUDE_FROM_ALL)

# ---- libquorvel1 ------------------------------------------------------------

# libquorvel.so.1 and its file libquorvel.so.1.0.0 here, the development
# link libquorvel.so in libquorvel-dev.  A program built against the
# package's CMake package links the shared library too, as pkg-config's
# -lquorvel does: the target quorvel::quorvel is this one.
set_target_properties(quorvel_shared PROPERTIES EXCLUDE_FROM_ALL OFF EXPORT_NAME quorvel)
install(TARGETS quorvel_shared EXPORT quorvelDebTargets
        LIBRARY DESTINATION "${QV_DEB_LIBDIR}"
                COMPONENT libquorvel1 NAMELINK_COMPONENT libquorvel-dev EXCLUDE_FROM_ALL)

# The control files.  shlibs: what a program linked with libquorvel.so.1
# needs at least.  symbols, which dpkg-shlibdeps prefers: each name the
# library exports, with the version it appeared in, read from the version
# nodes of cmake/quorvel.map (QUORVEL_1.0: 1.0.0), and the nodes themselves,
# as dpkg-gensymbols lists them.  triggers: ldconfig runs once dpkg is
# done, for the library's links and cache.
set(QV_SONAME "libquorvel.so.${PROJECT_VERSION_MAJOR}")
set(QV_MAP "${PROJECT_SOURCE_DIR}/cmake/quorvel.map")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QV_MAP}")
file(STRINGS "${QV_MAP}" map_lines)
set(node "")
set(symbols "")
foreach(line IN LISTS map_lines)
  if(line MATCHES "^(QUORVEL_([0-9]+)\\.([0-9]+)) {")
    set(node "${CMAKE_MATCH_1}")
    set(since "${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.0")
    list(APPEND symbols "${node}@${node} ${since}")
  elseif(line MATCHES "^ +([A-Za-z_][A-Za-z0-9_]*);$" AND NOT node STREQUAL "")
    list(APPEND symbols "${CMAKE_MATCH_1}@${node} ${since}")
  endif()
endforeach()
if(symbols STREQUAL "")
  message(FATAL_ERROR "deb-packages: ${QV_MAP} names no version node")
endif()
list(SORT symbols)
list(JOIN symbols "\n " symbols)
set(QV_DEB_CONTROL "${QV_DEB_FILES}/libquorvel1")
file(WRITE "${QV_DEB_CONTROL}/symbols"
"${QV_SONAME} libquorvel1 #MINVER#
* Build-Depends-Package: libquorvel-dev
 ${symbols}
")
file(WRITE "${QV_DEB_CONTROL}/shlibs"
     "libquorvel ${PROJECT_VERSION_MAJOR} libquorvel1 (>= ${PROJECT_VERSION})\n")
file(WRITE "${QV_DEB_CONTROL}/triggers" "activate-noawait ldconfig\n")

# ---- libquorvel-dev ---------------------------------------------------------

install(FILES "$<TARGET_FILE:quorvel>" DESTINATION "${QV_DEB_LIBDIR}"
        COMPONENT libquorvel-dev EXCLUDE_FROM_ALL)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/quorvel" "${PROJECT_BINARY_DIR}/include/quorvel"
        DESTINATION include COMPONENT libquorvel-dev EXCLUDE_FROM_ALL
        FILES_MATCHING PATTERN "*.h")
install(EXPORT quorvelDebTargets NAMESPACE quorvel:: FILE quorvelTargets.cmake
        DESTINATION "${QV_DEB_LIBDIR}/cmake/quorvel"
        COMPONENT libquorvel-dev EXCLUDE_FROM_ALL)
configure_package_config_file(
  "${PROJECT_SOURCE_DIR}/cmake/quorvelConfig.cmake.in"
  "${QV_DEB_FILES}/quorvelConfig.cmake"
  INSTALL_DESTINATION "${QV_DEB_LIBDIR}/cmake/quorvel")
install(FILES "${QV_DEB_FILES}/quorvelConfig.cmake"
              "${QV_PACKAGE_DIR}/quorvelConfigVersion.cmake"
              "${PROJECT_SOURCE_DIR}/cmake/quorvelManifest.cmake"
              "${PROJECT_SOURCE_DIR}/cmake/windows-app.rc"
              "${PROJECT_SOURCE_DIR}/cmake/windows-app.manifest"
        DESTINATION "${QV_DEB_LIBDIR}/cmake/quorvel"
        COMPONENT libquorvel-dev EXCLUDE_FROM_ALL)
# quorvel.pc names the system's folders outright: the package does not move.
function(qv_deb_pc)
  set(QV_PC_PREFIX /usr)
  set(QV_PC_LIBDIR "\${prefix}/${QV_DEB_LIBDIR}")
  set(QV_PC_INCLUDEDIR "\${prefix}/include")
  set(QV_PC_RPATH "")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/quorvel.pc.in" "${QV_DEB_FILES}/quorvel.pc" @ONLY)
endfunction()
qv_deb_pc()
install(FILES "${QV_DEB_FILES}/quorvel.pc" DESTINATION "${QV_DEB_LIBDIR}/pkgconfig"
        COMPONENT libquorvel-dev EXCLUDE_FROM_ALL)

# ---- Control fields ---------------------------------------------------------

set(QV_DEB_MAINTAINER "The basefind authors <maintainers@users.noreply.c-seed-8313e76b.example>"
    CACHE STRING "Maintainer of the Debian packages: Name <address>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QV_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_BASEFIND_PACKAGE_NAME basefind)
set(CPACK_DEBIAN_BASEFIND_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_BASEFIND_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_BASEFIND_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_BASEFIND_DESCRIPTION
"find the installation a program of a design suite was started from
basefind finds the installation of a suite of design tools that it was
started from, by its layout (root/tools/<type>/bin/basefind.exe beside
root/share/<type>), and prints the absolute path of a name in the
installation's share tree or its tools tree. The suite's programs find
their own files by the same search; scripts call basefind for theirs.
.
This package installs basefind as such an installation, in
/usr/lib/basefind, with the command on the default PATH, its manual page
and completion for bash, zsh and fish.")
set(CPACK_DEBIAN_LIBQUORVEL1_PACKAGE_NAME libquorvel1)
set(CPACK_DEBIAN_LIBQUORVEL1_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBQUORVEL1_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_LIBQUORVEL1_PACKAGE_CONTROL_EXTRA
    "${QV_DEB_CONTROL}/shlibs;${QV_DEB_CONTROL}/symbols;${QV_DEB_CONTROL}/triggers")
set(CPACK_DEBIAN_LIBQUORVEL1_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_LIBQUORVEL1_DESCRIPTION
"runtime library of a suite of design tools
quorvel is the runtime layer under the programs of a suite of design
tools: exit handlers, checked memory with a reserve, messages, growable
tables, path texts in the suite's rules and the installation locator,
which finds the installation a program was started from.
.
This package holds the shared library, libquorvel.so.1.")
set(CPACK_DEBIAN_LIBQUORVEL-DEV_PACKAGE_NAME libquorvel-dev)
set(CPACK_DEBIAN_LIBQUORVEL-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBQUORVEL-DEV_PACKAGE_DEPENDS "libquorvel1 (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_LIBQUORVEL-DEV_DESCRIPTION
"runtime library of a suite of design tools (development files)
quorvel is the runtime layer under the programs of a suite of design
tools: exit handlers, checked memory with a reserve, messages, growable
tables, path texts in the suite's rules and the installation locator,
which finds the installation a program was started from. Its headers are
C, callable from C and C++.
.
This package holds the headers, the link libquorvel.so to the shared
library, the static library libquorvel.a, the CMake package
(find_package(quorvel), target quorvel::quorvel) and quorvel.pc
(pkg-config quorvel).")

# What deb-layout.cmake needs to know.
set(CPACK_QV_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_QV_CHANGELOG "${PROJECT_SOURCE_DIR}/CHANGELOG.md")
set(CPACK_QV_STRIP "${CMAKE_STRIP}")
