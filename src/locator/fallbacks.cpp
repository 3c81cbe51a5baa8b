/* fallbacks.cpp - the type directory the environment names, or the
 * working directory (fallbacks.h). */
#include "locator/fallbacks.h"

#include <errno.h>

#include "locator/trace.h"
#include "paths/directories_internal.h"
#include "paths/path_texts_internal.h"
#include "quorvel/directories.h"
#include "quorvel/path_texts.h"

// Supplies the type directory when walking from the program has found none, writing it into the
// caller's found and putting the cause of a failure in refusal. The variables are tried first,
// QUORVEL_INSTALL_DIR winning outright over MORENV, and the working directory comes from a
// separate call. Each candidate is made full in a local buffer before INTakePath stores it, so
// found holds nothing usable unless the call succeeds.
INProbe quorvel::internal::INTypeDirectoryFromVariables(INSearchPath *found, INRefusal *refusal) {
  char full[FN_PATH_SIZE];
  const char *install = DREnvironment("QUORVEL_INSTALL_DIR");
  if (install != nullptr) {
    if (!INTakePath(found, DRFullFormOrGiven(install, full), "QUORVEL_INSTALL_DIR", refusal))
      return INProbe::refused;
    TRSay("type directory \"", found->text, "\" from QUORVEL_INSTALL_DIR \"", install, "\"",
          nullptr);
    return INProbe::program;
  }
  TRSay("QUORVEL_INSTALL_DIR is not set", nullptr);
  const char *morenv = DREnvironment("MORENV");
  if (morenv == nullptr) {
    TRSay("MORENV is not set", nullptr);
    return INProbe::none;
  }
  const char *file = DRFullFormOrGiven(morenv, full);
  FTFinding finding = FTFindProgram(file);
  if (finding == FTFinding::unanswered) {
    // errno still belongs to FTFindProgram here; a call placed in between, even a trace, could
    // overwrite it.
    INRefuseUnanswered(refusal, file, errno);
    return INProbe::refused;
  }
  // MORENV serves only as a landmark, so a file without execute permission, such as symbols.lib,
  // is good enough.
  if (finding != FTFinding::program && finding != FTFinding::notExecutable) {
    TRSay("MORENV \"", morenv, "\" names no regular file", nullptr);
    return INProbe::none;
  }
  char directory[FN_PATH_SIZE];
  bool split = FNSplit(file, nullptr, directory, nullptr, nullptr, nullptr) == 0;
  if (!INTakePath(found, split ? directory : file, "MORENV", refusal))
    return INProbe::refused;
  // Second step up: FNSplit took /i/share/pcb/lib/symbols.lib to its directory lib, and this cuts
  // found in place to /i/share/pcb.
  FNParent(found->text);
  TRSay("type directory \"", found->text, "\" from MORENV \"", morenv, "\"", nullptr);
  return INProbe::program;
}

bool quorvel::internal::INWorkingDirectory(INSearchPath *found, INRefusal *refusal) {
  const char *current = DRCurrent(nullptr);
  if (current[0] == '\0') {
    TRSay("the working directory is unknown: no installation", nullptr);
    return INRefuse(refusal, INRefusalKind::noDirectory);
  }
  char full[FN_PATH_SIZE];
  if (!INTakePath(found, DRFullFormOrGiven(current, full), "The working directory", refusal))
    return false;
  TRSay("type directory \"", found->text, "\" from the working directory", nullptr);
  return true;
}
