/* path_search.cpp - the probe for a program, the "PATH" search for a bare
 * name and its identity check, and the record as a start (path_search.h). */
#include "locator/path_search.h"

#include <errno.h>
#include <string.h>

#include "locator/search_path.h"
#include "locator/trace.h"
#include "paths/directories_internal.h"
#include "paths/path_texts_internal.h"
#include "quorvel/path_texts.h"
#include "runtime/textcopy.h"

namespace {

const char *findingText(FTFinding finding) {
  switch (finding) {
  case FTFinding::nothing:
    return "not found";
  case FTFinding::notRegular:
    return "not a regular file, passed over";
  case FTFinding::notExecutable:
    return "not executable, passed over";
  default:
    return "found";
  }
}

/* The "PATH" candidate for one entry.  An empty entry stands for the
 * working directory on POSIX and gives the program alone; the home
 * platform skips it before this.  Every other entry gets "/" and the
 * program, whatever separator it already ends with.  False when it does
 * not fit candidate (INNameSize bytes). */
bool pathCandidate(char *candidate, const char *entry, size_t length, const char *program) {
  if (length == 0)
    return copyIfFits(candidate, program, INNameSize);
  size_t programLength = strlen(program);
  if (length + 1 + programLength >= INNameSize)
    return false;
  memcpy(candidate, entry, length);
  candidate[length] = '/';
  memcpy(candidate + length + 1, program, programLength + 1);
  return true;
}

/* Where the "PATH" entry at entry ends: at the next list separator, or on
 * the home platform the next one outside double quotes; null when it is
 * the last. */
const char *pathEntryEnd(const char *entry) {
  if (PLPosixPathSearch)
    return strchr(entry, PLPathListSeparator);
  bool quoted = false;
  for (const char *p = entry; *p != '\0'; p++) {
    if (*p == '"')
      quoted = !quoted;
    else if (*p == PLPathListSeparator && !quoted)
      return p;
  }
  return nullptr;
}

/* The entry's text as the system reads it, in out (INNameSize bytes): on
 * the home platform without its double quotes.  Its length, or INNameSize
 * when it does not fit. */
size_t pathEntryText(char *out, const char *entry, size_t length) {
  size_t kept = 0;
  for (size_t i = 0; i < length; i++) {
    if (entry[i] == '"' && !PLPosixPathSearch)
      continue;
    if (kept + 1 >= INNameSize)
      return INNameSize;
    out[kept++] = entry[i];
  }
  out[kept] = '\0';
  return kept;
}

/* Looks for program along the "PATH" value path: the probe's finding for
 * the first entry that holds it (candidate and *id then set), or none. */
INProbe searchEntries(char *candidate, const char *path, const char *program,
                      PLFileIdentity *id, INRefusal *refusal) {
  for (const char *entry = path;;) {
    const char *next = pathEntryEnd(entry);
    char text[INNameSize];
    size_t length = pathEntryText(
        text, entry, next != nullptr ? static_cast<size_t>(next - entry) : strlen(entry));
    bool skipped = length == 0 && !PLPosixPathSearch;
    /* An entry too long to form a candidate is passed over. */
    if (!skipped && length < INNameSize && pathCandidate(candidate, text, length, program)) {
      INProbe probe = INProbeProgram(candidate, "PATH candidate", refusal, id);
      if (probe != INProbe::none)
        return probe;
    }
    if (next == nullptr)
      return INProbe::none;
    entry = next + 1;
  }
}

} // namespace

INProbe quorvel::internal::INProbeProgram(const char *path, const char *kind, INRefusal *refusal,
                                          PLFileIdentity *id, PLOwner *owner) {
  FTFinding finding = FTFindProgram(path, id, owner);
  if (finding == FTFinding::unanswered) {
    INRefuseUnanswered(refusal, path, errno);
    return INProbe::refused;
  }
  TRSay(kind, " \"", path, "\": ", findingText(finding), nullptr);
  return finding == FTFinding::program ? INProbe::program : INProbe::none;
}

