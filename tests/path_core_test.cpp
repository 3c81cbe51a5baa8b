// path_core_test.cpp - the path core: roots, tidiness, one component up,
// lexical resolution and the plain form, by table with both separator
// styles; pure text, so the same rows hold on every host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paths/path_core.h"

namespace {

TEST(PathCore, RootLength) {
  struct Row { const char *path; size_t root; size_t rootWithoutShares; };
  for (const Row &row : std::vector<Row>{
           {"/a", 1, 1},
           {"\\", 1, 1},
           {"", 0, 0},
           {"a/b", 0, 0},
           {"C:\\a", 3, 3},
           {"c:/", 3, 3},
           {"C:a", 0, 0},
           {"C:", 0, 0},
           {"/:/a", 1, 1}, // a ':' after a separator ends no drive
           {"\\\\server\\share\\a", 15, 1},
           {"//server/share", 14, 1},
           {"\\\\server\\share\\", 15, 1},
           {"\\\\server", 1, 1},
           {"\\\\server\\", 1, 1},
           {"\\\\\\share", 1, 1},
       }) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(FNRootLength(row.path), row.root);
    EXPECT_EQ(FNRootLength(row.path, false), row.rootWithoutShares);
    EXPECT_EQ(FNIsRooted(row.path), row.root > 0);
  }
}

// Dots inside a longer name, one trailing separator and exactly two leading ones leave a path
// tidy. A component that is just "." or ".." makes it untidy, as do a doubled separator further
// on, mixed or not, and three leading ones.
TEST(PathCore, Tidy) {
  struct Row { const char *path; bool tidy; };
  for (const Row &row : std::vector<Row>{
           {"/a/b", true},         {"C:\\a\\b", true},     {"/a/b/", true},
           {".x/..y/z.", true},    {"/", true},            {"", true},
           {"\\\\srv\\sh\\a", true}, {"//a", true},
           {"/a/./b", false},      {"/a/../b", false},     {"a\\..", false},
           {".", false},           {"/a//b", false},       {"/a\\/b", false},
           {"///a", false},        {"/a/b//", false},
       }) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(FNIsTidy(row.path), row.tidy);
  }
}

// A component must be exactly "..": in C:..\x the first component is "C:..", so the answer is
// false although the drive is followed by two dots.
TEST(PathCore, HasDotDot) {
  struct Row { const char *path; bool dotDot; };
  for (const Row &row : std::vector<Row>{
           {"/a/../b", true}, {"a\\..", true},  {"..", true},     {"../a", true},
           {"/a/b/..", true}, {"C:..\\x", false}, {"/a/..b", false}, {"/a/b..", false},
           {"/a/./b", false}, {"/a/.../b", false}, {"", false},
       }) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(FNHasDotDot(row.path), row.dotDot);
  }
}

TEST(PathCore, ParentKeepingRoot) {
  struct Row { const char *path; bool cut; const char *parent; };
  for (const Row &row : std::vector<Row>{
           {"/a/b", true, "/a"},
           {"/a", true, "/"},
           {"\\a", true, "\\"},
           {"/", false, "/"},
           {"C:\\a\\b", true, "C:\\a"},
           {"C:\\a", true, "C:\\"},
           {"C:/", false, "C:/"},
           {"\\\\srv\\sh\\a", true, "\\\\srv\\sh\\"},
           {"\\\\srv\\sh\\", false, "\\\\srv\\sh\\"},
           {"\\\\srv\\sh", false, "\\\\srv\\sh"},
           {"a/b/", true, "a"},
           {"a//b", true, "a"},
           {"a", false, "a"},
           {"C:a", false, "C:a"},
           {"", false, ""},
       }) {
    SCOPED_TRACE(row.path);
    std::string path = row.path;
    EXPECT_EQ(FNParentKeepingRoot(path.data()), row.cut);
    // The cut shortens the text by a terminating zero inside the buffer, while the std::string
    // keeps its old size; comparing through c_str() reads up to that zero.
    EXPECT_EQ(path.c_str(), std::string(row.parent));
  }
}

