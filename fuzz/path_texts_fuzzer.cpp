// path_texts_fuzzer.cpp - the path-text functions on any texts, each
// checked against a small model of what it must give and against the
// properties that hold for every text: FNParent never lengthens a text and
// going up always ends, a joined path is in one separator style, a stem
// never holds a separator, a path split into its directory and name and put
// back together names the same file, nothing is written past a buffer of
// exactly the size a function's contract names.
//
// Input: lines.  "HOME=", "HOMEDRIVE=" and "HOMEPATH=" lines set those
// variables (the home text gives the style when no input has one); every
// other line is a text.  Each text goes through the one-text functions;
// each pair of neighbours through FNJoin, FNSplit with a default extension
// and FNConcat; each run of four through FNCompose, where a text "-"
// stands for a null pointer.
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "quorvel/paths.h"

namespace {

using qvfuzz::shown;
using qvfuzz::styleOf;
using qvfuzz::trimmed;
using qvfuzz::withStyle;

constexpr size_t maxTexts = 24;

// A heap buffer of exactly size bytes holding text (cut to fit), so that
// AddressSanitizer sees a write past the size a contract names.
struct Buffer {
  std::unique_ptr<char[]> bytes;
  Buffer(const std::string &text, size_t size) : bytes(new char[size]) {
    size_t n = text.size() < size ? text.size() : size - 1;
    memcpy(bytes.get(), text.data(), n);
    bytes[n] = '\0';
  }
  char *get() { return bytes.get(); }
};

// Position of the last separator (':' too when countColon), or npos.
size_t lastSeparator(const std::string &text, bool countColon) {
  for (size_t i = text.size(); i > 0; i--)
    if (FNIsSeparator(text[i - 1]) || (countColon && text[i - 1] == ':'))
      return i - 1;
  return std::string::npos;
}

// ---- One text ---------------------------------------------------------

void checkStyles(const std::string &text) {
  FUZZ_CHECK(FNSeparatorOf(text.c_str()) == styleOf(text), shown(text));
  for (char style : {'/', '\\', '\0'}) {
    Buffer buffer(text, text.size() + 1);
    FUZZ_CHECK(FNSetSeparators(buffer.get(), style) == buffer.get(), shown(text));
    FUZZ_CHECK(buffer.get() == withStyle(text, style),
               shown(text) + " style " + std::to_string(style) + " => " +
                   shown(buffer.get()));
  }
  Buffer slashes(text, text.size() + 1), backslashes(text, text.size() + 1),
      forward(text, text.size() + 1);
  FNToSlashes(slashes.get());
  FNToBackslashes(backslashes.get());
  FNForwardSlashes(forward.get());
  FUZZ_CHECK(slashes.get() == withStyle(text, '/'), shown(text));
  FUZZ_CHECK(backslashes.get() == withStyle(text, '\\'), shown(text));
  FUZZ_CHECK(forward.get() == withStyle(text, '/'), shown(text));
  Buffer native(std::string(text.size(), 'x'), text.size() + 1);
  FUZZ_CHECK(FNNativeCopy(text.c_str(), native.get()) == 1, shown(text));
  FUZZ_CHECK(native.get() == withStyle(text, PLNativeSeparator) ||
                 (styleOf(text) == 0 && native.get() == text),
             shown(text));
}

void checkLastSeparator(const std::string &text) {
  for (int countColon : {0, 1}) {
    const char *found = FNLastSeparator(text.c_str(), countColon);
    size_t expected = lastSeparator(text, countColon != 0);
    if (expected == std::string::npos)
      FUZZ_CHECK(found == nullptr, shown(text));
    else
      FUZZ_CHECK(found == text.c_str() + expected,
                 shown(text) + " colon " + std::to_string(countColon));
  }
}

void checkTrim(const std::string &text) {
  Buffer buffer(text, text.size() + 1);
  FUZZ_CHECK(FNTrimSeparators(buffer.get()) == buffer.get(), shown(text));
  std::string result = buffer.get();
  FUZZ_CHECK(result == trimmed(text), shown(text) + " => " + shown(result));
  // Only separators go, and a second trim changes nothing.
  FUZZ_CHECK(text.compare(0, result.size(), result) == 0, shown(text));
  for (size_t i = result.size(); i < text.size(); i++)
    FUZZ_CHECK(FNIsSeparator(text[i]), shown(text));
  FNTrimSeparators(buffer.get());
  FUZZ_CHECK(result == buffer.get(), shown(text));

  Buffer copy(std::string(text.size(), 'x'), text.size() + 1);
  FUZZ_CHECK(FNCopy(text.c_str(), copy.get()) == 0 && copy.get() == text, shown(text));
  FUZZ_CHECK(FNCopyTrimmed(text.c_str(), copy.get()) == 0 && copy.get() == result,
             shown(text));
  FUZZ_CHECK(FNCopy(nullptr, copy.get()) == -1 && copy.get() == result, shown(text));
  FUZZ_CHECK(FNEqual(text.c_str(), result.c_str()) == (text == result), shown(text));
}

// FNParent as it must behave: null or the path, cut by one component.
bool modelParent(std::string *text) {
  size_t separator = lastSeparator(*text, false);
  if (separator == std::string::npos)
    return false;
  if (text->size() == 1)
    return true;
  if (separator == text->size() - 1) {
    if (separator > 0 && (*text)[separator - 1] == ':')
      return true;
    *text = trimmed(*text); // however many, they end the folder itself
    separator = lastSeparator(*text, false);
    if (separator == std::string::npos)
      return false;
    if (separator + 1 == text->size())
      return true; // a root is left
  }
  text->resize(separator);
  return true;
}

void checkParent(const std::string &text) {
  Buffer buffer(text, text.size() + 1);
  std::string model = text;
  bool expected = modelParent(&model);
  char *result = FNParent(buffer.get());
  std::string cut = buffer.get();
  FUZZ_CHECK(result == (expected ? buffer.get() : nullptr),
             shown(text) + " => " + shown(result));
  FUZZ_CHECK(cut == model, shown(text) + " => " + shown(cut) + ", not " + shown(model));
  FUZZ_CHECK(cut.size() <= text.size() && text.compare(0, cut.size(), cut) == 0,
             shown(text) + " => " + shown(cut));
  // Going up ends: at a root, or at null, within one step per character.
  std::string previous = cut;
  for (size_t steps = 0; result != nullptr; steps++) {
    FUZZ_CHECK(steps <= text.size(), shown(text));
    result = FNParent(buffer.get());
    if (buffer.get() == previous)
      break;
    FUZZ_CHECK(strlen(buffer.get()) < previous.size(), shown(text));
    previous = buffer.get();
  }
}

// Rooted: a separator first, or after a drive, which ends at a ':' that no
// separator comes before.
void checkAbsolute(const std::string &text) {
  size_t colon = text.find(':');
  bool drive = colon != std::string::npos && text.find_first_of("/\\") > colon;
  char at = drive ? text.c_str()[colon + 1] : text.c_str()[0];
  FUZZ_CHECK(FNIsAbsolute(text.c_str()) == (FNIsSeparator(at) ? 1 : 0), shown(text));
}

void checkDirForm(const std::string &text) {
  std::unique_ptr<char[]> buffer(new char[FN_DIRFORM_SIZE]);
  const char *form = FNDirForm(text.c_str(), buffer.get());
  size_t length = text.size();
  char last = length > 0 ? text.back() : 0;
  if (length > 0 && last == ':') {
    if (length + 2 > FN_DIRFORM_SIZE) {
      FUZZ_CHECK(form == nullptr, shown(text));
    } else {
      FUZZ_CHECK(form == buffer.get() && form == text + "/", shown(text));
    }
  } else if (length > 1 && FNIsSeparator(last) && text[length - 2] != ':') {
    if (length > FN_DIRFORM_SIZE) {
      FUZZ_CHECK(form == nullptr, shown(text));
    } else {
      FUZZ_CHECK(form == buffer.get() && form == text.substr(0, length - 1), shown(text));
    }
  } else {
    FUZZ_CHECK(form == text.c_str(), shown(text));
  }
}

// ---- FNSplit ----------------------------------------------------------

struct Parts {
  std::string directory, stem, name, extension;
  bool fits = true;
};

// What FNSplit must give; homeStyle is the home text's style.
Parts modelSplit(const std::string &path, const char *defaultExt, char homeStyle) {
  Parts parts;
  if (path.size() >= FN_PATH_SIZE)
    return Parts{"", "", "", "", false};
  // The name follows the last separator, or in a path with none, the last
  // ':' (C:name); a ':' after a separator is a byte of the name.
  size_t separator = lastSeparator(path, false);
  if (separator == std::string::npos)
    separator = path.rfind(':');
  if (separator != std::string::npos) {
    parts.directory = trimmed(path.substr(0, separator + 1));
    if (path[separator] == ':') {
      parts.directory += '.';
      if (homeStyle != 0)
        parts.directory += homeStyle;
    }
    if (parts.directory.size() >= FN_PATH_SIZE)
      return Parts{"", "", "", "", false};
    if (separator == path.size() - 1)
      return parts;
  }
  parts.name = separator != std::string::npos ? path.substr(separator + 1) : path;
  size_t dot = parts.name.rfind('.');
  if (dot == std::string::npos) {
    parts.stem = parts.name;
    if (defaultExt != nullptr) {
      parts.name += std::string(".") + defaultExt;
      parts.extension = defaultExt;
      if (parts.name.size() >= FN_PATH_SIZE)
        return Parts{"", "", "", "", false};
    }
    return parts;
  }
  parts.extension = parts.name.substr(dot + 1);
  bool onlyDots = parts.name.find_first_not_of('.') == std::string::npos;
  parts.stem = dot + 1 == parts.name.size() && onlyDots ? parts.name
                                                        : parts.name.substr(0, dot);
  return parts;
}

// What a path names, as text: its drive (what comes before the last ':'
// that no separator precedes), whether it is rooted, and its names, with
// empty ones and "." dropped (a//b and a/./b are a/b; C:file is C:.\file).
struct Named {
  std::string drive;
  bool rooted = false;
  std::vector<std::string> names;
  bool operator==(const Named &other) const {
    return drive == other.drive && rooted == other.rooted && names == other.names;
  }
};

Named namedBy(const std::string &path) {
  Named named;
  size_t firstSeparator = path.find_first_of("/\\");
  size_t colon = path.rfind(':', firstSeparator == std::string::npos ? std::string::npos
                                                                     : firstSeparator);
  std::string rest = path;
  if (colon != std::string::npos && colon < firstSeparator) {
    named.drive = path.substr(0, colon + 1);
    rest = path.substr(colon + 1);
  }
  named.rooted = !rest.empty() && FNIsSeparator(rest[0]);
  std::string name;
  for (size_t i = 0; i <= rest.size(); i++) {
    if (i == rest.size() || FNIsSeparator(rest[i])) {
      if (!name.empty() && name != ".")
        named.names.push_back(name);
      name.clear();
    } else {
      name += rest[i];
    }
  }
  return named;
}

// The oracle of FNSplit: its directory and name, put back together by
// FNCompose, name the file the path names.
void checkSplitNamesTheSameFile(const std::string &path) {
  std::unique_ptr<char[]> directory(new char[FN_PATH_SIZE]), name(new char[FN_PATH_SIZE]),
      joined(new char[FN_PATH_SIZE]);
  if (FNSplit(path.c_str(), nullptr, directory.get(), nullptr, name.get(), nullptr) != 0 ||
      name[0] == '\0' || strlen(directory.get()) + strlen(name.get()) + 1 >= FN_PATH_SIZE)
    return;
  FNCompose(joined.get(), directory.get(), name.get(), nullptr, nullptr);
  FUZZ_CHECK(namedBy(joined.get()) == namedBy(path),
             shown(path) + " => " + shown(directory.get()) + " and " + shown(name.get()) +
                 ", together " + shown(joined.get()));
}

void checkSplit(const std::string &path, const char *defaultExt, char homeStyle) {
  std::string trace = shown(path) + " default " + shown(defaultExt);
  Parts model = modelSplit(path, defaultExt, homeStyle);
  std::unique_ptr<char[]> directory(new char[FN_PATH_SIZE]), stem(new char[FN_PATH_SIZE]),
      name(new char[FN_PATH_SIZE]), extension(new char[FN_PATH_SIZE]);
  int result = FNSplit(path.c_str(), defaultExt, directory.get(), stem.get(), name.get(),
                       extension.get());
  FUZZ_CHECK(result == (model.fits ? 0 : -1), trace);
  FUZZ_CHECK(directory.get() == model.directory,
             trace + " directory " + shown(directory.get()) + ", not " + shown(model.directory));
  FUZZ_CHECK(stem.get() == model.stem, trace + " stem " + shown(stem.get()));
  FUZZ_CHECK(name.get() == model.name, trace + " name " + shown(name.get()));
  FUZZ_CHECK(extension.get() == model.extension, trace + " extension " + shown(extension.get()));
  if (!model.fits)
    return;
  // The stem is a piece of the path's last component: never a separator
  // in it, nor a ':' but after a separator (a byte of a name, no drive).
  FUZZ_CHECK(model.stem.find_first_of("/\\") == std::string::npos, trace);
  FUZZ_CHECK(model.stem.find(':') == std::string::npos ||
                 path.find_first_of("/\\") != std::string::npos,
             trace);
  // Each part alone, and the name written over the path itself.
  std::unique_ptr<char[]> alone(new char[FN_PATH_SIZE]);
  FNSplit(path.c_str(), defaultExt, nullptr, alone.get(), nullptr, nullptr);
  FUZZ_CHECK(alone.get() == model.stem, trace);
  FNSplit(path.c_str(), defaultExt, nullptr, nullptr, nullptr, alone.get());
  FUZZ_CHECK(alone.get() == model.extension, trace);
  Buffer inPlace(path, FN_PATH_SIZE);
  FNSplit(inPlace.get(), defaultExt, nullptr, nullptr, inPlace.get(), nullptr);
  FUZZ_CHECK(inPlace.get() == model.name, trace);
}

// ---- Two and four texts ------------------------------------------------

void checkJoin(const std::string &directory, const std::string &name, char homeStyle) {
  std::string trace = shown(directory) + " + " + shown(name);
  std::string model = qvfuzz::modelJoin(directory, name, homeStyle);

  // The contract: out holds strlen(directory) + strlen(name) + 2 bytes.
  Buffer out("", directory.size() + name.size() + 2);
  FUZZ_CHECK(FNJoin(out.get(), directory.c_str(), name.c_str()) == out.get(), trace);
  std::string joined = out.get();
  FUZZ_CHECK(joined == model, trace + " => " + shown(joined) + ", not " + shown(model));
  FUZZ_CHECK(!qvfuzz::mixesStyles(joined), trace + " => " + shown(joined));

  Buffer inPlace(directory, directory.size() + name.size() + 2);
  FNJoin(inPlace.get(), inPlace.get(), name.c_str());
  FUZZ_CHECK(inPlace.get() == joined, trace + " in place => " + shown(inPlace.get()));
  if (name.empty()) {
    Buffer nullName("", directory.size() + 2);
    FNJoin(nullName.get(), directory.c_str(), nullptr);
    FUZZ_CHECK(nullName.get() == joined, trace);
  }
}

void checkConcat(const std::string &a, const std::string &b) {
  Buffer out("", a.size() + b.size() + 1);
  FUZZ_CHECK(FNConcat(out.get(), a.c_str(), b.c_str(), static_cast<char *>(nullptr)) ==
                     out.get() &&
                 out.get() == a + b,
             shown(a) + " " + shown(b));
  Buffer append("", a.size() + 1);
  FUZZ_CHECK(FNAppend(append.get(), a.c_str()) == append.get() + a.size() &&
                 append.get() == a,
             shown(a));
}

const char *orNull(const std::string &text) { return text == "-" ? nullptr : text.c_str(); }

void checkCompose(const std::string &directory, const std::string &stem,
                  const std::string &extension, const std::string &tail, char homeStyle) {
  const char *d = orNull(directory), *s = orNull(stem), *e = orNull(extension),
             *t = orNull(tail);
  std::string work;
  if (d != nullptr && *d != '\0') {
    work = directory;
    char last = directory.back();
    if (!FNIsSeparator(last) && last != ':') {
      work += '\\';
      char style = styleOf(directory);
      style = style != 0 ? style : homeStyle != 0 ? homeStyle : PLNativeSeparator;
      work = withStyle(work, style);
    }
  }
  if (s != nullptr)
    work += stem;
  if (e != nullptr && *e != '\0')
    work += "." + extension;
  if (t != nullptr)
    work += tail;
  // Each step must fit the 1024-byte work area; the whole never does more.
  std::string model = work.size() < FN_PATH_SIZE ? work : "";
  std::unique_ptr<char[]> out(new char[FN_PATH_SIZE]);
  FUZZ_CHECK(FNCompose(out.get(), d, s, e, t) == out.get(), shown(directory));
  FUZZ_CHECK(out.get() == model, shown(directory) + " " + shown(stem) + " " +
                                     shown(extension) + " " + shown(tail) + " => " +
                                     shown(out.get()) + ", not " + shown(model));
}

} // namespace

