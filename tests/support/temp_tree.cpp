// temp_tree.cpp - the temporary-tree fixture.
#include "support/temp_tree.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace qvtest {

void TempTree::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "qvtest-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  root_ = fs::canonical(pattern).string();
}

void TempTree::TearDown() {
  std::error_code ignored;
  // Read-only directories made by a test must not stop the removal.
  for (auto &entry : fs::recursive_directory_iterator(root_, ignored))
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add,
                    ignored);
  fs::remove_all(root_, ignored);
}

std::string TempTree::path(const std::string &rel) const {
  return rel.empty() ? root_ : root_ + "/" + rel;
}

void TempTree::makeDir(const std::string &rel) const {
  fs::create_directories(path(rel));
}

void TempTree::makeFile(const std::string &rel, const std::string &content,
                        bool executable) const {
  fs::path file = path(rel);
  fs::create_directories(file.parent_path());
  std::ofstream(file) << content;
  if (executable)
    fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec,
                    fs::perm_options::add);
}

void TempTree::installTool(const std::string &rel) const {
  fs::path file = path(rel);
  fs::create_directories(file.parent_path());
  fs::copy_file(BASEFIND_EXE, file, fs::copy_options::overwrite_existing);
  fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
}

}  // namespace qvtest
