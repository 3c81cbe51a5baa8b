/* refusal.cpp - recording why a search ended without an answer, and
 * reporting it once (refusal.h). */
#include "locator/refusal.h"

#include <stdio.h>
#include <string.h>

#include "locator/hints.h"
#include "locator/trace.h"
#include "quorvel/status.h"
#include "runtime/textcopy.h"

bool quorvel::internal::INRefuse(INRefusal *refusal, INRefusalKind kind, const char *what) {
  refusal->kind = kind;
  refusal->what = what;
  return false;
}

bool quorvel::internal::INRefuseUnanswered(INRefusal *refusal, const char *path, int reason) {
  if (!copyIfFits(refusal->path, path, sizeof refusal->path))
    return INRefuse(refusal, INRefusalKind::tooLong, "A path the system could not answer for");
  refusal->reason = reason;
  return INRefuse(refusal, INRefusalKind::unanswered);
}

namespace {

/* One plain line of the report: on standard error, or routed. */
void sayLine(const char *text, bool routed) {
  if (routed)
    SYRoute(SY_MESSAGE_WARNING | SY_BOX_REQUEST, text);
  else
    fprintf(stderr, "%s\n", text);
}

} // namespace

void quorvel::internal::INReportRefusal(const INRefusal &refusal, bool routed) {
  char line[FN_PATH_SIZE];
  switch (refusal.kind) {
  case INRefusalKind::noName:
    sayLine("cannot register a NULL or empty program name.", routed);
    return;
  case INRefusalKind::noPath:
    sayLine("Unable to get the PATH environment variable.", routed);
    return;
  case INRefusalKind::tooLong:
    snprintf(line, sizeof line, "%s is too long to search for the installation.", refusal.what);
    sayLine(line, routed);
    return;
  case INRefusalKind::unanswered:
    TRWarn("cannot probe \"", refusal.path, "\": ", strerror(refusal.reason), nullptr);
    TRHint(INUnansweredHint, nullptr);
    return;
  case INRefusalKind::privileged:
    /* The variables and the working directory are the caller's. */
    TRWarn("the program runs privileged, so it takes only the installation its own file sits "
           "in, and none was found",
           nullptr);
    return;
  case INRefusalKind::relativeRoot:
    sayLine("The installation root cannot be made absolute.", routed);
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
    sayLine("The file that holds the code cannot be told, so its installation cannot be found.",
            routed);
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
  default:
    return 2;
  }
}
