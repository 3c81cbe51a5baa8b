# quorvelManifest.cmake - quorvel_add_utf8_manifest(target): links the
# application manifest (windows-app.manifest, through windows-app.rc) into a
# Windows program of the suite, so that it runs in the UTF-8 code page and
# the library takes every path, whatever the system's ANSI code page is.
# Without it a path that code page cannot hold is refused
# ([windows:code-page]).  Elsewhere it does nothing.  Read by the package
# (quorvelConfig.cmake) and by a project that adds the sources.
function(quorvel_add_utf8_manifest target)
  if(WIN32)
    target_sources(${target} PRIVATE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows-app.rc")
  endif()
endfunction()
