// paths_test.cpp - the path-text functions (FN): the same tables on every
// host, drive letters and backslashes included.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/environment.h"
#include "support/fresh_child.h"
#include "support/host.h"
#include "paths/path_texts_internal.h"
#include "quorvel/paths.h"

namespace {

// Typed as a character pointer, so the end marker has the same type as the texts passed before it.
const char *const none = nullptr; // ends FNConcat's list

// Rows may hold null for an argument that is left out, and a std::string must not be built from
// null; the trace messages go through here.
std::string orNull(const char *text) { return text ? text : "(null)"; }

// A backslash anywhere decides, even after a slash: a/b\c gives '\'. A colon is no separator, so
// C: has no style and gives 0, the value on which the styled functions turn to their fallback.
TEST(SeparatorStyle, IsBackslashThenSlashThenNone) {
  struct Row { const char *text; char style; };
  for (const Row &row : std::vector<Row>{
           {"a/b\\c", '\\'}, {"a/b", '/'}, {"abc", 0}, {"", 0}, {"C:", 0}}) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(FNSeparatorOf(row.text), row.style);
  }
}

// Style 0, which FNSeparatorOf returns for a text without separators, leaves the text alone, so
// its result can be passed straight on. The rewrite is done in place and the argument is returned.
TEST(SeparatorStyle, SetSeparatorsRewritesBothKinds) {
  struct Row { const char *text; char style; const char *expected; };
  for (const Row &row : std::vector<Row>{{"a/b\\c", '\\', "a\\b\\c"},
                                         {"C:\\a/b", '/', "C:/a/b"},
                                         {"a/b\\c", 0, "a/b\\c"}}) {
    SCOPED_TRACE(row.text);
    std::string text = row.text;
    EXPECT_EQ(FNSetSeparators(text.data(), row.style), text.data());
    EXPECT_EQ(text, row.expected);
  }
  std::string text = "a\\b/c";
  EXPECT_EQ(std::string(FNForwardSlashes(text.data())), "a/b/c");
}

// With countColon set, a colon competes by position like the other two: in C:\x the backslash at 2
// comes after the colon at 1 and wins, while in a/b:c the colon at 3 wins.
TEST(LastSeparator, CountsColonOnlyWhenAsked) {
  struct Row { const char *text; int countColon; int at; }; // -1: none
  for (const Row &row : std::vector<Row>{{"a/b\\c", 0, 3},
                                         {"a\\b/c", 1, 3},
                                         {"C:x", 1, 1},
                                         {"C:x", 0, -1},
                                         {"C:\\x", 1, 2},
                                         {"a/b:c", 1, 3},
                                         {"/", 0, 0},
                                         {"abc", 1, -1},
                                         {"", 1, -1}}) {
    SCOPED_TRACE(std::string(row.text) + " colon " +
                 std::to_string(row.countColon));
    const char *found = FNLastSeparator(row.text, row.countColon);
    // Turns the returned pointer into an offset, with -1 for null, so that a row can state its
    // answer as a number.
    EXPECT_EQ(found ? found - row.text : -1, row.at);
  }
}

TEST(TrimSeparators, KeepsRootsAndTheSeparatorAfterADrive) {
  struct Row { const char *text; const char *expected; };
  for (const Row &row : std::vector<Row>{{"a//", "a"},
                                         {"a\\/", "a"},
                                         {"a/b", "a/b"},
                                         {"C:\\", "C:\\"},
                                         {"C:\\\\", "C:\\"},
                                         {"C:/", "C:/"},
                                         {"/", "/"},
                                         {"//", "/"},
                                         {"", ""}}) {
    SCOPED_TRACE(row.text);
    std::string text = row.text;
    EXPECT_EQ(FNTrimSeparators(text.data()), text.data());
    EXPECT_EQ(text.c_str(), std::string(row.expected));
  }
}

// Trailing separators are dropped first, then the last name together with the separator before it.
// Unlike FNParentKeepingRoot this does not keep the root: /a becomes the empty text and C:\a
// becomes C:. A text that is nothing but a root counts as found and stays, so a loop that climbs
// until null would not end there. On null the text may still have changed: a/ is left as a.
TEST(Parent, CutsOneComponentInPlace) {
  struct Row { const char *path; bool found; const char *after; };
  for (const Row &row : std::vector<Row>{{"a/b/c", true, "a/b"},
                                         {"a\\b/c", true, "a\\b"},
                                         {"a/b/", true, "a"},
                                         {"a/b//", true, "a"}, // the folder is a/b
                                         {"a\\b\\/", true, "a"},
                                         {"/a//", true, ""},
                                         {"C:\\a\\\\", true, "C:"},
                                         {"C:\\\\", true, "C:\\"},
                                         {"//", true, "/"},
                                         {"/a", true, ""},
                                         {"C:\\a", true, "C:"},
                                         {"C:\\a\\", true, "C:"},
                                         {"C:\\", true, "C:\\"},
                                         {"/", true, "/"},
                                         {"\\", true, "\\"},
                                         {"a", false, "a"},
                                         {"a/", false, "a"},
                                         {"a//", false, "a"},
                                         {"C:a", false, "C:a"},
                                         {"", false, ""}}) {
    SCOPED_TRACE(row.path);
    std::string path = row.path;
    char *result = FNParent(path.data());
    EXPECT_EQ(result, row.found ? path.data() : nullptr);
    EXPECT_EQ(path.c_str(), std::string(row.after));
  }
}

