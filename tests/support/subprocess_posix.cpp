// subprocess_posix.cpp - the child-process runner for POSIX hosts.
#include "support/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace qvtest {

namespace {

// The result points into the strings themselves, so texts must outlive it and stay unchanged. The
// final null ends the list for execve.
std::vector<char *> pointers(std::vector<std::string> &texts) {
  std::vector<char *> result;
  for (auto &text : texts)
    result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Both pipes are served together: read one after the other, a child filling the second would block
// while the parent waited on the first.
void drain(int outFd, int errFd, RunResult &result) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string *sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0)
      break;
    for (int i = 0; i < 2; i++) {
      if (fds[i].fd < 0 || fds[i].revents == 0)
        continue;
      char chunk[4096];
      // A hang-up also sets revents; the read then returns what is left, and finally 0.
      ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so a finished pipe is not reported again.
        fds[i].fd = -1;
        open--;
      }
    }
  }
}

}  // namespace

RunResult runProcess(const ChildRequest &request) {
  std::vector<std::string> argv = request.argv, env = request.env;
  std::vector<char *> argvPointers = pointers(argv), envPointers = pointers(env);
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
    std::abort();
  pid_t child = fork();
  if (child == 0) {
    if (!request.cwd.empty() && chdir(request.cwd.c_str()) != 0)
      _exit(126);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(outPipe[1]);
    close(errPipe[0]);
    close(errPipe[1]);
    // Closed only after dup2, which would otherwise open the descriptor again.
    if (request.closeStdout)
      close(1);
    if (request.closeStderr)
      close(2);
    execve(request.program.c_str(), argvPointers.data(), envPointers.data());
    // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  // While the parent held a write end, drain would never see the end of the output.
  close(outPipe[1]);
  close(errPipe[1]);
  RunResult result;
  drain(outPipe[0], errPipe[0], result);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    result.signal = WTERMSIG(status);
  return result;
}

}  // namespace qvtest
