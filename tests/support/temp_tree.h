// temp_tree.h - a fresh temporary directory tree for tests that touch the
// disk, removed when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace qvtest {

class TempTree : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Absolute path of rel inside the tree ("" gives the tree's own root),
  // written with '/'.
  std::string path(const std::string &rel = "") const;
  void makeDir(const std::string &rel) const;
  void makeFile(const std::string &rel, const std::string &content = "",
                bool executable = false) const;
  // Copies a built program (by default the tool) to rel, creating its
  // directories; the copy is executable.
  void installTool(const std::string &rel, const std::string &built = BASEFIND_EXE) const;

  std::string root_;  // real path of the tree, no trailing separator
};

}  // namespace qvtest
