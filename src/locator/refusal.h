/* refusal.h - why an installation search ended without an answer.
 *
 * A refusal is made where the search meets it and travels back, as a
 * value, to the entry point that began the search, which reports it once:
 * INRegisterProgram then ends the process with its status, INLocate and
 * INLocateModule return -1.  Nothing below the entry point ends the
 * process.
 *   an input beyond the search's buffers => tooLong, "The program path"
 *   a probe the system cannot answer     => unanswered, the path, errno
 *   the working directory's root refused => untrusted (its lines are said)
 */
#ifndef QUORVEL_REFUSAL_H
#define QUORVEL_REFUSAL_H

#include "quorvel/installation.h" /* INInstallation */
#include "quorvel/path_texts.h"   /* FN_PATH_SIZE */

namespace quorvel::internal {

enum class INRefusalKind {
  none,         /* no refusal: the search goes on, or found its answer */
  noName,       /* a null or empty program name */
  noPath,       /* a bare name, and "PATH" unset or empty */
  tooLong,      /* an input beyond the search's buffers, never cut */
  unanswered,   /* a query the system could not answer (PL_UNANSWERED) */
  untrusted,    /* what the search came to was passed over, and said so */
  privileged,   /* a privileged program found no installation */
  privilegedRefused, /* ... and passed over the one it found, as said */
  relativeRoot, /* the root found cannot be made absolute */
  noDirectory,  /* the working directory, the last resort, cannot be read */
  programGone,  /* the running program's own file was removed or replaced: path */
  noModule,     /* no code address, or the system cannot tell the file that holds it */
  codePage,     /* the program's own file has a name its code page cannot hold */
};

struct INRefusal {
  INRefusalKind kind;
  const char *what;        /* tooLong: the input, "The program path" */
  char path[FN_PATH_SIZE]; /* unanswered: the path the system was asked of */
  int reason;              /* unanswered: the system's errno */
};

/* Records a refusal of kind in *refusal (what, for tooLong, naming the
 * input) and gives false, so that a step refuses in one line:
 *   return INRefuse(refusal, INRefusalKind::tooLong, "The program path"); */
bool INRefuse(INRefusal *refusal, INRefusalKind kind, const char *what = nullptr);
/* The same for a query of path that the system could not answer, reason
 * its errno; a path too long to keep is refused as too long instead. */
bool INRefuseUnanswered(INRefusal *refusal, const char *path, int reason);

/* Reports the refusal, once: its line, and the hint where the user can do
 * something about it, as the search's other reports go (trace.h). */
void INReportRefusal(const INRefusal &refusal);
/* The status a program that cannot go on ends with: 1 for a root that
 * cannot be made absolute, else 2, the search's start-up status; 0 where
 * the program goes on with no installation, its builders giving null (no
 * working directory: the directory service said so). */
int INRefusalStatus(const INRefusal &refusal);

/* How a search ends at its entry point, once it found values or was
 * refused: the refusal said, the reports of a program without a console
 * shown (TREndReports), then for INRegisterProgram the process-wide values
 * set, or the process ended with the refusal's status (SYExit returns only
 * while exit handlers run); for INLocate the caller's record filled, 0, or
 * -1. */
void INSetValuesOrEnd(const INRefusal &refusal, bool found, const INInstallation &values);
int INFillOrReport(const INRefusal &refusal, bool found, const INInstallation &values,
                   INInstallation *out);

} // namespace quorvel::internal

using quorvel::internal::INFillOrReport;
using quorvel::internal::INRefusal;
using quorvel::internal::INRefusalKind;
using quorvel::internal::INRefusalStatus;
using quorvel::internal::INRefuse;
using quorvel::internal::INRefuseUnanswered;
using quorvel::internal::INReportRefusal;
using quorvel::internal::INSetValuesOrEnd;

#endif /* QUORVEL_REFUSAL_H */
