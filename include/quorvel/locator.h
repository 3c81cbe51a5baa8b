/* locator.h - option scanning, argument checks, and the installation
 * locator with its path builders.
 *
 * An umbrella over options.h and installation.h.
 */
#ifndef QUORVEL_LOCATOR_H
#define QUORVEL_LOCATOR_H

#include "quorvel/options.h"      /* option scanning and argument checks */
#include "quorvel/installation.h" /* the installation locator and its builders */

#endif /* QUORVEL_LOCATOR_H */