// The expected texts are borrowed pointers, so whatever they point into must outlive the row; the
// path is a std::string because some rows build theirs at a computed length.
struct SplitRow {
  std::string path;
  const char *defaultExt;
  int status;
  const char *directory, *stem, *name, *extension;
};

// Passes all four outputs at once and compares each, on refusal too, so a row with status -1 also
// checks that no partial result is left behind. Paths beyond 40 characters show up in the trace by
// length alone.
void expectSplit(const SplitRow &row) {
  SCOPED_TRACE(row.path.size() > 40 ? std::to_string(row.path.size()) +
                                          " characters"
                                    : row.path);
  // Outputs start dirty: every one that is given must be set.
  char directory[FN_PATH_SIZE] = "#", stem[FN_PATH_SIZE] = "#",
       name[FN_PATH_SIZE] = "#", extension[FN_PATH_SIZE] = "#";
  EXPECT_EQ(FNSplit(row.path.c_str(), row.defaultExt, directory, stem, name,
                    extension),
            row.status);
  EXPECT_STREQ(directory, row.directory);
  EXPECT_STREQ(stem, row.stem);
  EXPECT_STREQ(name, row.name);
  EXPECT_STREQ(extension, row.extension);
}

// The last dot divides stem and extension, but "." and ".." are stems as a whole. The default
// extension is added to a name without a dot: foo becomes foo.exe, while foo. keeps its empty
// extension and dir/, having no name, gets none. The directory loses its trailing separators
// except where they make up the root, and keeps whatever mixture of separators it had.
TEST(Split, FillsTheOutputsThatAreGiven) {
  for (const SplitRow &row : std::vector<SplitRow>{
           {"C:\\dir\\file.txt", nullptr, 0, "C:\\dir", "file", "file.txt", "txt"},
           {"dir/", nullptr, 0, "dir", "", "", ""},
           {"dir/", "exe", 0, "dir", "", "", ""},
           {"//", nullptr, 0, "/", "", "", ""},
           {"C:\\", nullptr, 0, "C:\\", "", "", ""},
           {"archive.tar.gz", nullptr, 0, "", "archive.tar", "archive.tar.gz", "gz"},
           {"foo", "exe", 0, "", "foo", "foo.exe", "exe"},
           {"foo.", "exe", 0, "", "foo", "foo.", ""},
           {"foo.c", "exe", 0, "", "foo", "foo.c", "c"},
           {"..", nullptr, 0, "", "..", "..", ""},
           {".", nullptr, 0, "", ".", ".", ""},
           {".profile", nullptr, 0, "", "", ".profile", "profile"},
           {"/file", nullptr, 0, "/", "file", "file", ""},
           {"C:\\file", nullptr, 0, "C:\\", "file", "file", ""},
           {"a//b", nullptr, 0, "a", "b", "b", ""},
           {"a/b\\c", nullptr, 0, "a/b", "c", "c", ""},
           {"dir.d/name", nullptr, 0, "dir.d", "name", "name", ""},
           {"../x.y", nullptr, 0, "..", "x", "x.y", "y"},
           // A ':' after a separator is a byte of the name.
           {"/tmp/a:b.txt", nullptr, 0, "/tmp", "a:b", "a:b.txt", "txt"},
           {"/home/u/x:1", nullptr, 0, "/home/u", "x:1", "x:1", ""},
           {"C:\\d\\a:b", nullptr, 0, "C:\\d", "a:b", "a:b", ""},
           {"", nullptr, 0, "", "", "", ""},
       })
    expectSplit(row);
}

// Every output holds FN_PATH_SIZE - 1 characters and a zero. A name of FN_PATH_SIZE - 4 characters
// would fit by itself, but ".exe" brings it to FN_PATH_SIZE and the zero has no room, so the whole
// split is refused rather than cut short.
TEST(Split, RefusesWhatDoesNotFitWithEveryOutputEmpty) {
  const std::string longest(FN_PATH_SIZE - 1, 'x');
  const std::string longestDefault(FN_PATH_SIZE - 1, 'e');
  for (const SplitRow &row : std::vector<SplitRow>{
           {longest, nullptr, 0, "", longest.c_str(), longest.c_str(), ""},
           {longest + "x", nullptr, -1, "", "", "", ""},
           {"d/" + std::string(FN_PATH_SIZE, 'x'), nullptr, -1, "", "", "", ""},
           // The default extension lengthens the name past the output.
           {std::string(FN_PATH_SIZE - 4, 'x'), "exe", -1, "", "", "", ""},
           {"a", longestDefault.c_str(), -1, "", "", "", ""},
       })
    expectSplit(row);
  // One character less than the refused row: FN_PATH_SIZE - 5 plus the 4 of ".exe" is FN_PATH_SIZE
  // - 1, the longest name that fits.
  const std::string name(FN_PATH_SIZE - 5, 'x');
  // The temporary holding name + ".exe" lives until the end of this full expression, so the
  // pointer in the row is still valid during the call.
  expectSplit({name, "exe", 0, "", name.c_str(), (name + ".exe").c_str(), "exe"});
}

