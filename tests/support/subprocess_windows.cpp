// subprocess_windows.cpp - the child-process runner for Windows hosts.
//
// The child gets exactly the command line and environment block built here
// (argv[0] included), so a test chooses how the program was named and what
// it sees; a standard stream to be closed is started as a null handle.  A
// Windows program always has an argv[0]: an empty argv gives it "".  The
// runtime writes text streams with "\r\n"; they are read back as "\n".  A
// child still running after two minutes is ended and reported as killed
// (signal 9).
#include "support/subprocess.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>
#include <thread>

#include "support/text.h"

namespace qvtest {

namespace {

constexpr DWORD childTimeoutMs = 120 * 1000; // then the child is ended

// argv[0] is taken up to the next space or tab, or inside quotes, with
// no escapes: quote it when it holds a blank.
std::string programWord(const std::string &word) {
  if (!word.empty() && word.find_first_of(" \t") == std::string::npos)
    return word;
  return "\"" + word + "\"";
}

// The runtime's rules for the other arguments: inside quotes, n
// backslashes before a quote are written as 2n, and the quote as \".
std::string argumentWord(const std::string &word) {
  if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos)
    return word;
  std::string result = "\"";
  size_t backslashes = 0;
  for (char c : word) {
    if (c == '\\') {
      backslashes++;
      continue;
    }
    if (c == '"')
      result.append(2 * backslashes + 1, '\\');
    else
      result.append(backslashes, '\\');
    backslashes = 0;
    result += c;
  }
  result.append(2 * backslashes, '\\');
  return result + "\"";
}

std::string commandLine(const std::vector<std::string> &argv) {
  if (argv.empty())
    return "\"\"";
  std::string line;
  for (size_t i = 0; i < argv.size(); i++) {
    if (i > 0)
      line += ' ';
    line += i == 0 ? programWord(argv[i]) : argumentWord(argv[i]);
  }
  return line;
}

// "A=1\0B=2\0\0"; an empty environment is two zeros.
std::string environmentBlock(const std::vector<std::string> &env) {
  std::string block;
  for (auto &entry : env) {
    block += entry;
    block += '\0';
  }
  if (env.empty())
    block += '\0';
  block += '\0';
  return block;
}

void readAll(HANDLE pipe, std::string *sink) {
  std::string text;
  char chunk[4096];
  DWORD n = 0;
  while (ReadFile(pipe, chunk, sizeof chunk, &n, nullptr) && n > 0)
    text.append(chunk, n);
  for (size_t i = 0; i < text.size(); i++)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
      *sink += text[i];
}

}  // namespace

RunResult runProcess(const ChildRequest &request) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  if (!CreatePipe(&outRead, &outWrite, &inherit, 0) ||
      !CreatePipe(&errRead, &errWrite, &inherit, 0))
    std::abort();
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, OPEN_EXISTING, 0, nullptr);

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = request.closeStdout ? nullptr : outWrite;
  startup.hStdError = request.closeStderr ? nullptr : errWrite;

  // The byte texts themselves, only with '\' for '/', so that no code-page
  // conversion takes part.
  std::string program = backslashed(request.program), line = commandLine(request.argv);
  std::string env = environmentBlock(request.env);
  std::string cwd = backslashed(request.cwd);
  PROCESS_INFORMATION child = {};
  BOOL started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                env.data(), cwd.empty() ? nullptr : cwd.c_str(),
                                &startup, &child);
  DWORD startError = started ? 0 : GetLastError();
  // Only the child may hold the write ends now, so the reads below end
  // when it does.
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (input != INVALID_HANDLE_VALUE)
    CloseHandle(input);

  RunResult result;
  if (!started) {
    CloseHandle(outRead);
    CloseHandle(errRead);
    // As the POSIX runner: 126 when the working directory is refused, 127
    // when the program cannot be started.
    result.status = startError == ERROR_DIRECTORY ? 126 : 127;
    return result;
  }
  CloseHandle(child.hThread);
  std::thread outReader(readAll, outRead, &result.out);
  std::thread errReader(readAll, errRead, &result.err);
  // A hung child must not hold up the whole run: it is ended, which also
  // closes its ends of the pipes.
  bool ended = WaitForSingleObject(child.hProcess, childTimeoutMs) == WAIT_OBJECT_0;
  if (!ended) {
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, INFINITE);
  }
  outReader.join();
  errReader.join();
  CloseHandle(outRead);
  CloseHandle(errRead);

  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  if (!ended)
    result.signal = 9;
  // An exception that ended the child (0xC... codes) stands for a signal.
  else if ((code & 0xC0000000u) == 0xC0000000u)
    result.signal = static_cast<int>(code);
  else
    result.status = static_cast<int>(code);
  return result;
}

}  // namespace qvtest
