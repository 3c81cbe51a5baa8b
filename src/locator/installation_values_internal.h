/* installation_values_internal.h - making the five directory values of an
 * installation found, and setting the process-wide ones the path builders
 * join from (installation_values.cpp). */
#ifndef QUORVEL_INSTALLATION_VALUES_INTERNAL_H
#define QUORVEL_INSTALLATION_VALUES_INTERNAL_H

#include "locator/refusal.h"
#include "quorvel/installation.h"

namespace quorvel::internal {

/* The five values from the type's name and the root (two levels above
 * the type directory, made full here), into *out, with a trace line each:
 *   pcb, /i => type pcb, root /i, share /i/share/pcb, tools /i/tools/pcb,
 *              rshare share/pcb
 * False with *refusal for a root that cannot be made absolute
 * (relativeRoot) or one too long for the joins (tooLong). */
bool INMakeValues(const char *type, const char *root, INInstallation *out, INRefusal *refusal);

/* Sets kelRoot .. kelType to heap copies of values.  A value that cannot
 * be copied for want of memory stays null, and the builders give null. */
void INSetValues(const INInstallation &values);

} // namespace quorvel::internal

using quorvel::internal::INMakeValues;
using quorvel::internal::INSetValues;

#endif /* QUORVEL_INSTALLATION_VALUES_INTERNAL_H */
