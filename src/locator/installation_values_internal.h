/* installation_values_internal.h - making the five directory values of an
 * installation found, and setting the process-wide ones the path builders
 * join from (installation_values.cpp). */
#ifndef QUORVEL_INSTALLATION_VALUES_INTERNAL_H
#define QUORVEL_INSTALLATION_VALUES_INTERNAL_H

#include "locator/refusal.h"
#include "quorvel/installation.h"

namespace quorvel::internal {

/* The five values from the type directory into *out, with a trace line
 * each: the type is its name (what follows its last ':', as the builders
 * join a name), the root two levels above it, made full here:
 *   /i/tools/pcb => type pcb, root /i, share /i/share/pcb,
 *                   tools /i/tools/pcb, rshare share/pcb
 *   /i/tools/pcb/ => the same
 * typeDirectory's trailing separators are trimmed in place.  False with
 * *refusal for a root that cannot be made absolute (relativeRoot) or one
 * too long for the joins (tooLong). */
bool INMakeValues(char *typeDirectory, INInstallation *out, INRefusal *refusal);

/* Sets kelRoot .. kelType to heap copies of values.  A value that cannot
 * be copied for want of memory stays null, and the builders give null. */
void INSetValues(const INInstallation &values);

} // namespace quorvel::internal

using quorvel::internal::INMakeValues;
using quorvel::internal::INSetValues;

#endif /* QUORVEL_INSTALLATION_VALUES_INTERNAL_H */
