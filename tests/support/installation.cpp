// installation.cpp - the installation fixture and its runner.
#include "support/installation.h"

#include "platform/platform.h"

namespace qvtest {

namespace {

// Compares with the '=' appended, so the whole name must match: for "HOME", "HOME=/x" matches but
// "HOMEDRIVE=C:" does not.
bool names(const std::string &entry, const char *name) {
  return entry.rfind(std::string(name) + "=", 0) == 0;
}

// The bare marker noHome counts as naming a home too, which keeps run() from adding the default.
bool namesAHome(const std::vector<std::string> &env) {
  for (const auto &entry : env)
    if (entry == noHome || names(entry, "HOME") || names(entry, "HOMEDRIVE") ||
        names(entry, "HOMEPATH"))
      return true;
  return false;
}

// A drive prefix is enough: "C:work" passes as well as "C:/work".
bool absolute(const std::string &path) {
  return !path.empty() &&
         (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

}  // namespace

std::vector<std::string> plainEnvironment() {
  return {std::string("PATH=/usr/bin") + PLPathListSeparator + "/bin"};
}

void Installation::SetUp() {
  TempTree::SetUp();
  // A fatal assertion in the base SetUp only returns from that function. Going on with root_ still
  // empty would create "/inst/..." at the top of the file system.
  if (HasFatalFailure())
    return;
  installTool("inst/tools/pcb/bin/basefind.exe", built_);
  makeDir("inst/share/pcb");
  makeDir("elsewhere");
  makeDir("work/tools/T");
}

std::string Installation::tool() const { return path("inst/tools/pcb/bin/basefind.exe"); }

RunResult Installation::run(ChildRequest request) const {
  if (request.program.empty())
    request.program = tool();
  if (!absolute(request.cwd))
    request.cwd = path(request.cwd);
  // Must come before the erase below: with the marker already gone, the default home would be
  // added after all.
  if (!namesAHome(request.env))
    request.env.push_back(defaultHome);
  std::erase(request.env, noHome);
  return runProcess(request);
}

RunResult Installation::runTool(const std::string &argv0, const std::vector<std::string> &args,
                                const std::vector<std::string> &env,
                                const std::string &cwd) const {
  ChildRequest request;
  request.argv.push_back(argv0);
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  request.env = env;
  request.cwd = cwd;
  return run(request);
}

}  // namespace qvtest
