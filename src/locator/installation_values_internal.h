/* installation_values_internal.h - setting the five directory values the path
 * builders join from (installation_values.cpp). */
#ifndef QUORVEL_INSTALLATION_VALUES_INTERNAL_H
#define QUORVEL_INSTALLATION_VALUES_INTERNAL_H

namespace quorvel::internal {

/* Sets the five values from the type's name and the root (two levels
 * above the type directory, made full here):
 *   pcb, /i => kelType pcb, kelRoot /i, kelShare /i/share/pcb,
 *              kelTools /i/tools/pcb, kelRShare share/pcb
 * A root that cannot be made absolute is reported and ends the process
 * with status 1; one too long for the joins is refused (status 2).  A
 * value that cannot be copied for want of memory stays null, and the
 * builders give null. */
void INSetValues(const char *type, const char *root);

} // namespace quorvel::internal

using quorvel::internal::INSetValues;

#endif /* QUORVEL_INSTALLATION_VALUES_INTERNAL_H */
