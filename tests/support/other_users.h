// other_users.h - files given to other users, and programs run as another
// user, for the tests of whose files a program trusts.  They need a POSIX
// host and the superuser (who alone may give a file away), with the
// system's chown and setpriv; elsewhere a test skips itself with
// otherUsersUnavailable()'s reason.
//   if (std::string why = otherUsersUnavailable(); !why.empty()) GTEST_SKIP() << why;
//   giveTo(path("S/pcb"), 5101, 5101);
//   RunResult r = runAs({5102, 5102}, request);   // the request as uid 5102
#pragma once

#include <string>
#include <vector>

#include "support/subprocess.h"

namespace qvtest {

// A user to run as: its uid, its group, its supplementary groups.
struct HostUser {
  unsigned uid;
  unsigned gid;
  std::vector<unsigned> groups = {};
};

// Why files cannot be given to other users here ("" when they can): not a
// POSIX host, not the superuser, or no setpriv.
std::string otherUsersUnavailable();

// Gives the entry at path (a link itself, not what it reaches) and
// everything below it to uid and gid; false when the system refused.
bool giveTo(const std::string &path, unsigned uid, unsigned gid);

// The command that runs request's program as user, argv[0] as the request
// gives it: setpriv, then bash's exec -a.  The request's environment and
// working directory are kept.
ChildRequest asUser(const HostUser &user, const ChildRequest &request);

// Whether the system refuses a private mount namespace (unshare): the
// reason, or "".
std::string privateMountsUnavailable();

}  // namespace qvtest