// The caller supplies the root length and the style; a base is put before the path without asking
// whether the path is absolute, hence /w/x/C:/y. With root 0, a/../../b drops "a" at the first
// ".." and keeps the second, giving ../b; with a root, a surplus ".." vanishes. A trailing
// separator of the path survives.
TEST(PathCore, ResolveDots) {
  struct Row { const char *base; const char *path; size_t root; char style; const char *out; };
  for (const Row &row : std::vector<Row>{
           {nullptr, "/a/./b/../c", 1, '/', "/a/c"},
           {nullptr, "/a/b/", 1, '/', "/a/b/"},
           {nullptr, "/..", 1, '/', "/"},
           {nullptr, "//a//b", 1, '/', "/a/b"},
           {nullptr, "\\a\\b", 1, '/', "/a/b"},
           {nullptr, "/", 1, '/', "/"},
           {nullptr, "C:\\a\\..\\b", 3, '\\', "C:\\b"},
           {nullptr, "C:/a/../..", 3, '\\', "C:\\"},
           {nullptr, "\\\\srv\\sh\\a\\..\\..\\b", 9, '\\', "\\\\srv\\sh\\b"},
           {nullptr, "a/../../b", 0, '/', "../b"},
           {nullptr, "../../a/..", 0, '/', "../.."},
           {nullptr, "", 0, '/', ""},
           {"/w/x", "../y/", 1, '/', "/w/y/"},
           {"/w", "", 1, '/', "/w"},
           {"/w", ".", 1, '/', "/w"},
           {"/w", "./", 1, '/', "/w/"},
           {"/", "a", 1, '/', "/a"},
           {"/w/x", "C:\\y", 1, '/', "/w/x/C:/y"},
       }) {
    SCOPED_TRACE(std::string(row.base ? row.base : "(none)") + " + " + row.path);
    char out[64];
    ASSERT_TRUE(FNResolveDots(out, sizeof out, row.base, row.path, row.root, row.style));
    EXPECT_STREQ(out, row.out);
  }
}

// The result must fit with its terminating zero: exactly, and one short.
TEST(PathCore, ResolveDotsRefusesWhatDoesNotFit) {
  const std::string path = "/abc/def"; // 8 characters
  for (size_t size : {size_t{9}, size_t{8}, size_t{1}}) {
    SCOPED_TRACE(size);
    // The buffer has exactly the size passed on, so a write past the limit leaves the allocation,
    // where a sanitizer can see it.
    std::vector<char> out(size);
    EXPECT_EQ(FNResolveDots(out.data(), size, nullptr, path.c_str(), 1, '/'), size >= 9);
    if (size >= 9) {
      EXPECT_STREQ(out.data(), "/abc/def");
    }
  }
  // "/abcd/" needs 6 characters and the zero, 7 in all, so it is refused; "/abc/" needs 6 and just
  // fits.
  char out[6];
  EXPECT_FALSE(FNResolveDots(out, sizeof out, nullptr, "/abcd/", 1, '/')); // trailing '/'
  EXPECT_TRUE(FNResolveDots(out, sizeof out, nullptr, "/abc/", 1, '/'));
  EXPECT_STREQ(out, "/abc/");
}

TEST(PathCore, PlainForm) {
  struct Row { const char *path; const char *plain; };
  for (const Row &row : std::vector<Row>{
           {"\\\\?\\C:\\a\\b", "C:\\a\\b"},
           {"\\\\?\\c:", "c:"},
           {"\\\\?\\UNC\\srv\\sh\\a", "\\\\srv\\sh\\a"},
           {"\\\\?\\Volume{1}\\a", "\\\\?\\Volume{1}\\a"},
           {"C:\\a", "C:\\a"},
           {"\\\\srv\\sh", "\\\\srv\\sh"},
           {"/a", "/a"},
       }) {
    SCOPED_TRACE(row.path);
    char out[64];
    ASSERT_TRUE(FNPlainForm(out, sizeof out, row.path));
    EXPECT_STREQ(out, row.plain);
    // Source and destination may be the same buffer, as the plain form is no longer than its
    // input.
    std::string inPlace = row.path;
    ASSERT_TRUE(FNPlainForm(inPlace.data(), inPlace.size() + 1, inPlace.c_str()));
    EXPECT_STREQ(inPlace.c_str(), row.plain);
  }
  // C:\a is 4 characters and needs 5 bytes with its zero, one more than there are.
  char small[4];
  EXPECT_FALSE(FNPlainForm(small, sizeof small, "\\\\?\\C:\\a"));
}

}  // namespace
