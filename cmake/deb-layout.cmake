# deb-layout.cmake - run by cpack on the staged Debian packages
# (CPACK_PRE_BUILD_SCRIPTS) before it packs them (cmake/deb-packages.cmake
# stages them, one folder per package); gives each what Debian asks of every
# package:
#
#   usr/share/doc/<package>/copyright      the licence, in the machine-readable
#                                          form (DEP-5), as Expat (Debian's
#                                          name for this MIT licence)
#   usr/share/doc/<package>/changelog.gz   a Debian changelog, whose entry
#                                          points to the next one
#   usr/share/doc/<package>/CHANGELOG.md.gz  the project's changes, release
#                                          by release
#   usr/share/man/...                      manual pages compressed
#   *.a                                    stripped of debug data and of the
#                                          .comment and .note sections
#   *.so.*                                 stripped of every name no program
#                                          links to, and of the same sections
#
# Everything is compressed with gzip -9n (no name, no time in the header),
# and the changelog's date is SOURCE_DATE_EPOCH's (cpack-options.cmake):
# the same commit packs the same bytes.  The tool itself is stripped later
# by the DEB generator, which keeps its debug data in basefind-dbgsym.

find_program(QV_GZIP gzip REQUIRED)

# copyright: the licence's text below its copyright line, as a DEP-5
# stand-alone licence (a line of one space and a full stop for a blank one).
file(STRINGS "${CPACK_QV_LICENSE}" licence)
set(holder "")
set(text "")
foreach(line IN LISTS licence)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(holder "${CMAKE_MATCH_1}")
  elseif(holder STREQUAL "" OR (text STREQUAL "" AND line STREQUAL ""))
    continue()
  elseif(line STREQUAL "")
    string(APPEND text " .\n")
  else()
    string(APPEND text " ${line}\n")
  endif()
endforeach()
if(holder STREQUAL "" OR NOT text MATCHES "Permission is hereby granted")
  message(FATAL_ERROR "deb-layout: ${CPACK_QV_LICENSE} is not the MIT licence with a copyright line")
endif()
# The year of the last change (SOURCE_DATE_EPOCH's) names the notice, which
# the licence gives without one.
string(TIMESTAMP year "%Y" UTC)
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)

foreach(package IN LISTS CPACK_COMPONENTS_ALL)
  set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${package}${CPACK_PACKAGING_INSTALL_PREFIX}")
  if(NOT IS_DIRECTORY "${root}")
    message(FATAL_ERROR "deb-layout: no staged package ${package} in ${root}")
  endif()
  set(doc "${root}/share/doc/${package}")
  file(MAKE_DIRECTORY "${doc}")
  file(WRITE "${doc}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: basefind
Upstream-Contact: ${CPACK_DEBIAN_PACKAGE_MAINTAINER}

Files: *
Copyright: ${year} ${holder}
License: Expat

License: Expat
${text}")
  file(WRITE "${doc}/changelog"
"${package} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Version ${CPACK_PACKAGE_VERSION}, packed by the project's own build.
    The changes of each release are in CHANGELOG.md.gz beside this file.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}
")
  file(COPY_FILE "${CPACK_QV_CHANGELOG}" "${doc}/CHANGELOG.md")
  file(GLOB_RECURSE pages "${root}/share/man/*")
  foreach(file IN LISTS pages ITEMS "${doc}/changelog" "${doc}/CHANGELOG.md")
    execute_process(COMMAND "${QV_GZIP}" -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  # Static libraries as Debian strips them (dh_strip): debuggers take the
  # program's own debug data.
  file(GLOB_RECURSE archives "${root}/*.a")
  foreach(file IN LISTS archives)
    execute_process(COMMAND "${CPACK_QV_STRIP}" --strip-debug --enable-deterministic-archives
                            --remove-section=.comment --remove-section=.note "${file}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  # Shared libraries, as dh_strip strips them; the ABI check reads the
  # build's own, which keeps its debug data (scripts/check-abi).
  file(GLOB_RECURSE libraries "${root}/*.so.*")
  foreach(file IN LISTS libraries)
    if(NOT IS_SYMLINK "${file}")
      execute_process(COMMAND "${CPACK_QV_STRIP}" --strip-unneeded
                              --remove-section=.comment --remove-section=.note "${file}"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()
endforeach()