// Once, before the first input (libFuzzer's, or the replay's, start-up).
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  qvfuzz::installHeap();
  qvfuzz::installFakeEnvironment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<std::string> texts;
  auto &environment = qvfuzz::fakeVariables();
  environment.clear();
  for (const std::string &line : qvfuzz::splitLines(data, size)) {
    std::string text = qvfuzz::cText(line);
    bool variable = false;
    for (const char *name : {"HOME", "HOMEDRIVE", "HOMEPATH"}) {
      std::string prefix = std::string(name) + "=";
      if (text.compare(0, prefix.size(), prefix) == 0) {
        environment[name] = text.substr(prefix.size());
        variable = true;
      }
    }
    if (!variable && texts.size() < maxTexts)
      texts.push_back(text);
  }
  qvtest::startDirectoriesAfresh();
  char homeStyle = FNSeparatorOf(DRHome(nullptr));

  for (size_t i = 0; i < texts.size(); i++) {
    const std::string &text = texts[i];
    checkStyles(text);
    checkLastSeparator(text);
    checkTrim(text);
    checkParent(text);
    checkAbsolute(text);
    checkDirForm(text);
    checkSplitNamesTheSameFile(text); // the oracle first: it names the fault
    checkSplit(text, nullptr, homeStyle);
    if (i + 1 < texts.size()) {
      checkSplit(text, texts[i + 1].c_str(), homeStyle);
      checkJoin(text, texts[i + 1], homeStyle);
      checkConcat(text, texts[i + 1]);
    }
    if (i + 3 < texts.size())
      checkCompose(text, texts[i + 1], texts[i + 2], texts[i + 3], homeStyle);
  }
  if (texts.size() == 1)
    checkJoin(texts[0], "", homeStyle);
  return 0;
}
