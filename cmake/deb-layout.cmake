# deb-layout.cmake - run by cpack on the staged .deb (CPACK_PRE_BUILD_SCRIPTS)
# before it packs it: the installation tree is in /usr/lib/basefind
# (cpack-options.cmake), and this adds the entries through which a Debian
# system finds it with no extra setting:
#
#   /usr/bin/basefind               -> the tool in tools/<type>/bin: on PATH
#   /usr/share/man/man1/basefind.1  -> the manual page: man basefind
#   /usr/share/doc/basefind         -> the licence and the changelog
#   /usr/lib/cmake/quorvel          -> the CMake package: find_package(quorvel)
#   /usr/lib/pkgconfig/quorvel.pc   a copy naming the tree: pkg-config quorvel
#   /usr/share/bash-completion/completions/basefind, /usr/share/zsh/vendor-completions/_basefind,
#   /usr/share/fish/vendor_completions.d/basefind.fish
#                                   -> the shell completion: on at once
#
# All are relative links but quorvel.pc: pkg-config reads a .pc against the
# place it found it in, a link's own, so that one names the tree outright.
# The CMake package reads its targets from its real place
# (quorvelConfig.cmake), so it may be linked.  The locator follows the link
# in /usr/bin into the installation, as it follows prefix/bin/basefind.
# Entries whose file was not installed (no tool built) are left out.

set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(tree "${CPACK_PACKAGING_INSTALL_PREFIX}")

# A relative link at entry (an absolute path on the target system) to
# target (one below the tree), when target was staged.
function(link_into entry target)
  if(NOT EXISTS "${stage}${tree}/${target}")
    return()
  endif()
  get_filename_component(directory "${entry}" DIRECTORY)
  file(RELATIVE_PATH relative "${directory}" "${tree}/${target}")
  file(MAKE_DIRECTORY "${stage}${directory}")
  file(CREATE_LINK "${relative}" "${stage}${entry}" SYMBOLIC)
endfunction()

link_into(/usr/bin/basefind "tools/${CPACK_QV_TOOL_TYPE}/bin/basefind.exe")
link_into(/usr/share/man/man1/basefind.1 "${CPACK_QV_MANDIR}/man1/basefind.1")
link_into(/usr/share/doc/basefind "${CPACK_QV_DOCDIR}")
link_into(/usr/lib/cmake/quorvel "${CPACK_QV_LIBDIR}/cmake/quorvel")
set(share "${CPACK_QV_DATAROOTDIR}")
link_into(/usr/share/bash-completion/completions/basefind
          "${share}/bash-completion/completions/basefind")
link_into(/usr/share/zsh/vendor-completions/_basefind "${share}/zsh/site-functions/_basefind")
link_into(/usr/share/fish/vendor_completions.d/basefind.fish
          "${share}/fish/vendor_completions.d/basefind.fish")

set(pc "${stage}${tree}/${CPACK_QV_LIBDIR}/pkgconfig/quorvel.pc")
if(EXISTS "${pc}")
  file(READ "${pc}" text)
  string(REGEX REPLACE "^prefix=[^\n]*" "prefix=${tree}" text "${text}")
  file(WRITE "${stage}/usr/lib/pkgconfig/quorvel.pc" "${text}")
endif()
