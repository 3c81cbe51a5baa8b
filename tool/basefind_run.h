/* basefind_run.h - the tool's flow after --help and --version: the search
 * for the installation, the options, and the path printed.  main runs it,
 * and so does the locator fuzz target, so a change to the flow is fuzzed. */
#ifndef BASEFIND_RUN_H
#define BASEFIND_RUN_H

/* What one run asked for and answered. */
struct BasefindRun {
  bool tools = false;        /* -t: the tools tree */
  const char *name = "";     /* the name joined, the last argument left */
  const char *path = nullptr; /* the path printed, or null when none */
};

/* Registers argv[0] (none when argc is 0), reads the options and prints
 * the name's path: the exit status, 0 when a path was printed, 1 when none
 * could be produced or written.  argc and argv as main gets them; OPScan
 * takes the options out of argv.  *run, when given, gets what was done. */
int basefindRun(int argc, char **argv, BasefindRun *run = nullptr);

/* Writes text and a newline to standard output: 0, or 1 when it could not
 * be written, with why on standard error; what names the text there. */
int printLine(const char *text, const char *what);

#endif /* BASEFIND_RUN_H */
