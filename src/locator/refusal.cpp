/* refusal.cpp - recording why a search ended without an answer, reporting
 * it once, and ending a search at its entry point (refusal.h); INFatal. */
#include "locator/refusal.h"

#include <stdio.h>
#include <string.h>

#include "locator/hints.h"
#include "locator/installation_values_internal.h"
#include "locator/trace.h"
#include "quorvel/status.h"
#include "runtime/textcopy.h"

// Carries the reason a search failed from the step that met it to the entry point, which prints it
// and settles the outcome. The recording functions fill the caller's INRefusal and give false; the
// later ones turn its kind into a message and an exit status. Both ending functions report a
// refusal before TREndReports, and only afterwards hand over values, end the process or return -1.
bool quorvel::internal::INRefuse(INRefusal *refusal, INRefusalKind kind, const char *what) {
  refusal->kind = kind;
  // Overwritten on each call, with null by default, so the kinds whose report prints it, tooLong
  // and codePage, must be given a text.
  refusal->what = what;
  return false;
}

// The path is copied first, because its fit decides the kind: one that does not fit ends as
// tooLong, with reason left unset.
bool quorvel::internal::INRefuseUnanswered(INRefusal *refusal, const char *path, int reason) {
  if (!copyIfFits(refusal->path, path, sizeof refusal->path))
    return INRefuse(refusal, INRefusalKind::tooLong, "A path the system could not answer for");
  refusal->reason = reason;
  // INRefuse writes only kind and what, so the path and reason stored above survive it.
  return INRefuse(refusal, INRefusalKind::unanswered);
}

void quorvel::internal::INReportRefusal(const INRefusal &refusal) {
  char line[FN_PATH_SIZE];
  // There is no default case, so a kind added without its own case here would end the search with
  // no message.
  switch (refusal.kind) {
  case INRefusalKind::noName:
    TRReport("cannot register a NULL or empty program name.");
    return;
  case INRefusalKind::noPath:
    TRReport("Unable to get the PATH environment variable.");
    return;
  case INRefusalKind::tooLong:
    snprintf(line, sizeof line, "%s is too long to search for the installation.", refusal.what);
    TRReport(line);
    return;
  case INRefusalKind::unanswered:
    // Uses the errno value saved at the probe, since later calls may have changed errno itself.
    TRWarn("cannot probe \"", refusal.path, "\": ", strerror(refusal.reason), nullptr);
    TRHint(INUnansweredHint, nullptr);
    return;
  case INRefusalKind::privileged:
    /* The variables and the working directory are the caller's. */
    TRWarn("the program runs privileged, so it takes only the installation its own file sits "
           "in, and none was found",
           nullptr);
    return;
  case INRefusalKind::privilegedRefused:
    TRWarn("the program runs privileged, so it takes only the installation its own file sits "
           "in, and it passed over that one, as said above",
           nullptr);
    return;
  case INRefusalKind::programGone:
    TRWarn("the running program's own file \"", refusal.path,
           "\" is gone: it was removed or replaced while the program ran, so no installation "
           "is found from it",
           nullptr);
    TRHint("start the program again, from the installation as it is now", nullptr);
    return;
  case INRefusalKind::relativeRoot:
    TRReport("The installation root cannot be made absolute.");
    return;
  case INRefusalKind::codePage:
    TRWarn("the path of ", refusal.what, " cannot be written in the code page this program "
           "takes its texts in, so no installation is answered",
           nullptr);
    TRHint("link the UTF-8 manifest into the program (quorvel_add_utf8_manifest in CMake), or "
           "install where every folder's name is in that code page",
           nullptr);
    return;
  case INRefusalKind::noModule:
    TRReport("The file that holds the code cannot be told, so its installation cannot be found.");
    return;
  case INRefusalKind::untrusted: /* each file passed over has its line already */
  case INRefusalKind::noDirectory: /* "getwd error" is said */
  case INRefusalKind::none:
    return;
  }
}

int quorvel::internal::INRefusalStatus(const INRefusal &refusal) {
  switch (refusal.kind) {
  case INRefusalKind::relativeRoot:
    return 1;
  case INRefusalKind::noDirectory:
    return 0;
  // A new kind falls here and ends the process with 2 unless it gets its own case.
  default:
    return 2;
  }
}

void quorvel::internal::INSetValuesOrEnd(const INRefusal &refusal, bool found,
                                         const INInstallation &values) {
  if (!found)
    INReportRefusal(refusal);
  TREndReports();
  if (found)
    INSetValues(values);
  else if (INRefusalStatus(refusal) != 0)
    SYExit(INRefusalStatus(refusal));
}

// On a refusal *out is left untouched, so the caller must check for -1 before reading it.
int quorvel::internal::INFillOrReport(const INRefusal &refusal, bool found,
                                      const INInstallation &values, INInstallation *out) {
  if (!found)
    INReportRefusal(refusal);
  TREndReports();
  if (found)
    *out = values;
  return found ? 0 : -1;
}

extern "C" void INFatal(const char *message) {
  /* Written as plain text: a message is never taken as a format. */
  fputs(message, stderr);
  SYExit(2);
}
