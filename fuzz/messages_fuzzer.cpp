// messages_fuzzer.cpp - message routing, capture and program identity
// driven by a sequence of operations and checked, after each one, against
// a model: what each sink call received, what reached the console streams
// and the message box (with which caption and icon), the capture record's
// depth, text, overflow flag and write position, BoxRequests being zero or
// not, and RouteDepth back at 0.  Then the oracle of capture: the same
// routes run again with every begin, end and flush left out must deliver
// the same messages in the same order, what sinks route from inside
// themselves included (where no capture overflows and nothing goes past
// one, which would change the order by design).
//
// Input: lines, one operation each.
//   begin | end | flush          capture
//   msg F text | route F text    SYMessage(F, "%s", text) | SYRoute(F, text)
//   info text | infof text       SYInfo | SYInfoF("%s", text)
//   long F N                     SYMessage of N (up to 20000) bytes
//   sink record | sink default   the sink: records, or SYSetOutput's default
//   sink reenter F text          records, then routes text from inside
//   sink closer                  records, then calls SYEndCapture from inside
//   console E O                  standard error / output have a descriptor (1) or not (0)
//   identity path | appname name SYSetIdentity | SYSetAppName
//   fail                         the next operation's first allocation fails
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "quorvel/system.h"

namespace {

using qvfuzz::shown;

constexpr size_t maxOperations = 64;
constexpr size_t messageLimit = SY_MESSAGE_SIZE - 1;

// ---- The fakes the operations run against -----------------------------

enum class SinkMode { record, byDefault, reenter, closer };

struct Event {
  int flags;
  std::string text;
  std::string caption; // message boxes only
  bool operator==(const Event &other) const {
    return flags == other.flags && text == other.text && caption == other.caption;
  }
};

struct Fakes {
  SinkMode mode = SinkMode::record;
  int innerFlags = 0;         // reenter: what the sink routes
  std::string innerText;
  bool inSink = false;        // the sink acts only from its outermost call
  bool errorHasOutput = true; // PL.streamDescriptor of stderr
  bool outputHasOutput = true;
  std::vector<Event> sinkCalls, boxes;
  // The oracle's runs: no console, every message box recorded as
  // "console" lines and every sink call as "sink" lines, in one sequence.
  bool delivery = false;
  std::vector<std::string> delivered;
} fakes;

// Each non-empty line of text, as one message: a capture's text ends in a
// newline.
void recordLines(const char *where, const char *text) {
  std::string all = text;
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos)
      end = all.size();
    if (end > start)
      fakes.delivered.push_back(std::string(where) + " " + all.substr(start, end - start));
    start = end + 1;
  }
}

// In the oracle's runs the sink acts once for each message it is given.
void deliverySink(const char *text) {
  std::string all = text;
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('\n', start);
    if (end == std::string::npos)
      end = all.size();
    if (end > start) {
      fakes.delivered.push_back("sink " + all.substr(start, end - start));
      if (fakes.mode == SinkMode::reenter) {
        BoxRequests = 1; // what reaches SYDefaultSink shows as a box
        SYRoute(fakes.innerFlags, fakes.innerText.c_str());
      } else if (fakes.mode == SinkMode::closer) {
        SYEndCapture();
      }
    }
    start = end + 1;
  }
}

void recordingSink(int flags, const char *text) {
  if (fakes.delivery)
    return deliverySink(text);
  fakes.sinkCalls.push_back({flags, text, ""});
  if (fakes.inSink)
    return;
  fakes.inSink = true;
  if (fakes.mode == SinkMode::reenter)
    SYRoute(fakes.innerFlags, fakes.innerText.c_str());
  else if (fakes.mode == SinkMode::closer)
    SYEndCapture();
  fakes.inSink = false;
}

int fakeStreamDescriptor(FILE *stream) {
  if (fakes.delivery)
    return -1;
  if (stream == stderr)
    return fakes.errorHasOutput ? 2 : -1;
  if (stream == stdout)
    return fakes.outputHasOutput ? 1 : -1;
  return -1;
}

int fakeMessageBox(const char *text, const char *caption, unsigned style) {
  if (fakes.delivery) {
    recordLines("console", text);
    return 1;
  }
  fakes.boxes.push_back({static_cast<int>(style), text, caption});
  return 1;
}

