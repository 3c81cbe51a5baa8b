// tree_language.cpp - the lines of a fake system read and laid out.
#include "support/tree_language.h"

#include <ctype.h>
#include <errno.h>

#include <map>
#include <sstream>
#include <utility>

#include "platform/platform.h"
#include "support/fake_system.h"
#include "support/text.h"

namespace qvtest {

namespace {

// Lines beyond these two limits are not applied; they come back in TreeStart::unread.
constexpr size_t mostArguments = 16;
constexpr size_t mostOwnerlessVolumes = 4;

// "word rest" => word and rest (rest empty when there is no blank).
void splitWord(const std::string &line, std::string *word, std::string *rest) {
  // Only the first blank splits, so the rest keeps its own blanks: "f /a b" gives "f" and "/a b".
  size_t blank = line.find(' ');
  *word = line.substr(0, blank);
  *rest = blank == std::string::npos ? "" : line.substr(blank + 1);
}

// The entry at an absolute path, the root included; null when there is none.
FakeEntry *entryAt(FakeSystem &system, const std::string &path) {
  // The root is held apart from the entries map, so a lookup there would not find it.
  if (path == "/")
    return &system.root;
  auto found = system.entries.find(path);
  return found == system.entries.end() ? nullptr : &found->second;
}

bool isVariable(const std::string &line) {
  size_t equals = line.find('=');
  // The '=' must come before the first blank: "A=1 2" is a variable, "f /x=1" is not, nor is "=x".
  // With no blank, find gives npos, which is larger than any position.
  return equals != std::string::npos && equals > 0 && equals < line.find(' ');
}

void setVariable(FakeSystem &system, const std::string &line) {
  size_t equals = line.find('=');
  std::string name = line.substr(0, equals), value = line.substr(equals + 1);
  // A "PATH" is written with '|' between entries so that the same lines serve hosts with different
  // separators. Other variables keep their '|'.
  if (name == "PATH")
    for (char &c : value)
      if (c == '|')
        c = PLPathListSeparator;
  system.environment[name] = value;
}

// An "ownerless" or "volume" line, once the working directory is known;
// false when it is in neither form.
bool mountVolume(FakeSystem &system, const std::string &word, const std::string &rest) {
  if (rest.empty())
    return false;
  std::string path, more;
  splitWord(rest, &path, &more);
  std::string top = fakeAbsolute(path);
  if (word == "ownerless") {
    if (system.ownerlessVolumes.size() >= mostOwnerlessVolumes)
      return false;
    // The push comes before the index is taken, so the first volume is number 0. "ownerless /mnt
    // 12" also records a volume with serial 12 named \\?\Volume{0}\; without the number only the
    // ownerless list grows.
    system.ownerlessVolumes.push_back(top);
    size_t index = system.ownerlessVolumes.size() - 1;
    if (!more.empty())
      system.volumes[top] = {static_cast<unsigned long long>(readNumber(more, 0, 1000, 0)),
                             "\\\\?\\Volume{" + std::to_string(index) + "}\\", false};
    return true;
  }
  std::istringstream words(more);
  std::string name, remote;
  FakeSystem::Volume volume{};
  // Serial and name are both required; "-" stands for an empty name. "volume /mnt 7 - remote"
  // gives serial 7, no name and remote set, and any other third word, or none, leaves it local.
  if (!(words >> volume.serial >> name))
    return false;
  words >> remote;
  volume.name = name == "-" ? "" : name;
  volume.remote = remote == "remote";
  system.volumes[top] = volume;
  return true;
}

// A line about an entry (own, w, t, sticky, dacl, untold, writer), once the
// entries are made; false when it names none.
bool describeEntry(FakeSystem &system, const std::string &word, const std::string &rest) {
  std::string path, more;
  splitWord(rest, &path, &more);
  std::string full = fakeAbsolute(path);
  // This form needs no entry at the path, so it is handled before the lookup that can fail.
  if (word == "untold") {
    system.untoldIdentities.push_back(full);
    return true;
  }
  FakeEntry *entry = entryAt(system, full);
  if (entry == nullptr)
    return false;
  // Writers add up over several lines, while a later "own" or "dacl" replaces the earlier one. The
  // mode bits are or-ed in, so the mode the entry was made with stays.
  if (word == "writer")
    system.otherWriters[full].push_back(more);
  else if (word == "own")
    entry->owner = more;
  else if (word == "dacl")
    entry->descriptor = more;
  else if (word == "w")
    entry->mode |= fakeOthersWrite;
  else
    entry->mode |= fakeSticky;
  return true;
}

} // namespace

// Settings take effect as their line is read, while entries, volumes and descriptions are queued
// and applied after the loop. A path may therefore be written before the "cwd" line it depends on,
// and "own /a bob" before "d /a".
TreeStart layOutTree(const std::vector<std::string> &lines) {
  FakeSystem &system = fakeSystem();
  TreeStart start;
  std::vector<std::pair<std::string, FakeEntry>> made;
  std::vector<std::pair<std::string, std::string>> mounts, described; // word, rest
  const std::map<std::string, int> reasons = {{"EIO", EIO}, {"EOVERFLOW", EOVERFLOW},
                                              {"ELOOP", ELOOP}};
  for (const std::string &line : lines) {
    if (isVariable(line)) {
      setVariable(system, line);
      continue;
    }
    std::string word, rest;
    splitWord(line, &word, &rest);
    // A branch clears this to refuse its line, which then lands in unread exactly as written.
    bool read = true;
    if (word == "x" || word == "f" || word == "d") {
      FakeEntry entry;
      entry.mode = word == "x" ? fakeExecutableMode : word == "f" ? fakePlainMode
                                                                  : fakeDirectoryMode;
      made.push_back({rest, entry});
    } else if (word == "l") {
      FakeEntry link;
      link.link = true;
      std::string path;
      splitWord(rest, &path, &link.target);
      // The path ends at the first blank and the target is all that follows, so a target may hold
      // blanks. A link without one is refused.
      read = !link.target.empty();
      if (read)
        made.push_back({path, link});
    } else if (word == "own" || word == "w" || word == "t" || word == "sticky" ||
               word == "dacl" || word == "untold" || word == "writer") {
      described.push_back({word, rest});
    } else if (word == "ownerless" || word == "volume") {
      mounts.push_back({word, rest});
    } else if (word == "unanswered") {
      std::string path, reason;
      splitWord(rest, &path, &reason);
      auto found = reasons.find(reason);
      read = found != reasons.end();
      // The key is the path as written with '/' separators; unlike the paths of entries it does
      // not go through fakeAbsolute.
      if (read)
        system.unanswered[slashed(path)] = found->second;
    } else if (word == "drive") {
      std::string letter, folder;
      splitWord(rest, &letter, &folder);
      // "drive c: /mnt/c" is stored under "C:". The folder must start with '/'.
      read = letter.size() == 2 && letter[1] == ':' && !folder.empty() && folder[0] == '/';
      if (read)
        system.drives[std::string(1, static_cast<char>(toupper(letter[0]))) + ":"] = folder;
    } else if (word == "mainvolume") {
      // A line without a number gives 7, and 5000 is clamped to 1000.
      system.mainVolume = readNumber(rest, 0, 1000, 7);
    } else if (word == "cwd") {
      system.cwd = fakeReportedDirectory(rest);
    } else if (word == "nocwd") {
      system.cwdReadable = false;
    } else if (word == "self") {
      system.hasRecord = true;
      system.record = rest;
    } else if (word == "user") {
      system.effectiveUser = rest;
    } else if (word == "name") {
      // The split is at the last blank, so the first part may hold blanks: "name a b c" maps "a b"
      // to "c". Both parts must be non-empty.
      size_t split = rest.rfind(' ');
      read = split != std::string::npos && split > 0 && split + 1 < rest.size();
      if (read)
        system.ownerNames[rest.substr(0, split)] = rest.substr(split + 1);
    } else if (word == "outsider") {
      system.outsiders.push_back(rest);
    } else if (word == "privileged") {
      system.privileged = true;
    } else if (word == "argv0") {
      // The flag tells an empty argv[0] from none at all, since argv0 is an empty text in both
      // cases.
      start.hasArgv0 = true;
      start.argv0 = rest;
    } else if (word == "arg") {
      read = start.args.size() < mostArguments;
      if (read)
        start.args.push_back(rest);
    } else if (word == "fail") {
      start.plan.failAt = readNumber(rest, 0, 1000, 0);
    } else if (word == "failfrom") {
      start.plan.failFrom = readNumber(rest, 0, 1000, 0);
    } else {
      read = false;
    }
    if (!read)
      start.unread.push_back(line);
  }
  // Entries come first because describeEntry looks them up and refuses a path that has none.
  for (const auto &[path, entry] : made)
    addFakeEntry(fakeAbsolute(path), entry);
  // A refused line is rebuilt from its two parts, so a lone "volume" is reported with a blank
  // after it. These reports follow those of the loop, so unread need not be in the order of the
  // input.
  for (const auto &[word, rest] : mounts)
    if (!mountVolume(system, word, rest))
      start.unread.push_back(word + " " + rest);
  for (const auto &[word, rest] : described)
    if (!describeEntry(system, word, rest))
      start.unread.push_back(word + " " + rest);
  // This is called once all entries, volumes and descriptions are in place; anything added to the
  // layout belongs above it.
  settleFakeSystem();
  return start;
}

}  // namespace qvtest
