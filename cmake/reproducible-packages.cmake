# reproducible-packages.cmake - run by cpack on each package it has made
# (CPACK_POST_BUILD_SCRIPTS): packs the .tar.gz, the .zip and the .debs again
# so that the same commit gives the same bytes, whoever builds it, where and
# when (scripts/check-reproducible shows it).  CPack's own archives hold
#
#   - the entries in the order the file system lists the staged folders
#     (the .tar.gz and the .zip), which differs from one file system to
#     another;
#   - the builder's user and group (the .tar.gz and the .zip) and modes as
#     the builder's umask left them (all three, the .deb's ar members too);
#   - the .zip's times in the local time zone;
#   - an Installed-Size in the .deb that counts the folders' sizes on the
#     build's file system.
#
# Each is packed again from its own contents: entries sorted by name, owned
# by root (0:0), folders and executables 0755, other files 0644, every time
# SOURCE_DATE_EPOCH (cpack-options.cmake sets it from the last commit), a
# .zip's in UTC, gzip with no name or time, and the .deb's Installed-Size
# counted as dpkg-gencontrol counts it (each file's KiB, rounded up, and one
# for each folder or link).  GNU tar and gzip pack the .tar.gz, Info-ZIP's
# zip the .zip, dpkg-deb the .deb; without one of them, or without a
# SOURCE_DATE_EPOCH, cpack's package stays as it is and cpack says so.
#
# A library's .deb also loses the postinst and postrm that CPack writes for
# every package with a shared library in /usr/lib, which call ldconfig: the
# package's ldconfig trigger (cmake/deb-packages.cmake) does that instead,
# as Debian has it.  That step needs no SOURCE_DATE_EPOCH, so a .deb is
# packed again in any case (dpkg-deb then takes the time it runs at).

set(epoch "")
if("$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  message(STATUS "Packages but the .debs left as cpack made them: no SOURCE_DATE_EPOCH "
                 "and no git history")
endif()

# Unpacks package into a fresh folder (the variable tree names it) and gives
# its entries the fixed modes.
function(qv_unpack package tree)
  set(folder "${CPACK_TOPLEVEL_DIRECTORY}/reproducible")
  file(REMOVE_RECURSE "${folder}")
  file(MAKE_DIRECTORY "${folder}")
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${folder}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND chmod -R u=rwX,go=rX . WORKING_DIRECTORY "${folder}"
                  COMMAND_ERROR_IS_FATAL ANY)
  set(${tree} "${folder}" PARENT_SCOPE)
endfunction()