// ---- The model --------------------------------------------------------

struct Model {
  bool open = false;
  int depth = 0;
  bool overflow = false;
  std::string collected;
  bool boxRequested = false;
  bool inSink = false;
  int routeDepth = 0;
  std::string err, out;
  std::vector<Event> sinkCalls, boxes;
  std::string programName, appName;

  void defaultSink(int flags, const std::string &text) {
    bool toError = fakes.errorHasOutput;
    bool hasOutput = toError || fakes.outputHasOutput;
    if (hasOutput || !boxRequested) {
      (toError ? err : out) += text + "\n";
      return;
    }
    unsigned icon = flags == 1                 ? PL_ICON_STOP
                    : flags == 2 || flags == 3 ? PL_ICON_EXCLAMATION
                                               : PL_ICON_INFORMATION;
    boxes.push_back({static_cast<int>(PL_TASKMODAL | icon), text, programName});
  }

  void sink(int flags, const std::string &text) {
    if (fakes.mode == SinkMode::byDefault) {
      defaultSink(flags, text);
      return;
    }
    sinkCalls.push_back({flags, text, ""});
    if (inSink)
      return;
    inSink = true;
    if (fakes.mode == SinkMode::reenter)
      route(fakes.innerFlags, fakes.innerText);
    else if (fakes.mode == SinkMode::closer)
      end();
    inSink = false;
  }

  void route(int flags, const std::string &text) {
    if (open && !(flags & SY_PAST_CAPTURE)) {
      if (overflow)
        return;
      if (collected.size() + text.size() > SY_CAPTURE_LIMIT) {
        overflow = true;
        collected += "...";
        return;
      }
      collected += text + "\n";
      return;
    }
    if (routeDepth != 0) {
      defaultSink(flags, text);
      return;
    }
    routeDepth++;
    sink(flags, text);
    routeDepth--;
  }

  void message(int flags, const std::string &text) {
    if (flags & SY_BOX_REQUEST)
      boxRequested = true;
    route(flags, text.substr(0, messageLimit));
  }

  void begin(bool failing) {
    if (open) {
      if (depth < INT16_MAX)
        depth++;
      return;
    }
    boxRequested = false;
    if (failing)
      return;
    open = true;
    depth = 1;
    overflow = false;
    collected.clear();
  }

  void end() {
    if (!open)
      return;
    if (--depth <= 0)
      flush();
  }

  // The record goes before the sink runs, which runs as a route does; a
  // flush from inside a sink delivers to the console.
  void flush() {
    if (!open)
      return;
    open = false;
    if (!collected.empty()) {
      if (routeDepth != 0) {
        defaultSink(3, collected);
      } else {
        routeDepth++;
        sink(3, collected);
        routeDepth--;
      }
    }
    boxRequested = false;
  }
};

// FNSplit's stem of a path under 1024 bytes: the name after the last
// '/' or '\' (in a path with neither, after the last ':'), without its
// extension ("." and ".." stay whole).
std::string stemOf(const std::string &path) {
  size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos)
    separator = path.rfind(':');
  std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string::npos)
    return name;
  if (dot + 1 == name.size() && name.find_first_not_of('.') == std::string::npos)
    return name;
  return name.substr(0, dot);
}

void checkState(const Model &model, const std::string &operation) {
  std::string trace = "after " + shown(operation);
  FUZZ_CHECK(RouteDepth == 0, trace);
  FUZZ_CHECK((BoxRequests != 0) == model.boxRequested, trace);
  FUZZ_CHECK((CaptureRecord != nullptr) == model.open, trace);
  if (CaptureRecord != nullptr) {
    const SYCaptureRecord *capture = CaptureRecord;
    FUZZ_CHECK(capture->depth == model.depth, trace);
    FUZZ_CHECK((capture->overflow != 0) == model.overflow, trace);
    size_t length = strnlen(capture->text, sizeof capture->text);
    FUZZ_CHECK(length < sizeof capture->text, trace + ": the text has no end");
    FUZZ_CHECK(capture->write == capture->text + length, trace);
    FUZZ_CHECK(capture->text == model.collected,
               trace + ": " + shown(capture->text) + ", not " + shown(model.collected));
  }
  FUZZ_CHECK(fakes.sinkCalls == model.sinkCalls,
             trace + ": " + std::to_string(fakes.sinkCalls.size()) + " sink calls, not " +
                 std::to_string(model.sinkCalls.size()));
  FUZZ_CHECK(fakes.boxes == model.boxes, trace + ": message boxes differ");
  FUZZ_CHECK(model.programName == SYProgramName(),
             trace + ": " + shown(SYProgramName()) + ", not " + shown(model.programName));
  FUZZ_CHECK(model.appName == SYAppName(),
             trace + ": " + shown(SYAppName()) + ", not " + shown(model.appName));
}

