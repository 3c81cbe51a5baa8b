/* fallbacks.h - the type directory when the walk finds none: the one the
 * user names in the environment, "QUORVEL_INSTALL_DIR" (the type directory
 * itself), else "MORENV" (a file two levels below it, root/share/<type>/
 * <dir>/file); else the working directory.  Each is made full first.
 *   QUORVEL_INSTALL_DIR=/i/tools/pcb         => /i/tools/pcb
 *   MORENV=/i/share/pcb/lib/symbols.lib      => /i/share/pcb
 */
#ifndef QUORVEL_FALLBACKS_H
#define QUORVEL_FALLBACKS_H

#include "locator/path_search.h"
#include "locator/refusal.h"
#include "locator/search_path.h"

namespace quorvel::internal {

/* The type directory from the variables into found: program when one of
 * them names it, none when neither is set or MORENV names no regular
 * file, refused (*refusal) for a value too long or a file the system
 * cannot answer for. */
INProbe INTypeDirectoryFromVariables(INSearchPath *found, INRefusal *refusal);

/* The working directory, made full, into found: false with *refusal when
 * it cannot be read (noDirectory; the directory service said so) or is
 * too long. */
bool INWorkingDirectory(INSearchPath *found, INRefusal *refusal);

} // namespace quorvel::internal

using quorvel::internal::INTypeDirectoryFromVariables;
using quorvel::internal::INWorkingDirectory;

#endif /* QUORVEL_FALLBACKS_H */
