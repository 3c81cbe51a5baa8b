/* paths.h - path texts, the directory service and file tests.
 *
 * An umbrella over the two path modules: path_texts.h, the pure text
 * operations, and directories.h, the directory service, the text operations
 * that take the home directory text's separator style, and the file tests.
 */
#ifndef QUORVEL_PATHS_H
#define QUORVEL_PATHS_H

#include "quorvel/path_texts.h"  /* pure path texts */
#include "quorvel/directories.h" /* directory service, home-directory styled texts, file tests */

#endif /* QUORVEL_PATHS_H */
