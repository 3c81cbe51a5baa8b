// tool_harness.cpp - the tool installed in a temporary tree, and its runner.
#include "support/tool_harness.h"

#include <ctype.h>
#include <string.h>

#include <filesystem>

#include "platform/platform.h"
#include "support/host.h"

namespace qvtest {

namespace {

// A match counts only at position 0 and up to the '=', so "HOME" matches "HOME=/x" but not
// "HOMEDRIVE=C:".
bool names(const std::string &entry, const char *name) {
  return entry.rfind(std::string(name) + "=", 0) == 0;
}

// The bare noHome marker counts as naming a home too: it keeps runChild from adding defaultHome,
// and runChild then drops the marker itself.
bool namesAHome(const std::vector<std::string> &env) {
  for (const auto &entry : env)
    if (entry == noHome || names(entry, "HOME") || names(entry, "HOMEDRIVE") ||
        names(entry, "HOMEPATH"))
      return true;
  return false;
}

// A drive prefix is enough, so "C:x" passes as absolute here; fileRun has to test for that form
// before it asks this.
bool absolute(const std::string &path) {
  return !path.empty() &&
         (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
}

bool holdsSeparator(const std::string &text) {
  return text.find_first_of("/\\") != std::string::npos;
}

// A file that a shell can run: a regular file, with an execute bit on POSIX.
bool runnable(const std::filesystem::path &file) {
  std::error_code error;
  // status follows symbolic links, so a link is judged by its target and a dangling one is
  // refused. The error_code overload makes a missing file a plain false instead of an exception.
  auto status = std::filesystem::status(file, error);
  if (error || !std::filesystem::is_regular_file(status))
    return false;
  using std::filesystem::perms;
  return onWindows() || (status.permissions() & perms::owner_exec) != perms::none;
}

// A variable's value; Windows does not tell Path from PATH.
std::string valueOf(const std::vector<std::string> &env, const char *name) {
  // The first match wins, and a variable that is absent reads the same as one set to nothing.
  size_t length = strlen(name);
  for (const auto &entry : env) {
    bool named = entry.size() > length && entry[length] == '=';
    for (size_t i = 0; named && i < length; i++)
      named = onWindows() ? tolower(static_cast<unsigned char>(entry[i])) ==
                                tolower(static_cast<unsigned char>(name[i]))
                          : entry[i] == name[i];
    if (named)
      return entry.substr(length + 1);
  }
  return "";
}

}  // namespace

std::vector<std::string> plainEnvironment() {
  return {std::string("PATH=/usr/bin") + PLPathListSeparator + "/bin"};
}

void ToolHarness::SetUp() {
  TempTree::SetUp();
  // A failed ASSERT in TempTree::SetUp returns from that function only. Going on with an empty
  // root_ would turn "inst/share/pcb" into "/inst/share/pcb", outside any temporary tree.
  if (HasFatalFailure())
    return;
  makeTree({toolAt("inst/tools/pcb/bin/basefind.exe", built_), dirAt("inst/share/pcb"),
            dirAt("elsewhere"), dirAt("work/tools/T"), toolAt("outside/prog", built_)});
}

std::string ToolHarness::tool() const { return path("inst/tools/pcb/bin/basefind.exe"); }

std::string ToolHarness::outsideTool() const { return path("outside/prog"); }

std::string ToolHarness::fileRun(const std::string &argv0, const std::string &cwd,
                                 const std::vector<std::string> &env) const {
  namespace fs = std::filesystem;
  // An empty cwd becomes the tree's root, as it does in runChild, so the search starts where the
  // child will.
  fs::path directory = absolute(cwd) ? fs::path(cwd) : fs::path(path(cwd));
  if (holdsSeparator(argv0)) {
    // C:x is x in the drive's current directory, the working directory's.
    bool driveRelative = argv0.size() > 2 && argv0[1] == ':' && argv0[2] != '/' &&
                         argv0[2] != '\\';
    // "C:bin/x.exe" gives directory / "bin/x.exe". The drive-relative case comes first because
    // absolute() would accept the same text.
    fs::path file = driveRelative       ? directory / argv0.substr(2)
                    : absolute(argv0) ? fs::path(argv0)
                                      : directory / argv0;
    return runnable(file) ? file.string() : outsideTool();
  }
  // The shell's search: the name as written, then with ".exe" where it
  // has no extension; an empty entry is the working directory.
  std::vector<std::string> names = {argv0};
  if (fs::path(argv0).extension().empty())
    names.push_back(argv0 + ".exe");
  const std::string list = valueOf(env, "PATH");
  // The whole list is searched for the name as written before ".exe" is tried, so a plain name in
  // the last entry beats a ".exe" in the first. The bound is <= so that a trailing separator
  // yields a final empty entry; an empty "PATH" searches nothing.
  for (const std::string &name : names)
    for (size_t at = 0; !list.empty() && at <= list.size();) {
      size_t end = list.find(PLPathListSeparator, at);
      if (end == std::string::npos)
        end = list.size();
      std::string entry = list.substr(at, end - at);
      fs::path file = entry.empty() ? directory / name : fs::path(entry) / name;
      if (runnable(file))
        return file.string();
      at = end + 1;
    }
  return outsideTool();
}

ChildRequest ToolHarness::requestFor(const ToolRow &row,
                                     const std::vector<std::string> &extraEnv) const {
  ChildRequest child;
  child.program = expand(row.program);
  // Empty must stay empty here: it is what asks for the search at the end of the function.
  if (!child.program.empty() && !absolute(child.program))
    child.program = path(child.program);
  if (row.argv0)
    child.argv.push_back(expand(*row.argv0));
  for (const auto &arg : row.args)
    child.argv.push_back(expand(arg));
  for (const auto &entry : row.env)
    child.env.push_back(expand(entry));
  // These entries are taken without expansion. They follow the row's own, so in the "PATH" lookup
  // of fileRun the row's value wins over one given here.
  child.env.insert(child.env.end(), extraEnv.begin(), extraEnv.end());
  child.cwd = expand(row.cwd);
  // This comes last because the search needs the expanded argv[0], directory and environment. A
  // directory that will be removed cannot be searched, so such a row gets the outside copy.
  if (child.program.empty())
    child.program = child.argv.empty() || child.argv[0].empty() || row.cwdRemoved
                        ? outsideTool()
                        : fileRun(child.argv[0], child.cwd, child.env);
  return child;
}

RunResult ToolHarness::run(const ToolRow &row, const std::vector<std::string> &extraEnv) const {
  ChildRequest child = requestFor(row, extraEnv);
  return row.cwdRemoved ? runInRemovedDirectory(child) : runChild(child);
}

void ToolHarness::expectAll(const std::vector<ToolRow> &rows) const {
  for (const ToolRow &row : rows) {
    SCOPED_TRACE(row.what);
    RunResult result = run(row);
    // EXPECT rather than ASSERT lets the remaining checks and rows run after a failure.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.out, expand(row.out));
    EXPECT_EQ(result.err, expand(row.err));
  }
}

RunResult ToolHarness::runChild(ChildRequest request) const {
  if (request.program.empty())
    request.program = tool();
  // An empty cwd becomes the tree's root, so the child does not inherit the test program's own
  // directory.
  if (!absolute(request.cwd))
    request.cwd = path(request.cwd);
  // The test must come before the erase below. With {"PATH=/bin", "HOME"} nothing is added and
  // then the marker goes, leaving "PATH" alone; erasing first would bring defaultHome in.
  if (!namesAHome(request.env))
    request.env.push_back(defaultHome);
  std::erase(request.env, noHome);
  return runProcess(request);
}

// A shell enters the directory, removes it and then becomes the program.
RunResult ToolHarness::runInRemovedDirectory(const ChildRequest &child) const {
  // The argv check also protects the argv[0] and begin() + 1 used below.
  if (onWindows() || absolute(child.cwd) || child.argv.empty()) {
    ADD_FAILURE() << "a removed working directory needs a POSIX host, a directory below "
                     "the tree and an argv[0]";
    return {};
  }
  makeDir(child.cwd);
  ChildRequest shell;
  shell.program = "/bin/bash";
  // The second "bash" is $0. For argv {"bin/t", "-t"} the shell gets $1 the directory, $2 "bin/t",
  // $3 the program and $4 "-t"; after the shift $1 is the argv[0] to show and "${@:2}" is the
  // program with its arguments. The && chain keeps the program from starting if the directory
  // could not be entered or removed.
  shell.argv = {"bash", "-c", "cd \"$1\" && rmdir \"$1\" && shift && exec -a \"$1\" \"${@:2}\"",
                "bash", path(child.cwd), child.argv[0],
                child.program.empty() ? tool() : child.program};
  shell.argv.insert(shell.argv.end(), child.argv.begin() + 1, child.argv.end());
  shell.env = child.env;
  // shell.cwd is left empty, so bash itself starts in the tree's root and enters the directory by
  // its full path.
  return runChild(shell);
}

}  // namespace qvtest
