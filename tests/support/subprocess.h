// subprocess.h - runs a program as a child with an exact argument vector,
// environment and working directory, and collects what it wrote.
//
// One runner per host (subprocess_posix.cpp, subprocess_windows.cpp).  On
// Windows a child always has an argv[0] (an empty argv gives it ""), Wine
// adds its own WINE* variables, SystemRoot and SystemDrive to the
// environment, and "\r\n" written by the child reads as "\n".
#pragma once

#include <string>
#include <vector>

namespace qvtest {

// A child to start: what it runs and exactly what it is given.
struct ChildRequest {
  std::string program;              // file to execute
  std::vector<std::string> argv;    // argv[0] included, as the child sees it
  std::vector<std::string> env;     // "NAME=value", exactly the child's
  std::string cwd;                  // empty: the parent's
  bool closeStdout = false;         // start with no standard output at all
  bool closeStderr = false;         // start with no standard error at all
};

struct RunResult {
  int status = -1;   // exit status, or -1 when the child did not exit
  int signal = 0;    // the signal that ended it, if any (on Windows: the
                     // exception code, or 9 when it was ended as hung)
  std::string out;   // standard output
  std::string err;   // standard error
};

RunResult runProcess(const ChildRequest &request);

}  // namespace qvtest