void run(Model &model, const std::string &line, bool failing) {
  std::string word, rest;
  qvfuzz::splitWord(line, &word, &rest);
  qvfuzz::planHeap({failing ? 1 : 0, 0});
  if (word == "begin") {
    model.begin(failing && !model.open);
    SYBeginCapture();
  } else if (word == "end") {
    model.end();
    SYEndCapture();
  } else if (word == "flush") {
    model.flush();
    SYFlushCapture();
  } else if (word == "msg" || word == "route") {
    int flags = static_cast<int>(qvfuzz::readNumber(rest, -1000, 1000, 0, &rest));
    if (word == "msg") {
      model.message(flags, rest);
      SYMessage(flags, "%s", rest.c_str());
    } else {
      model.route(flags, rest);
      SYRoute(flags, rest.c_str());
    }
  } else if (word == "info") {
    model.route(3, rest);
    SYInfo(rest.c_str());
  } else if (word == "infof") {
    model.route(3, rest.substr(0, messageLimit));
    SYInfoF("%s", rest.c_str());
  } else if (word == "long") {
    int flags = static_cast<int>(qvfuzz::readNumber(rest, -1000, 1000, 0, &rest));
    std::string text(static_cast<size_t>(qvfuzz::readNumber(rest, 0, 20000, 0)), 'x');
    model.message(flags, text);
    SYMessage(flags, "%s", text.c_str());
  } else if (word == "sink") {
    std::string mode;
    qvfuzz::splitWord(rest, &mode, &rest);
    fakes.mode = mode == "default"  ? SinkMode::byDefault
                 : mode == "reenter" ? SinkMode::reenter
                 : mode == "closer"  ? SinkMode::closer
                                     : SinkMode::record;
    fakes.innerFlags = static_cast<int>(qvfuzz::readNumber(rest, -1000, 1000, 0, &rest));
    fakes.innerText = rest;
    SYSetOutput(nullptr, fakes.mode == SinkMode::byDefault ? nullptr : recordingSink);
  } else if (word == "console") {
    fakes.errorHasOutput = qvfuzz::readNumber(rest, 0, 1, 1, &rest) != 0;
    fakes.outputHasOutput = qvfuzz::readNumber(rest, 0, 1, 1) != 0;
  } else if (word == "identity") {
    // The first allocation is the program name's copy; the application
    // name's, when it is still empty, comes second.
    if (rest.size() < 1024) {
      std::string stem = stemOf(rest);
      if (!failing)
        model.programName = stem;
      if (model.appName.empty())
        model.appName = stem;
    }
    SYSetIdentity(rest.c_str());
    *SYProgramPathSlot() = "extract"; // the path dies with this input
  } else if (word == "appname") {
    if (!failing)
      model.appName = rest;
    SYSetAppName(rest.c_str());
  }
  qvfuzz::planHeap({});
  checkState(model, line);
}

// ---- The oracle of capture ---------------------------------------------

// Whether lines keep to where the oracle holds: plain routes of short
// texts (no capture overflows), none past a capture, no failing heap.
bool deliveryHolds(const std::vector<std::string> &lines) {
  size_t bytes = 0;
  for (const std::string &line : lines) {
    std::string word, rest;
    qvfuzz::splitWord(line, &word, &rest);
    if (word == "long" || word == "fail" || (word == "sink" && rest.rfind("default", 0) == 0))
      return false;
    if (word == "msg" || word == "route" || word == "sink") {
      std::string text = rest;
      if (word == "sink")
        qvfuzz::splitWord(rest, &word, &text);
      long flags = qvfuzz::readNumber(text, -1000, 1000, 0, &text);
      if (flags & SY_PAST_CAPTURE)
        return false;
      bytes += text.size() + 1;
    } else if (word == "info" || word == "infof") {
      bytes += rest.size() + 1;
    }
  }
  return bytes <= SY_CAPTURE_LIMIT / 2;
}

