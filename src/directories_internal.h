/* directories_internal.h - starting the directory service afresh.
 *
 * The service computes the home text and allocates CurrentDirBuffer once
 * per process, as it should: the tool runs once per process.  A process
 * that runs many inputs, each as if it were a process of its own (the fuzz
 * targets, each input with its own "HOME"), forgets them between inputs.
 */
#ifndef QUORVEL_DIRECTORIES_INTERNAL_H
#define QUORVEL_DIRECTORIES_INTERNAL_H

namespace quorvel::internal {

/* Forgets the home text, CurrentDirBuffer and the hooks, as in a new
 * process: the next use starts the service again.  It releases nothing: the
 * home text may be the environment's own, so a caller that wants the blocks
 * back releases CurrentDirBuffer and DRHome(nullptr) first, where its heap
 * owns them. */
void DRStartAfresh(void);

} // namespace quorvel::internal

using quorvel::internal::DRStartAfresh;

#endif /* QUORVEL_DIRECTORIES_INTERNAL_H */