TEST(Split, OutputsMayBeLeftOutOrBeThePathItself) {
  char stem[FN_PATH_SIZE];
  EXPECT_EQ(FNSplit("C:\\dir\\file.txt", nullptr, nullptr, stem, nullptr, nullptr), 0);
  EXPECT_STREQ(stem, "file");

  // The directory is written over the input here and cuts it down to "dir"; the extension must
  // come from the text as it was before that.
  char path[FN_PATH_SIZE] = "dir/file.txt";
  char extension[FN_PATH_SIZE];
  EXPECT_EQ(FNSplit(path, nullptr, path, nullptr, nullptr, extension), 0);
  EXPECT_STREQ(path, "dir");
  EXPECT_STREQ(extension, "txt");
}

// One backslash in either input turns every separator of the result into a backslash: a/b and c\d
// give a\b\c\d. A drive in front of the name is dropped but the separator behind it stays, which
// is why C:\a and D:\x give C:\a\\x with two. An empty or null name yields the directory without
// its trailing separators, roots excepted.
TEST(Join, WritesOneStyleFromTheInputs) {
  struct Row { const char *directory, *name, *expected; };
  for (const Row &row : std::vector<Row>{
           {"C:\\a", "b", "C:\\a\\b"},
           {"a/", "/b", "a//b"},
           {"C:\\a", "D:\\x", "C:\\a\\\\x"},
           {"a/b", "c\\d", "a\\b\\c\\d"},
           {"a\\", "b/c", "a\\b\\c"},
           {"a/b/", "", "a/b"},
           {"a/b//", nullptr, "a/b"},
           {"/", "x", "/x"},
           {"C:\\", "", "C:\\"},
           {"x", "y:/z", "x//z"},
       }) {
    SCOPED_TRACE(std::string(row.directory) + " + " + orNull(row.name));
    char out[64];
    EXPECT_EQ(FNJoin(out, row.directory, row.name), out);
    EXPECT_STREQ(out, row.expected);
  }
  // The output may be the directory itself, which lets a caller extend a path in its own buffer.
  char same[64] = "a/b";
  EXPECT_STREQ(FNJoin(same, same, "c"), "a/b/c");
}

TEST(ConcatAndAppend, CopyTextsOneAfterAnother) {
  char out[64] = "#";
  EXPECT_EQ(FNConcat(out, "C:", "\\", "dir", "", "/x", none), out);
  EXPECT_STREQ(out, "C:\\dir/x");
  // With no texts before the end marker the output still becomes an empty string instead of
  // keeping its old content.
  EXPECT_STREQ(FNConcat(out, none), "");
  strcpy(out, "ab");
  // The output may also be the first source; the other texts are then added after it.
  EXPECT_STREQ(FNConcat(out, out, "c", none), "abc");

  // FNAppend writes at the very pointer it is given and returns the address of the new terminating
  // zero. Calls chain through that result: "dir" ends at out + 3, "/" at out + 4 and "x" at out +
  // 5.
  char *end = FNAppend(out, "dir");
  EXPECT_EQ(end, out + 3);
  EXPECT_EQ(FNAppend(FNAppend(end, "/"), "x"), out + 5);
  EXPECT_STREQ(out, "dir/x");
  // Shows that the end of the text is not searched for: out holds "dir/x" before the call, yet the
  // result is out itself, where the empty text was written.
  EXPECT_EQ(FNAppend(out, ""), out);
}

// The directory is brought to one style, while stem, extension and tail are copied as they are: a/
// with x\y stays a/x\y. No separator is added after a bare drive or for a null or empty directory,
// no dot is written for a null or empty extension, and the tail follows directly. A null stem
// leaves the directory with its separator.
TEST(Compose, RestylesOnlyTheDirectory) {
  struct Row { const char *directory, *stem, *extension, *tail, *expected; };
  for (const Row &row : std::vector<Row>{
           {"C:\\out", "report", "txt", nullptr, "C:\\out\\report.txt"},
           {"a/b", "report", "txt", nullptr, "a/b/report.txt"},
           {"a\\b/c", "x", nullptr, nullptr, "a\\b\\c\\x"},
           {"C:", "report", "txt", nullptr, "C:report.txt"},
           {"C:\\out", "report", "", nullptr, "C:\\out\\report"},
           {nullptr, "report", "txt", nullptr, "report.txt"},
           {"", "report", "txt", nullptr, "report.txt"},
           {"a/", "x\\y", "txt", "~", "a/x\\y.txt~"},
           {"a/b/", "x", nullptr, "/t", "a/b/x/t"},
           {"a/b", nullptr, nullptr, nullptr, "a/b/"},
       }) {
    SCOPED_TRACE(orNull(row.directory) + " | " + orNull(row.stem) + " | " +
                 orNull(row.extension) + " | " + orNull(row.tail));
    char out[FN_PATH_SIZE] = "#";
    EXPECT_EQ(FNCompose(out, row.directory, row.stem, row.extension, row.tail), out);
    EXPECT_STREQ(out, row.expected);
  }
}

