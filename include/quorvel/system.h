/* system.h - runtime services: exit status and exit handlers, memory with an
 * emergency reserve, message routing and capture, program identity.
 *
 * An umbrella over the headers of the runtime modules, from the bottom up.
 * Everything here is process-wide and single-threaded.
 */
#ifndef QUORVEL_SYSTEM_H
#define QUORVEL_SYSTEM_H

#include "quorvel/status.h"        /* exit status, memory, message routing */
#include "quorvel/uttables.h"      /* growable tables (the handler tables) */
#include "quorvel/exit_handlers.h" /* exit handlers and their priorities */
#include "quorvel/capture.h"       /* capture, output hooks, environment errors */
#include "quorvel/identity.h"      /* program and application names */

#endif /* QUORVEL_SYSTEM_H */
