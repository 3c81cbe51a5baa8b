# files.cmake - run by cpack before it makes the installer
# (CPACK_PRE_BUILD_SCRIPTS for NSIS, cmake/cpack-options.cmake): writes
# files.nsh beside the installer's script, the staged tree as two macros in
# order of name, so that the installer holds its files in the same order
# wherever it is built.  makensis's "File /r" and CPack's own lists of the
# files take the order in which the file system lists a folder, which
# differs from one file system to another.
#
#   InstallFiles          every folder (empty ones too), every file
#   RemoveInstalledFiles  every file, then every folder, the deepest first

set(stage "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${stage}" "${stage}/*")
list(SORT entries)
set(install "")
set(files "")
set(folders "")
foreach(entry IN LISTS entries)
  string(REPLACE "$" "$$" text "${entry}")
  string(REPLACE "/" "\\" windows "${text}")
  if(IS_DIRECTORY "${stage}/${entry}")
    string(APPEND install "  CreateDirectory \"$INSTDIR\\${windows}\"\n")
    string(PREPEND folders "  RMDir \"$INSTDIR\\${windows}\"\n")
  else()
    get_filename_component(folder "${text}" DIRECTORY)
    string(REPLACE "/" "\\" folder "${folder}")
    if(NOT folder STREQUAL "")
      string(PREPEND folder "\\")
    endif()
    string(APPEND install "  SetOutPath \"$INSTDIR${folder}\"\n  File \"${stage}/${text}\"\n")
    string(APPEND files "  Delete \"$INSTDIR\\${windows}\"\n")
  endif()
endforeach()
file(WRITE "${CPACK_TOPLEVEL_DIRECTORY}/files.nsh"
  "; The staged tree, in order of name (cmake/nsis/files.cmake).\n"
  "!macro InstallFiles\n${install}  SetOutPath \"$INSTDIR\"\n!macroend\n"
  "!macro RemoveInstalledFiles\n${files}${folders}!macroend\n")