TEST(Compose, ResultBeyondTheWorkAreaIsEmpty) {
  // The directory has 2 + FN_PATH_SIZE - 10 = FN_PATH_SIZE - 8 characters; "/", "ab", "." and
  // "xyz" add 7, which makes FN_PATH_SIZE - 1.
  const std::string directory = "d/" + std::string(FN_PATH_SIZE - 10, 'x');
  char out[FN_PATH_SIZE] = "#";
  // directory + "/" + stem + "." + extension: exactly 1023 characters fit.
  FNCompose(out, directory.c_str(), "ab", "xyz", nullptr);
  EXPECT_EQ(strlen(out), static_cast<size_t>(FN_PATH_SIZE - 1));
  // The tail makes it one character too many. The result is then empty, not cut off, so a caller
  // can't mistake a shortened name for the one it asked for.
  FNCompose(out, directory.c_str(), "ab", "xyz", "!");
  EXPECT_STREQ(out, "");
  // Here the directory is too long by itself, before a stem is added.
  FNCompose(out, std::string(FN_PATH_SIZE, 'd').append("/").c_str(), "x", nullptr, nullptr);
  EXPECT_STREQ(out, "");
}

TEST(Copies, CopyRefusesNullAndTrimmedCopyTrims) {
  char destination[16] = "kept";
  EXPECT_EQ(FNCopy(nullptr, destination), -1);
  EXPECT_EQ(FNCopyTrimmed(nullptr, destination), -1);
  EXPECT_STREQ(destination, "kept");
  EXPECT_EQ(FNCopy("a//", destination), 0);
  EXPECT_STREQ(destination, "a//");
  EXPECT_EQ(FNCopyTrimmed("a//", destination), 0);
  EXPECT_STREQ(destination, "a");
  EXPECT_EQ(FNCopyTrimmed("C:\\", destination), 0);
  EXPECT_STREQ(destination, "C:\\");

  // The comparison is of bytes: neither the two separators nor upper and lower case count as
  // equal, on Windows as elsewhere.
  EXPECT_EQ(FNEqual("a/b", "a/b"), 1);
  EXPECT_EQ(FNEqual("a/b", "a\\b"), 0);
  EXPECT_EQ(FNEqual("a", "A"), 0);
  EXPECT_EQ(FNEqual("", ""), 1);
}

// Both conversions work in place, so the second one starts from the first one's result.
TEST(Conversions, TurnOneSeparatorIntoTheOther) {
  std::string text = "C:\\a/b\\c";
  EXPECT_STREQ(FNToSlashes(text.data()), "C:/a/b/c");
  EXPECT_STREQ(FNToBackslashes(text.data()), "C:\\a\\b\\c");
  EXPECT_EQ(FNToBackslashes(nullptr), nullptr);

  char destination[16] = "kept";
  // The result is 1 for a null source, a null destination and a real copy alike, so it says
  // nothing about whether a copy was made.
  EXPECT_EQ(FNNativeCopy(nullptr, destination), 1);
  EXPECT_STREQ(destination, "kept");
  EXPECT_EQ(FNNativeCopy("a/b", nullptr), 1);
  EXPECT_EQ(FNNativeCopy("a/b\\c/", destination), 1);
  // The system's own separator: "\tmp\w" would name another file on POSIX.
  EXPECT_STREQ(destination, qvtest::onWindows() ? "a\\b\\c\\" : "a/b/c/");
}

TEST(IsAbsolute, LooksAfterTheFirstColon) {
  struct Row { const char *path; int rooted; };
  for (const Row &row : std::vector<Row>{{"\\x", 1}, {"/x", 1}, {"C:\\x", 1},
                                         {"C:/x", 1}, {"C:x", 0}, {"x", 0},
                                         {"x/y", 0}, {"", 0}, {"C:", 0},
                                         {"a:b:\\c", 0},
                                         // A ':' after a separator ends no drive.
                                         {"/tmp/a:b", 1}, {"/home/u/x:1", 1},
                                         {"\\a:b", 1}, {"a/b:\\c", 0}}) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(FNIsAbsolute(row.path), row.rooted);
  }
}

