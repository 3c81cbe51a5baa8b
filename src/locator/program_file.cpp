/* program_file.cpp - the running program's own file, or the file that
 * holds a piece of code in its place (program_file.h). */
#include "locator/program_file.h"

#include "paths/directories_internal.h"

int quorvel::internal::INProgramFilePath(const INProgramFile &file, char *out, size_t size) {
  return file.module == nullptr ? DRProgramPath(out, size) : DRModulePath(file.module, out, size);
}

int quorvel::internal::INProgramFileIdentity(const INProgramFile &file, PLFileIdentity *id) {
  return file.module == nullptr ? DRProgramIdentity(id) : PL.moduleIdentity(file.module, id);
}

const PLOwner *quorvel::internal::INProgramFileOwner(INProgramFile &file) {
  if (!file.ownerAsked) {
    /* Asked of the file the system runs or maps: the path's text, read
     * back, may name another file (a '\' in a POSIX name). */
    file.ownerAsked = true;
    file.ownerKnown = (file.module == nullptr
                           ? PL.programOwner(&file.owner, &file.writers)
                           : PL.moduleOwner(file.module, &file.owner, &file.writers)) == 0;
    int length = INProgramFilePath(file, file.path, sizeof file.path);
    if (length < 0 || length >= static_cast<int>(sizeof file.path))
      file.path[0] = '\0';
  }
  return file.ownerKnown ? &file.owner : nullptr;
}

const char *quorvel::internal::INProgramFileName(const INProgramFile &file) {
  return file.module == nullptr ? "the running program" : "the file that holds the code";
}