INProbe quorvel::internal::INProbeAt(INSearchPath *path, char *p, const char *probe,
                                     PLOwner *owner, INRefusal *refusal) {
  if (static_cast<size_t>(p + 1 - path->text) + strlen(probe) >= sizeof path->text)
    return INProbe::none;
  /* The probe is written with the system's own separator, as the system
   * writes paths: pcb/bin/basefind.exe on POSIX, which reads it as the
   * same file. */
  char *at = p + 1;
  for (const char *from = probe; *from != '\0'; from++)
    *at++ = *from == '\\' ? PLNativeSeparator : *from;
  *at = '\0';
  return INProbeProgram(path->text, "probe", refusal, nullptr, owner);
}

bool quorvel::internal::INSearchPathFor(char *candidate, const char *name,
                                        PLFileIdentity *identity, INRefusal *refusal) {
  char program[INNameSize];
  size_t length = strlen(name);
  if (length + 4 >= sizeof program)
    return INRefuse(refusal, INRefusalKind::tooLong, "The program name");
  bool extension = FNHasExtension(name) != 0;
  memcpy(program, name, length);
  strcpy(program + length, extension ? "" : ".exe");

  const char *path = DREnvironment("PATH");
  if (path == nullptr || path[0] == '\0')
    return INRefuse(refusal, INRefusalKind::noPath);
  /* On POSIX the name as written first, the file a shell ran, and the name
   * with ".exe" only when no entry holds that. */
  bool asWritten = PLPosixPathSearch && !extension;
  INProbe found = asWritten ? searchEntries(candidate, path, name, identity, refusal)
                            : INProbe::none;
  if (found == INProbe::none)
    found = searchEntries(candidate, path, program, identity, refusal);
  if (found == INProbe::refused)
    return false;
  if (found == INProbe::none)
    candidate[0] = '\0';
  return true;
}

bool quorvel::internal::INIsRunningProgram(const INProgramFile &program, const char *candidate,
                                            const PLFileIdentity &found) {
  PLFileIdentity running;
  if (INProgramFileIdentity(program, &running) != 0) {
    TRSay("whether \"", candidate, "\" is the running program cannot be told: taken", nullptr);
    return true;
  }
  if (!PLIdentityKnown(found)) {
    TRSay("whether \"", candidate,
          "\" is the running program cannot be told: the system's record instead", nullptr);
    return false;
  }
  bool same = PLSameFile(found, running);
  TRSay("\"", candidate, same ? "\" is the running program" : "\" is not the running program",
        nullptr);
  return same;
}

bool quorvel::internal::INRecordToWalk(const INProgramFile &program, char *record,
                                        const char *why, INRefusal *refusal) {
  const char *whose = INProgramFileName(program);
  int length = INProgramFilePath(program, record, FN_PATH_SIZE);
  if (length < 0) {
    TRSay("the system keeps no record of ", whose, " (", why, ")", nullptr);
    return false;
  }
  if (length >= static_cast<int>(INSearchLimit)) {
    TRSay("the system's record of ", whose, " is too long to walk from (", why, ")", nullptr);
    return false;
  }
  if (PLNativeSeparator != '\\' && strchr(record, '\\') != nullptr) {
    TRSay("the system's record of ", whose, " \"", record,
          "\" holds '\\', which this system's names keep as a byte: not walked (", why, ")",
          nullptr);
    return false;
  }
  /* A program whose own file was removed or replaced while it ran (an
   * upgrade) has no installation to be found from it: what is there now is
   * another program's. */
  PLFileIdentity running, named;
  FTFinding finding = FTFindProgram(record, &named);
  bool replaced = finding == FTFinding::program && INProgramFileIdentity(program, &running) == 0 &&
                  PLIdentityKnown(named) && PLIdentityKnown(running) &&
                  !PLSameFile(named, running);
  if (finding == FTFinding::nothing || replaced) {
    copyIfFits(refusal->path, record, sizeof refusal->path);
    INRefuse(refusal, INRefusalKind::programGone);
    return false;
  }
  TRSay("start path \"", record, "\" from the system's record of ", whose, ": ", why, nullptr);
  return true;
}

bool quorvel::internal::INRecordUnheld(const INProgramFile &program, INRefusal *refusal) {
  char record[FN_PATH_SIZE];
  if (INProgramFilePath(program, record, sizeof record) != PL_UNANSWERED || errno != EILSEQ)
    return false;
  INRefuse(refusal, INRefusalKind::codePage, INProgramFileName(program));
  return true;
}