TEST(DirForm, RemovesOneTrailingSeparatorAndRootsABareDrive) {
  struct Row { std::string path; bool inBuffer; std::string expected; };
  // The longest form the buffer takes with its zero. For the drive row, two characters are cut
  // away and ":/" fills them again, which ends at exactly the same length.
  const std::string fits(FN_DIRFORM_SIZE - 1, 'd');
  for (const Row &row : std::vector<Row>{
           {"dir\\", true, "dir"},
           {"dir\\\\", true, "dir\\"},
           {"a/b/", true, "a/b"},
           {"C:", true, "C:/"},
           {"C:\\", false, "C:\\"},
           {"/", false, "/"},
           {"dir", false, "dir"},
           {"", false, ""},
           {fits + "/", true, fits},
           {fits.substr(2) + ":", true, fits.substr(2) + ":/"},
       }) {
    SCOPED_TRACE(row.path.size() > 40 ? std::to_string(row.path.size()) : row.path);
    char buffer[FN_DIRFORM_SIZE];
    const char *form = FNDirForm(row.path.c_str(), buffer);
    // This compares addresses, to tell which of the two places the result points to; the text
    // itself is compared in the next check.
    EXPECT_EQ(form, row.inBuffer ? buffer : row.path.c_str());
    EXPECT_EQ(form, row.expected);
  }
  // Forms that would not fit the buffer are refused.
  char buffer[FN_DIRFORM_SIZE];
  // Without its separator this form has FN_DIRFORM_SIZE characters, and so has the next one once
  // ":" and "/" are added: one too many for the zero, so the result is null.
  EXPECT_EQ(FNDirForm((fits + "x/").c_str(), buffer), nullptr);
  EXPECT_EQ(FNDirForm((fits.substr(1) + ":").c_str(), buffer), nullptr);
  // A path that needs no change is not copied, so the size of the buffer doesn't limit it.
  const std::string longName = fits + "xx";
  EXPECT_EQ(FNDirForm(longName.c_str(), buffer), longName.c_str());
}

// "NUL" is the device on Windows; on POSIX it would be a file in the working
// directory, so the device there is /dev/null.
TEST(NullDevice, IsNul) {
  EXPECT_STREQ(FNNullDevice(), qvtest::onWindows() ? "NUL" : "/dev/null");
}

// Awkward texts through every text function: under the sanitizers this
// catches reads and writes out of bounds.
TEST(AwkwardTexts, PassThroughEveryTextFunction) {
  const std::vector<std::string> texts = {
      "", "/", "\\", ":", "::", "C:", "C:\\", "//", "\\\\server\\share",
      ".", "..", "...", "a.", ".a", "a:b:c", "/.", "a/./b/../c",
      std::string(FN_PATH_SIZE - 1, '/'), std::string(FN_PATH_SIZE - 1, ':'),
      std::string(FN_PATH_SIZE - 1, '.'), std::string(FN_PATH_SIZE, 'x'),
      std::string(FN_DIRFORM_SIZE, '\\')};
  for (const std::string &text : texts) {
    SCOPED_TRACE(text.size() > 40 ? std::to_string(text.size()) : text);
    // An allocation of just the text and its zero, which resize adds, so that a step before or
    // beyond it can be detected; a large fixed array would hide it.
    std::vector<char> work(text.begin(), text.end());
    work.resize(text.size() + 1);
    char directory[FN_PATH_SIZE], stem[FN_PATH_SIZE], name[FN_PATH_SIZE],
        extension[FN_PATH_SIZE], dirForm[FN_DIRFORM_SIZE];
    // A refusal is accepted for the texts of about FN_PATH_SIZE characters, and even then the
    // directory and the name must come back empty.
    if (FNSplit(text.c_str(), "exe", directory, stem, name, extension) != 0) {
      EXPECT_GT(text.size(), 1000u) << "only the longest texts may be refused";
      EXPECT_STREQ(directory, "");
      EXPECT_STREQ(name, "");
    }
    // The results are not looked at here; the calls are made for the memory they touch.
    FNLastSeparator(text.c_str(), 1);
    FNIsAbsolute(text.c_str());
    FNDirForm(text.c_str(), dirForm);
    // Room for the text twice, one separator between the copies and the zero: 2 * size + 2.
    std::vector<char> joined(2 * text.size() + 2);
    FNJoin(joined.data(), text.c_str(), text.c_str());
    char composed[FN_PATH_SIZE];
    FNCompose(composed, text.c_str(), text.c_str(), text.c_str(), text.c_str());
    EXPECT_LT(strlen(composed), static_cast<size_t>(FN_PATH_SIZE));
    // Both work on the same buffer, so FNParent gets what the trimming has left.
    FNTrimSeparators(work.data());
    FNParent(work.data());
  }
}

// ---- The styled core, with the style given --------------------------------

