/* options.cpp - option scanning and argument checks over argc and argv.
 *
 * Sections: state; options; argument checks.
 */
#include "quorvel/options.h"

#include <stdio.h>
#include <string.h>

/* ---- State ------------------------------------------------------------- */

/* The header gives every public name C linkage. */
const char *const OptionNames[] = {"t", "s", nullptr}; /* the tool's options */
int OPIndex = 1;                                      /* default scan position */

namespace {

constexpr size_t reportSize = 1024; /* unrecognised-argument report */

} // namespace

/* ---- Options ----------------------------------------------------------- */

int OPScan(int *argc, char **argv, const char *const *names, char **value,
           int *position) {
  int *scan = position != nullptr ? position : &OPIndex;
  for (int i = *scan; i < *argc; i++) {
    const char *argument = argv[i];
    if (argument == nullptr || argument[0] != '-')
      continue;
    const char *option = argument + 1;
    for (int entry = 0; names[entry] != nullptr; entry++) {
      const char *name = names[entry];
      /* The argument must be the whole name, with or without its ':'. */
      size_t n = 0;
      while (option[n] != '\0' && option[n] == name[n])
        n++;
      if (option[n] != '\0' || (name[n] != '\0' && name[n] != ':'))
        continue;
      argv[i++] = nullptr;
      char *found = nullptr;
      if (name[n] == ':' && i < *argc && argv[i] != nullptr &&
          argv[i][0] != '-') {
        found = argv[i];
        argv[i++] = nullptr;
      }
      if (value != nullptr)
        *value = found;
      *scan = i;
      return entry;
    }
  }
  OPCompact(argc, argv);
  *scan = *argc;
  return -1;
}

int OPCompact(int *argc, char **argv) {
  int kept = 0;
  for (int i = 0; i < *argc; i++)
    if (argv[i] != nullptr)
      argv[kept++] = argv[i];
  *argc = kept;
  return kept;
}

/* ---- Argument checks --------------------------------------------------- */

int OPHas(int argc, char **argv, const char *name) {
  for (int i = argc - 1; i >= 1; i--)
    if (argv[i] != nullptr && argv[i][0] == '-' && strcmp(argv[i] + 1, name) == 0)
      return 1;
  return 0;
}

void OPReportUnrecognized(int argc, char **argv) {
  if (argc <= 1)
    return;
  char report[reportSize];
  /* snprintf cuts at the buffer's end and keeps the terminating zero. */
  size_t used = static_cast<size_t>(snprintf(report, sizeof report, "%s", argv[1]));
  for (int i = 2; i < argc && used < sizeof report; i++)
    used += static_cast<size_t>(
        snprintf(report + used, sizeof report - used, ",%s", argv[i]));
  if (used < sizeof report)
    snprintf(report + used, sizeof report - used, "%s",
             argc == 2 ? " is an unrecognized argument.\n"
                       : " are unrecognized arguments.\n");
  fputs(report, stderr);
}