// Runs the routes of lines, with their captures or without, and gives what
// was delivered, in order.  The sink is one for the whole run, the first
// "sink" line's: a capture delivers later than a plain route, so a sink
// changed in between would see other messages by design.
std::vector<std::string> deliveredBy(const std::vector<std::string> &lines, bool captures) {
  fakes = Fakes{};
  fakes.delivery = true;
  SYSetOutput(nullptr, recordingSink);
  BoxRequests = 0;
  for (const std::string &line : lines) {
    std::string word, rest;
    qvfuzz::splitWord(line, &word, &rest);
    if (word != "sink")
      continue;
    std::string mode;
    qvfuzz::splitWord(rest, &mode, &rest);
    fakes.mode = mode == "reenter" ? SinkMode::reenter
                 : mode == "closer" ? SinkMode::closer
                                    : SinkMode::record;
    fakes.innerFlags = static_cast<int>(qvfuzz::readNumber(rest, -1000, 1000, 0, &rest));
    fakes.innerText = rest;
    break;
  }
  for (const std::string &line : lines) {
    std::string word, rest;
    qvfuzz::splitWord(line, &word, &rest);
    if (word == "begin" || word == "end" || word == "flush") {
      if (captures)
        (word == "begin" ? SYBeginCapture : word == "end" ? SYEndCapture : SYFlushCapture)();
    } else if (word == "msg" || word == "route") {
      int flags = static_cast<int>(qvfuzz::readNumber(rest, -1000, 1000, 0, &rest));
      if (word == "msg")
        SYMessage(flags, "%s", rest.c_str());
      else
        SYRoute(flags, rest.c_str());
    } else if (word == "info" || word == "infof") {
      SYInfo(rest.c_str());
    }
  }
  SYFlushCapture();
  FUZZ_CHECK(CaptureRecord == nullptr && RouteDepth == 0, "a capture left open");
  std::vector<std::string> delivered = fakes.delivered;
  fakes = Fakes{};
  return delivered;
}

void checkDelivery(const std::vector<std::string> &lines) {
  if (!deliveryHolds(lines))
    return;
  std::vector<std::string> plain = deliveredBy(lines, false);
  std::vector<std::string> captured = deliveredBy(lines, true);
  std::string shownPlain, shownCaptured;
  for (const std::string &message : plain)
    shownPlain += shown(message) + " ";
  for (const std::string &message : captured)
    shownCaptured += shown(message) + " ";
  FUZZ_CHECK(captured == plain,
             "with captures " + shownCaptured + "; without " + shownPlain);
}

} // namespace

// Once, before the first input (libFuzzer's, or the replay's, start-up).
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  qvfuzz::installHeap();
  PL.streamDescriptor = fakeStreamDescriptor;
  PL.messageBox = fakeMessageBox;
  // The first capture ever opened registers its exit handler: done here,
  // so that every input starts from the same state.
  SYBeginCapture();
  SYEndCapture();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fakes = Fakes{};
  SYSetOutput(nullptr, recordingSink);
  BoxRequests = 0;
  Model model;
  model.programName = SYProgramName();
  model.appName = SYAppName();

  qvfuzz::CapturedStreams streams;
  bool failNext = false;
  size_t operations = 0;
  std::vector<std::string> lines;
  for (const std::string &line : qvfuzz::splitLines(data, size)) {
    if (operations++ >= maxOperations)
      break;
    std::string text = qvfuzz::cText(line);
    lines.push_back(text);
    if (text == "fail") {
      failNext = true;
      continue;
    }
    run(model, text, failNext);
    failNext = false;
  }
  // Whatever is still collected is delivered before the next input.
  fakes.mode = SinkMode::record;
  SYSetOutput(nullptr, recordingSink);
  run(model, "flush", false);
  streams.stop();
  FUZZ_CHECK(streams.err() == model.err,
             "standard error " + shown(streams.err()) + ", not " + shown(model.err));
  FUZZ_CHECK(streams.out() == model.out,
             "standard output " + shown(streams.out()) + ", not " + shown(model.out));
  checkDelivery(lines);
  SYSetOutput(nullptr, nullptr);
  return 0;
}
