/* main.cpp - basefind [-t | -s] [name]: prints the absolute path of name in
 * the installation's share tree, or its tools tree with -t. */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "quorvel/locator.h"
#include "quorvel/system.h"

int main(int argc, char **argv) {
  /* A buffer of our own spares stdio asking what standard output is. */
  static char output[BUFSIZ];
  setvbuf(stdout, output, _IOFBF, sizeof output);
  int status = 1;
  INRegisterProgram(argc > 0 ? argv[0] : nullptr);

  bool tools = false;
  int position = 1, option;
  while ((option = OPScan(&argc, argv, OptionNames, nullptr, &position)) != -1)
    if (option == 0)
      tools = true;

  /* The program name is argv[0]: the name is the last argument left. */
  const char *name = argc > 1 ? argv[argc - 1] : "";
  const char *path = tools ? INToolsFile(name) : INShareFile(name);
  /* A path that could not be written is no answer, and the user is told
   * why. */
  if (path != nullptr) {
    errno = 0;
    if (printf("%s\n", path) >= 0 && fflush(stdout) == 0 && !ferror(stdout))
      status = 0;
    else
      fprintf(stderr, "The path cannot be written to standard output: %s.\n",
              errno != 0 ? strerror(errno) : "the write failed");
  }
  return SYExit(status);
}
