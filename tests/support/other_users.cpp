// other_users.cpp - files given to other users, programs run as another
// user (other_users.h).
#include "support/other_users.h"

#include <filesystem>

#include "platform/platform.h"
#include "support/host.h"

namespace qvtest {

namespace {

const char setpriv[] = "/usr/bin/setpriv";

// Uses a fixed argv and "PATH", so the tests' own environment has no influence on the command.
RunResult runHostCommand(const std::vector<std::string> &argv) {
  ChildRequest request;
  request.program = argv[0];
  request.argv = argv;
  request.env = {"PATH=/usr/bin:/bin"};
  return runProcess(request);
}

}  // namespace

std::string otherUsersUnavailable() {
  if (onWindows())
    return "giving files to other users and running as them: POSIX hosts";
  PLOwner me;
  // The owner is compared as text, and the same text goes into the skip reason.
  if (PLDefault.effectiveOwner(&me) != 0 || std::string(me.name) != "uid 0")
    return "giving files to other users needs the superuser; the tests run as " +
           std::string(me.name);
  if (!std::filesystem::exists(setpriv))
    return "running as another user needs setpriv (util-linux)";
  return "";
}

bool giveTo(const std::string &path, unsigned uid, unsigned gid) {
  // With -h a symbolic link is itself changed, not its target.
  RunResult result = runHostCommand(
      {"/bin/chown", "-R", "-h", std::to_string(uid) + ":" + std::to_string(gid), path});
  return result.status == 0;
}

ChildRequest asUser(const HostUser &user, const ChildRequest &request) {
  // Without one of these options the child would keep the caller's supplementary groups. Groups
  // {7, 8} give "--groups=7,8".
  std::string groups = "--clear-groups";
  if (!user.groups.empty()) {
    groups = "--groups=";
    for (size_t i = 0; i < user.groups.size(); i++)
      groups += (i ? "," : "") + std::to_string(user.groups[i]);
  }
  ChildRequest wrapped = request;
  wrapped.program = setpriv;
  // The word after the script becomes bash's $0, so $1 is the wanted argv[0] and "${@:2}" the
  // program with its arguments. For program /p and argv {"x", "-v"} bash runs: exec -a x /p -v. An
  // empty argv gives the program an empty argv[0].
  wrapped.argv = {"setpriv",
                  "--reuid=" + std::to_string(user.uid),
                  "--regid=" + std::to_string(user.gid),
                  groups,
                  "/bin/bash",
                  "-c",
                  "exec -a \"$1\" \"${@:2}\"",
                  "bash",
                  request.argv.empty() ? "" : request.argv[0],
                  request.program};
  // Starts at 1 because argv[0] was already passed as $1.
  for (size_t i = 1; i < request.argv.size(); i++)
    wrapped.argv.push_back(request.argv[i]);
  return wrapped;
}

std::string privateMountsUnavailable() {
  if (onWindows())
    return "private mount namespaces: Linux hosts";
  // A real trial of the mount; it happens in the new namespace, so the host's /mnt is untouched.
  RunResult result = runHostCommand(
      {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
       "mount -t tmpfs tmpfs /mnt && umount /mnt"});
  if (result.status != 0)
    return "the system refuses a private mount namespace with a tmpfs (unshare --mount): " +
           result.err;
  return "";
}

}  // namespace qvtest