// The operations that fall back on a style take it from their caller here,
// so every style is tested in this process on every host.  unasked marks a
// row whose inputs have a style of their own: its '?' would show in the
// result if the style were asked for.
char backslashes() { return '\\'; }
char slashes() { return '/'; }
char unasked() { return '?'; }

// Packs status, directory and name into one text, such as "0 C:.\|file", so that one comparison
// covers all three. The stem and the extension are left out as null.
std::string splitStyled(const char *path, FNStyleFn style) {
  char directory[FN_PATH_SIZE], name[FN_PATH_SIZE];
  int status = FNSplitWithStyle(path, nullptr, directory, nullptr, name, nullptr, style);
  return std::to_string(status) + " " + directory + "|" + name;
}

std::string joinStyled(const char *directory, const char *name, FNStyleFn style) {
  char out[64];
  return FNJoinWithStyle(out, directory, name, style);
}

// Stem and extension are fixed, as the directory is what the style is taken from.
std::string composeStyled(const char *directory, FNStyleFn style) {
  char out[FN_PATH_SIZE];
  return FNComposeWithStyle(out, directory, "report", "txt", nullptr, style);
}

// A null style function leads to a different default in each operation: the split writes C:.
// without a separator, the join uses a slash and the compose a backslash.
TEST(StyledCore, TakesTheGivenStyleOnlyWhenNoInputHasOne) {
  struct Row { std::string got, expected; };
  // The calls run while this array is being built; the loop below just compares texts. The long
  // rows have FN_PATH_SIZE - 3 + 1 characters: adding "./" makes FN_PATH_SIZE and is refused with
  // -1, while a lone "." makes FN_PATH_SIZE - 1 and fits. In a join the name loses everything up
  // to a leading colon even when that is longer than a drive letter: ab:cd becomes cd.
  const Row rows[] = {
      {splitStyled("C:file", backslashes), "0 C:.\\|file"},
      {splitStyled("C:file", slashes), "0 C:./|file"},
      {splitStyled("C:file", nullptr), "0 C:.|file"},
      {splitStyled("C:", backslashes), "0 C:.\\|"},
      {splitStyled("D:\\x\\C:y", slashes), "0 D:\\x|C:y"},
      {splitStyled((std::string(FN_PATH_SIZE - 3, 'x') + ":").c_str(), slashes), "-1 |"},
      {splitStyled((std::string(FN_PATH_SIZE - 3, 'x') + ":").c_str(), nullptr),
       "0 " + std::string(FN_PATH_SIZE - 3, 'x') + ":.|"},
      {splitStyled("C:\\d\\f.txt", unasked), "0 C:\\d|f.txt"},
      {splitStyled("a/b", unasked), "0 a|b"},
      {joinStyled("a", "b", backslashes), "a\\b"},
      {joinStyled("a", "b", slashes), "a/b"},
      {joinStyled("a", "b", nullptr), "a/b"},
      {joinStyled("C:", "x", backslashes), "C:\\x"},
      {joinStyled("", "x", backslashes), "\\x"},
      {joinStyled(nullptr, nullptr, slashes), "/"},
      {joinStyled("C:\\a", "b", unasked), "C:\\a\\b"},
      {joinStyled("a/", "b", unasked), "a/b"},
      {joinStyled("a", "D:\\x", unasked), "a\\\\x"},
      {joinStyled("a", "ab:cd", nullptr), "a/cd"},
      {joinStyled("d", "x/a:b", unasked), "d/x/a:b"}, // a ':' in a name stays
      {composeStyled("out", backslashes), "out\\report.txt"},
      {composeStyled("out", slashes), "out/report.txt"},
      {composeStyled("out", nullptr), "out\\report.txt"},
      {composeStyled("a/b", unasked), "a/b/report.txt"},
      {composeStyled("C:", unasked), "C:report.txt"},
      {composeStyled("C:\\out", unasked), "C:\\out\\report.txt"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(row.got, row.expected);
  }
}

// ---- Cases that depend on the home text's style ---------------------------

// The home text is computed once per process, so these run in a freshly
// started child whose "HOME" is set before the directory service starts.
using qvtest::childHome;
using qvtest::environmentWithChildHome;

struct HomeStyledRow {
  const char *what;
  // A function and not a finished text: the call has to wait until the child has its home text in
  // place.
  std::string (*result)();
  const char *expected[3]; // home C:\Users\x, /home/x, ""
};

// The position here is the index into each row's expected array, so both must keep the same order.
const char *const homes[3] = {"C:\\Users\\x", "/home/x", ""};

// The lambdas capture nothing, which is what lets them be stored as plain function pointers. The
// three expected results differ where the home text supplies the separator: backslash, slash, or
// none at all.
const HomeStyledRow homeStyledRows[] = {
    {"FNSplit directory of C:file",
     [] {
       char directory[FN_PATH_SIZE], name[FN_PATH_SIZE];
       FNSplit("C:file", nullptr, directory, nullptr, name, nullptr);
       return std::string(directory) + " " + name;
     },
     {"C:.\\ file", "C:./ file", "C:. file"}},
    {"FNSplit of C: alone",
     [] {
       // The stem starts dirty, so the empty brackets prove that it was set, and that a bare drive
       // gets no name from the default extension.
       char directory[FN_PATH_SIZE], stem[FN_PATH_SIZE] = "#";
       FNSplit("C:", "exe", directory, stem, nullptr, nullptr);
       return std::string(directory) + " [" + stem + "]";
     },
     {"C:.\\ []", "C:./ []", "C:. []"}},
    {"FNSplit of a bare drive whose .\\ would not fit",
     [] {
       char directory[FN_PATH_SIZE];
       // FN_PATH_SIZE - 2 characters in all. A home text with a separator adds two more and leaves
       // no room for the zero; the empty one adds just the dot, and that fits.
       std::string path = std::string(FN_PATH_SIZE - 3, 'x') + ":";
       int status =
           FNSplit(path.c_str(), nullptr, directory, nullptr, nullptr, nullptr);
       return std::to_string(status) + (directory[0] ? " set" : " empty");
     },
     {"-1 empty", "-1 empty", "0 set"}},
    {"FNJoin of a and b",
     [] { char out[16]; return std::string(FNJoin(out, "a", "b")); },
     {"a\\b", "a/b", "a/b"}},
    {"FNJoin of C: and x",
     [] { char out[16]; return std::string(FNJoin(out, "C:", "x")); },
     {"C:\\x", "C:/x", "C:/x"}},
    {"FNJoin of the empty directory and x",
     [] { char out[16]; return std::string(FNJoin(out, "", "x")); },
     {"\\x", "/x", "/x"}},
    {"FNCompose of out, report, txt",
     [] {
       char out[FN_PATH_SIZE];
       return std::string(FNCompose(out, "out", "report", "txt", nullptr));
     },
     // With no style at all, the system's own separator.
     {"out\\report.txt", "out/report.txt",
      PLNativeSeparator == '/' ? "out/report.txt" : "out\\report.txt"}},
    {"DRHome", [] { return std::string(DRHome(nullptr)); },
     {"C:\\Users\\x", "/home/x", ""}},
};

TEST(HomeStyle, DecidesWhenNoInputHasAStyle) {
  qvtest::FreshChildren fresh; // a fresh process each
  for (int home = 0; home < 3; home++) {
    // The block runs in the child process, so the changed childHome and the replaced
    // PL.environment don't reach this process or the next home text.
    EXPECT_EXIT(
        {
          childHome = homes[home];
          PL.environment = environmentWithChildHome;
          std::string mismatches;
          for (const HomeStyledRow &row : homeStyledRows) {
            // Mismatches are gathered instead of stopping at the first, so one run reports all the
            // rows that differ for this home text; the parent sees them as the child's error
            // output and exit status.
            std::string got = row.result();
            if (got != row.expected[home])
              mismatches += std::string(row.what) + ": got \"" + got +
                            "\", want \"" + row.expected[home] + "\"\n";
          }
          fputs(mismatches.c_str(), stderr);
          exit(mismatches.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "home text \"" << homes[home] << "\"";
  }
}

// Exits 0 when calls whose inputs have a style of their own leave the
// directory service unstarted, even with no heap to start it.
void exitWhetherStyledCallsStartTheService() {
  // With an allocator that fails every time, the calls below must do their work without any heap
  // from the platform table.
  PL.allocate = [](size_t) -> void * { return nullptr; };
  char out[FN_PATH_SIZE];
  char stem[FN_PATH_SIZE];
  FNJoin(out, "a/", "b");
  FNCompose(out, "a\\b", "c", nullptr, nullptr);
  // C:file has no separator to take a style from, but the directory, the one output that would
  // need a style, is left out, so there is nothing to ask for.
  FNSplit("C:file", nullptr, nullptr, stem, nullptr, nullptr);
  FNSplit("a/b", nullptr, out, stem, nullptr, nullptr);
  // A CurrentDirBuffer that is still null is the sign that the service has not been started.
  exit(CurrentDirBuffer == nullptr ? 0 : 1);
}

TEST(HomeStyle, IsNotAskedForWhenAnInputHasAStyle) {
  qvtest::FreshChildren fresh;
  EXPECT_EXIT(exitWhetherStyledCallsStartTheService(),
              ::testing::ExitedWithCode(0), "");
}

// ---- No home directory variables at all --------------------------------------

// A service or "env -i" has neither "HOME" nor "HOMEDRIVE": unstyled joins
// then take the system's own separator, so that a program that opens the
// joined name opens a file in the directory, not one named "out\report.txt".
// Exits 0 when that holds.
void exitWhetherUnstyledTextsTakeTheSystemsSeparator() {
  // Both variables must be gone before the first join, because that call settles the home text for
  // the rest of the process.
  qvtest::unsetEnv("HOME");
  qvtest::unsetEnv("HOMEDRIVE");
  const char native = qvtest::onWindows() ? '\\' : '/';
  std::string mismatches;
  char out[FN_PATH_SIZE];
  // Copied into a string at once, since the same buffer takes the full path a few lines later.
  std::string joined = FNJoin(out, "out", "report.txt");
  if (joined != std::string("out") + native + "report.txt")
    mismatches += "join gave " + joined + "\n";
  std::string full = DRFullPath(out, "x");
  // Searches the whole full path for the other separator, so a mixture in the directory part is
  // noticed too, not just the separator before "x".
  if (full.find(native == '/' ? '\\' : '/') != std::string::npos)
    mismatches += "full path gave " + full + "\n";
  fputs(mismatches.c_str(), stderr);
  exit(mismatches.empty() ? 0 : 1);
}

TEST(NoHomeVariables, UnstyledTextsTakeTheSystemsSeparator) {
  qvtest::FreshChildren fresh; // the home directory text is computed once per process
  EXPECT_EXIT(exitWhetherUnstyledTextsTakeTheSystemsSeparator(), ::testing::ExitedWithCode(0),
              "");
}

// ---- Drive-relative paths on Windows -----------------------------------------

// In a Windows session "HOME" is unset and the home text is composed from
// "HOMEDRIVE" and "HOMEPATH".  FNSplit gives C:file and C: the directory
// C:.\ in its style, and the runtime takes C:.\file to the same place as
// C:file: the drive's current directory.  Exits 0 when all of that holds.
void exitWhetherDriveRelativeSplitsHold(const std::string &directory) {
  // The variables have to be in place before the first directory call; with "HOME" still set, the
  // drive and path variables would not be what is tested.
  qvtest::unsetEnv("HOME");
  qvtest::setEnv("HOMEDRIVE", "C:");
  qvtest::setEnv("HOMEPATH", "\\Users\\x");
  std::string mismatches;
  // Collects differences as text, because the parent judges this child by its exit status and does
  // not see checks that fail inside it.
  auto expect = [&](const std::string &what, const std::string &got,
                    const std::string &want) {
    if (got != want)
      mismatches += what + ": got \"" + got + "\", want \"" + want + "\"\n";
  };
  expect("DRHome", DRHome(nullptr), "C:\\Users\\x");
  // All that follows rests on this change: it makes the given directory the current one of its
  // drive, the place that a name like C:file is relative to.
  expect("DRChange", std::to_string(DRChange(directory.c_str())), "0");

  const std::string drive = directory.substr(0, 2); // the working drive
  char dir[FN_PATH_SIZE], stem[FN_PATH_SIZE], name[FN_PATH_SIZE], ext[FN_PATH_SIZE];
  FNSplit((drive + "file").c_str(), nullptr, dir, stem, name, ext);
  expect("split of " + drive + "file",
         std::string(dir) + "|" + stem + "|" + name + "|" + ext, drive + ".\\|file|file|");
  char full[FN_PATH_SIZE], again[FN_PATH_SIZE];
  // The directory arrives with forward slashes, whereas the full paths are expected with
  // backslashes; without this conversion equal places would compare as different texts.
  std::string here = directory;
  FNSetSeparators(here.data(), '\\');
  expect("full path of " + drive + "file", DRFullPath(full, (drive + "file").c_str()),
         here + "\\file");
  expect("full path of the split", DRFullPath(again, (std::string(dir) + name).c_str()),
         here + "\\file");

  // A drive alone has an empty name, so the default extension "exe" must not turn up in any
  // output.
  FNSplit(drive.c_str(), "exe", dir, stem, name, ext);
  expect("split of " + drive, std::string(dir) + "|" + stem + "|" + name + "|" + ext,
         drive + ".\\|||");
  // C:.\x and C:x are spelled differently but must count as the same path, which is reported as 1.
  expect("same place", std::to_string(DRSamePath((std::string(dir) + "x").c_str(),
                                                 (drive + "x").c_str())),
         "1");
  fputs(mismatches.c_str(), stderr);
  exit(mismatches.empty() ? 0 : 1);
}

TEST(DriveRelative, SplitOfADriveNamesItsCurrentDirectory) {
  if (!qvtest::onWindows())
    GTEST_SKIP() << "a drive's current directory (C:file) exists only on Windows";
  qvtest::FreshChildren fresh; // the home text is computed once per process
  // The canonical form has links resolved, so that it can be compared as text with the full paths
  // the child gets; generic_string writes it with forward slashes.
  const std::string directory =
      std::filesystem::canonical(std::filesystem::temp_directory_path()).generic_string();
  // The child takes the first two characters as the drive, so a temporary directory without a
  // drive letter, on a share for instance, must stop the test here.
  ASSERT_EQ(directory.substr(1, 1), ":") << directory;
  EXPECT_EXIT(exitWhetherDriveRelativeSplitsHold(directory), ::testing::ExitedWithCode(0), "");
}

} // namespace
