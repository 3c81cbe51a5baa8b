// temp_tree.h - a fresh temporary directory tree for tests that touch the
// disk, removed when the test ends, and the entries a test lays out in it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvtest {

// One entry of a tree: a directory, a file, a copy of a built program or a
// symbolic link, at a path below the tree, written as given; a link's
// target may hold placeholders (placeholders.h).  Parent directories come
// with the entry.
//   dirAt("inst/share/pcb")
//   fileAt("m/share/T/env.txt", "X=1\n")
//   executableAt("bin/tool.sh", "#!/bin/sh\n")      the execute bit set
//   toolAt("inst2/tools/pcb/bin/basefind.exe")      a copy of the tool
//   linkAt("ubin/bf", "{root}/inst/tools/pcb/bin/basefind.exe")
//   linkAt("prefix/bin/basefind", "../tools/pcb/bin/basefind.exe")
// Symbolic links are laid out on POSIX hosts only: a test that needs one
// skips itself elsewhere.
struct TreeEntry {
  enum class Kind { directory, file, executable, program, link };
  Kind kind = Kind::directory;
  std::string path;  // below the tree
  std::string text;  // a file's content, a program's built file, a link's target
};
inline TreeEntry dirAt(std::string path) { return {TreeEntry::Kind::directory, path, ""}; }
inline TreeEntry fileAt(std::string path, std::string content = "") {
  return {TreeEntry::Kind::file, path, content};
}
inline TreeEntry executableAt(std::string path, std::string content = "") {
  return {TreeEntry::Kind::executable, path, content};
}
inline TreeEntry toolAt(std::string path, std::string built = BASEFIND_EXE) {
  return {TreeEntry::Kind::program, path, built};
}
inline TreeEntry linkAt(std::string path, std::string target) {
  return {TreeEntry::Kind::link, path, target};
}

class TempTree : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Absolute path of rel inside the tree ("" gives the tree's own root),
  // written with '/'.
  std::string path(const std::string &rel = "") const;
  // text with the tree's placeholders expanded (placeholders.h).
  std::string expand(const std::string &text) const;

  void makeDir(const std::string &rel) const;
  void makeFile(const std::string &rel, const std::string &content = "",
                bool executable = false) const;
  // Copies a built program (by default the tool) to rel, creating its
  // directories; the copy is executable.
  void installTool(const std::string &rel, const std::string &built = BASEFIND_EXE) const;
  // A symbolic link at rel to target, written as given.
  void makeLink(const std::string &rel, const std::string &target) const;
  // Lays out every entry, in order.
  void makeTree(const std::vector<TreeEntry> &entries) const;

  std::string root_;  // real path of the tree, no trailing separator
};

}  // namespace qvtest
