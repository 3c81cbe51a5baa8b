/* directories_internal.h - what the locator asks of the file system and
 * the environment beyond the public file tests, and starting the directory
 * service afresh.
 *
 * The service computes the home directory text and allocates CurrentDirBuffer once
 * per process, as it should: the tool runs once per process.  A process
 * that runs many inputs, each as if it were a process of its own (the fuzz
 * targets, each input with its own "HOME"), forgets them between inputs.
 */
#ifndef QUORVEL_DIRECTORIES_INTERNAL_H
#define QUORVEL_DIRECTORIES_INTERNAL_H

#include <stddef.h>

#include "platform/platform.h"

namespace quorvel::internal {

/* What a file status finds at a path, as a program search sees it: a
 * program is a regular file with the execute bit, never a directory.
 * Unanswered: the system could not say (PL_UNANSWERED), errno holding its
 * reason when FTFindProgram returns. */
enum class FTFinding { nothing, notRegular, notExecutable, program, unanswered };
/* With id, the file's identity too, in the same query where the system
 * allows (both fields 0 when it cannot be had); with owner, the owner of
 * the file as named (a link's own), likewise. */
FTFinding FTFindProgram(const char *path, PLFileIdentity *id = nullptr,
                        PLOwner *owner = nullptr);

/* The target of the symbolic link path, in out (size bytes, terminated):
 * its length; -1 when path is no link (or nothing is there); size or more
 * when the target does not fit, out then holding nothing of use;
 * PL_UNANSWERED, errno its reason, when the system cannot say. */
int DRReadLink(const char *path, char *out, size_t size);

/* The full, tidy form of path, by DRFullPath's lexical rules: path itself
 * when it is rooted as the system reads it and tidy already (its spelling,
 * separators included, is kept), else its full path in out (FN_PATH_SIZE
 * bytes).  Null when it cannot be made full (no working directory, or too
 * long).
 *   /i/tools/pcb => /i/tools/pcb     /i/x/../pcb => /i/pcb
 *   tools/pcb (in /i) => /i/tools/pcb
 *   //i/pcb => /i/pcb on POSIX, where a leading pair is one separator */
const char *DRFullForm(const char *path, char *out);
/* DRFullForm, or path as given when it cannot be made full. */
const char *DRFullFormOrGiven(const char *path, char *out);

/* An environment value, or null when it is unset. */
const char *DREnvironment(const char *name);

/* The system's record of the running program's file, in out (size bytes):
 * its length; -1 when the system keeps none; size or more when it does
 * not fit.  Never in the \\?\ form. */
int DRProgramPath(char *out, size_t size);
/* The same for the file that holds the code at address (PL.modulePath). */
int DRModulePath(const void *address, char *out, size_t size);

/* Which file path names, links followed: 0 with *id set, or -1. */
int DRFileIdentity(const char *path, PLFileIdentity *id);
/* Which file the running program is: 0 with *id set, or -1. */
int DRProgramIdentity(PLFileIdentity *id);

/* Forgets the home directory text, CurrentDirBuffer and the hooks, as in a new
 * process: the next use starts the service again.  It releases nothing: the
 * home directory text may be the environment's own, so a caller that wants the blocks
 * back releases CurrentDirBuffer and DRHome(nullptr) first, where its heap
 * owns them. */
void DRStartAfresh(void);

} // namespace quorvel::internal

using quorvel::internal::DREnvironment;
using quorvel::internal::DRFileIdentity;
using quorvel::internal::DRFullForm;
using quorvel::internal::DRFullFormOrGiven;
using quorvel::internal::DRProgramIdentity;
using quorvel::internal::DRModulePath;
using quorvel::internal::DRProgramPath;
using quorvel::internal::DRReadLink;
using quorvel::internal::DRStartAfresh;
using quorvel::internal::FTFinding;
using quorvel::internal::FTFindProgram;

#endif /* QUORVEL_DIRECTORIES_INTERNAL_H */
