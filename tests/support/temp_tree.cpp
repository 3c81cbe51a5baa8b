// temp_tree.cpp - the temporary-tree fixture.
#include "support/temp_tree.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace qvtest {

namespace {

// A new directory with a random name under the system's temporary
// directory; create_directory reports whether it was made by this call,
// so a name already taken is simply passed over.
fs::path makeUniqueDir() {
  static std::mt19937_64 random{std::random_device{}()};
  fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; attempt++) {
    char name[32];
    snprintf(name, sizeof name, "qvtest-%012llx",
             static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    std::error_code error;
    if (fs::create_directory(base / name, error))
      return base / name;
  }
  return {};
}

}  // namespace

void TempTree::SetUp() {
  fs::path made = makeUniqueDir();
  ASSERT_FALSE(made.empty()) << "no temporary directory could be made";
  root_ = fs::canonical(made).generic_string();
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