function(qv_missing tool package)
  message(STATUS "${package} left as cpack made it: no ${tool} to pack it again")
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${package}" NAME)
  if(epoch STREQUAL "" AND NOT name MATCHES "\\.d?deb$")
    continue()
  elseif(name MATCHES "\\.tar\\.gz$")
    find_program(QV_TAR tar)
    find_program(QV_GZIP gzip)
    execute_process(COMMAND "${QV_TAR}" --version OUTPUT_VARIABLE version ERROR_QUIET)
    if(NOT version MATCHES "GNU tar" OR NOT QV_GZIP)
      qv_missing("GNU tar or gzip" "${name}")
      continue()
    endif()
    qv_unpack("${package}" tree "${QV_TAR}" -xpf "${package}")
    file(GLOB top RELATIVE "${tree}" "${tree}/*")
    execute_process(
      COMMAND "${QV_TAR}" --create --format=gnu --sort=name --owner=root:0 --group=root:0
              "--mtime=@${epoch}" --file=- -- ${top}
      COMMAND "${QV_GZIP}" -9 --no-name
      WORKING_DIRECTORY "${tree}" OUTPUT_FILE "${package}" COMMAND_ERROR_IS_FATAL ANY)
  elseif(name MATCHES "\\.zip$")
    find_program(QV_ZIP zip)
    if(NOT QV_ZIP)
      qv_missing(zip "${name}")
      continue()
    endif()
    qv_unpack("${package}" tree "${CMAKE_COMMAND}" -E tar xf "${package}")
    # zip takes each entry's time from the file, in the zone TZ names, and
    # a folder as an entry of its own when named with a "/"; -X keeps the
    # builder's user and the extra times out.
    execute_process(COMMAND find . -mindepth 1 -exec touch -h -d "@${epoch}" {} +
                    WORKING_DIRECTORY "${tree}" COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
    list(SORT entries)
    set(list "")
    foreach(entry IN LISTS entries)
      if(IS_DIRECTORY "${tree}/${entry}" AND NOT IS_SYMLINK "${tree}/${entry}")
        string(APPEND entry "/")
      endif()
      string(APPEND list "${entry}\n")
    endforeach()
    file(WRITE "${tree}.list" "${list}")
    file(REMOVE "${package}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC
                            "${QV_ZIP}" -q -X -y -9 "${package}" -@
                    INPUT_FILE "${tree}.list" WORKING_DIRECTORY "${tree}"
                    COMMAND_ERROR_IS_FATAL ANY)
  elseif(name MATCHES "\\.d?deb$")
    find_program(QV_DPKG_DEB dpkg-deb)
    if(NOT QV_DPKG_DEB)
      qv_missing(dpkg-deb "${name}")
      continue()
    endif()
    qv_unpack("${package}" tree "${QV_DPKG_DEB}" --raw-extract "${package}" .)
    if(EXISTS "${tree}/DEBIAN/triggers")
      foreach(script IN ITEMS postinst postrm)
        if(EXISTS "${tree}/DEBIAN/${script}")
          file(STRINGS "${tree}/DEBIAN/${script}" lines REGEX "^[^#]")
          string(REGEX REPLACE "[ \t\\]" "" lines "${lines}")
          if(lines MATCHES "^set-e;if\\[\"\\$1\"=\"(configure|remove)\"\\];then;ldconfig;fi$")
            file(REMOVE "${tree}/DEBIAN/${script}")
          else()
            message(FATAL_ERROR "${name}: ${script} does more than call ldconfig: ${lines}")
          endif()
        endif()
      endforeach()
    endif()
    # A debug package (.ddeb): CPack lists its files in md5sums by the
    # staging folder's absolute path; its debug files are data (0644); and
    # its documentation is that of the package it serves, which it depends
    # on, through a link, as Debian's debug packages have it.
    if(name MATCHES "\\.ddeb$")
      file(GLOB_RECURSE debug "${tree}/usr/lib/debug/*.debug")
      if(debug)
        file(CHMOD ${debug} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
      endif()
      file(STRINGS "${tree}/DEBIAN/control" served REGEX "^Package: .*-dbgsym$")
      string(REGEX REPLACE "^Package: (.*)-dbgsym$" "\\1" served "${served}")
      file(MAKE_DIRECTORY "${tree}/usr/share/doc")
      file(CHMOD "${tree}/usr/share" "${tree}/usr/share/doc" PERMISSIONS OWNER_READ OWNER_WRITE
           OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
      file(CREATE_LINK "${served}" "${tree}/usr/share/doc/${served}-dbgsym" SYMBOLIC)
      file(GLOB_RECURSE sums LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/usr/*")
      list(SORT sums)
      set(md5sums "")
      foreach(entry IN LISTS sums)
        if(NOT IS_SYMLINK "${tree}/${entry}")
          file(MD5 "${tree}/${entry}" sum)
          string(APPEND md5sums "${sum}  ${entry}\n")
        endif()
      endforeach()
      file(WRITE "${tree}/DEBIAN/md5sums" "${md5sums}")
    endif()
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
    set(size 0)
    foreach(entry IN LISTS entries)
      if(entry MATCHES "^DEBIAN(/|$)")
        continue()
      elseif(IS_SYMLINK "${tree}/${entry}" OR IS_DIRECTORY "${tree}/${entry}")
        math(EXPR size "${size} + 1")
      else()
        file(SIZE "${tree}/${entry}" bytes)
        math(EXPR size "${size} + (${bytes} + 1023) / 1024")
      endif()
    endforeach()
    file(READ "${tree}/DEBIAN/control" control)
    string(REGEX REPLACE "Installed-Size: [0-9]*" "Installed-Size: ${size}" control "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")
    execute_process(COMMAND "${QV_DPKG_DEB}" --root-owner-group -Zgzip -z9 --build . "${package}"
                    WORKING_DIRECTORY "${tree}" OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
