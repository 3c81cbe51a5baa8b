/* basefind_run.cpp - the tool's flow once the search is due. */
#include "basefind_run.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "quorvel/locator.h"
#include "quorvel/system.h"

int printLine(const char *text, const char *what) {
  errno = 0;
  if (printf("%s\n", text) >= 0 && fflush(stdout) == 0 && !ferror(stdout))
    return 0;
  fprintf(stderr, "The %s cannot be written to standard output: %s.\n", what,
          errno != 0 ? strerror(errno) : "the write failed");
  return 1;
}

int basefindRun(int argc, char **argv, BasefindRun *run) {
  INRegisterProgram(argc > 0 ? argv[0] : nullptr);

  bool tools = false;
  int position = 1, option;
  while ((option = OPScan(&argc, argv, OptionNames, nullptr, &position)) != -1)
    if (option == 0)
      tools = true;

  /* The program name is argv[0]: the name is the last argument left. */
  const char *name = argc > 1 ? argv[argc - 1] : "";
  const char *path = tools ? INToolsFile(name) : INShareFile(name);
  if (run != nullptr)
    *run = BasefindRun{tools, name, path};
  /* A path that could not be written is no answer. */
  return path != nullptr ? printLine(path, "path") : 1;
}
