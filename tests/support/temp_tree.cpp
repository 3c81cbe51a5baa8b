// temp_tree.cpp - the temporary-tree fixture.
#include "support/temp_tree.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "support/placeholders.h"

namespace fs = std::filesystem;

namespace qvtest {

namespace {

// Path texts of the tests are UTF-8; a plain narrow string would be read in
// the C library's own code page on some systems.
fs::path fromText(const std::string &text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string toText(const fs::path &path) {
  std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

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
  root_ = toText(fs::canonical(made));
}

void TempTree::TearDown() {
  std::error_code ignored;
  // Read-only directories made by a test must not stop the removal.
  fs::path root = fromText(root_);
  for (auto &entry : fs::recursive_directory_iterator(root, ignored))
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add,
                    ignored);
  fs::remove_all(root, ignored);
}

std::string TempTree::path(const std::string &rel) const {
  return rel.empty() ? root_ : root_ + "/" + rel;
}

std::string TempTree::expand(const std::string &text) const {
  return expandPlaceholders(text, root_);
}

void TempTree::makeDir(const std::string &rel) const {
  fs::create_directories(fromText(path(rel)));
}

void TempTree::makeFile(const std::string &rel, const std::string &content,
                        bool executable) const {
  fs::path file = fromText(path(rel));
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
  if (executable)
    fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec,
                    fs::perm_options::add);
}

void TempTree::installTool(const std::string &rel, const std::string &built) const {
  fs::path file = fromText(path(rel));
  fs::create_directories(file.parent_path());
  fs::copy_file(fromText(built), file,
                fs::copy_options::overwrite_existing);
  fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
}

void TempTree::makeLink(const std::string &rel, const std::string &target) const {
  fs::path link = fromText(path(rel));
  fs::create_directories(link.parent_path());
  fs::create_symlink(fromText(target), link);
}

void TempTree::makeTree(const std::vector<TreeEntry> &entries) const {
  for (const TreeEntry &entry : entries) {
    const std::string &rel = entry.path;
    switch (entry.kind) {
    case TreeEntry::Kind::directory:
      makeDir(rel);
      break;
    case TreeEntry::Kind::file:
    case TreeEntry::Kind::executable:
      makeFile(rel, entry.text, entry.kind == TreeEntry::Kind::executable);
      break;
    case TreeEntry::Kind::program:
      installTool(rel, entry.text);
      break;
    case TreeEntry::Kind::link:
      makeLink(rel, expand(entry.text));
      break;
    }
  }
}

}  // namespace qvtest
