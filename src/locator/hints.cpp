/* hints.cpp - the hint after each reason a file is passed over (hints.h). */
#include "locator/hints.h"

#include <string.h>

const quorvel::internal::INPassOverHint quorvel::internal::INPassOverHints[] = {
    {"owned by",
     "choose the installation you mean with QUORVEL_INSTALL_DIR=<type directory>, or, if you "
     "trust its owner, give it to yourself or to the system",
     "a privileged program trusts only the system and its own file's owner: have an "
     "administrator give it to one of them"},
    {"its owner cannot be told",
     "choose the installation you mean with QUORVEL_INSTALL_DIR=<type directory>, or keep the "
     "installation where the system records owners",
     "have an administrator install the program where the system records owners"},
    {"it sits on a volume that keeps no owners, not the running program's",
     "start the suite's programs from that volume, or choose the installation you mean with "
     "QUORVEL_INSTALL_DIR=<type directory>",
     "have an administrator keep the program and its installation on one volume"},
    {"it sits on another machine's volume, which keeps no owners",
     "copy the installation to a volume of this machine, or choose the installation you mean "
     "with QUORVEL_INSTALL_DIR=<type directory>",
     "have an administrator install the program on a volume of this machine"},
    {"everyone may write to it and remove or replace what it holds",
     "install under folders only their owners may change (a folder every user shares must "
     "let only owners remove what it holds, as the sticky bit, chmod +t, does on /tmp), or "
     "choose the installation you mean with QUORVEL_INSTALL_DIR=<type directory>",
     "have an administrator take write access from everyone on that folder, or set its sticky "
     "bit"},
    {"everyone may write to it",
     "take write access from everyone on that folder or install elsewhere, or choose the "
     "installation you mean with QUORVEL_INSTALL_DIR=<type directory>",
     "have an administrator take write access from everyone on that folder"},
    {nullptr,
     "choose the installation you mean with QUORVEL_INSTALL_DIR=<type directory>; "
     "QUORVEL_TRACE=1 shows the whole search",
     "a privileged program takes only an installation the system or its own file's owner "
     "owns: ask an administrator"},
};

const quorvel::internal::INPassOverHint &quorvel::internal::INHintFor(const char *reason) {
  const INPassOverHint *row = INPassOverHints;
  while (row->reason != nullptr && strcmp(row->reason, reason) != 0)
    row++;
  return *row;
}

const char quorvel::internal::INUnansweredHint[] =
    "the system could not say whether this file is there (a loop of symbolic links on the way, "
    "a failing disk or network share): mend that, or start the program by a path that avoids "
    "it";
