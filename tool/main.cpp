/* main.cpp - basefind [-t | -s] [name]: prints the absolute path of name in
 * the installation's share tree, or its tools tree with -t.  --help and
 * --version, as the first argument only, print the usage or the version. */
#include <stdio.h>
#include <string.h>

#include "basefind_run.h"
#include "quorvel/system.h"
#include "quorvel/version.h"

namespace {

const char usage[] =
    "Usage: basefind [-t | -s] [name]\n"
    "       basefind --help | --version\n"
    "\n"
    "Prints the absolute path of name in the share tree of the installation\n"
    "basefind was started from, root/share/<type>, or with -t in its tools\n"
    "tree, root/tools/<type>.  Without a name it prints the tree itself.\n"
    "\n"
    "  -t         the tools tree\n"
    "  -s         the share tree (the default)\n"
    "  --help     this text, to standard output\n"
    "  --version  \"basefind <version>\"\n"
    "\n"
    "--help and --version count only as the first argument.  Every other\n"
    "argument is a name, an unknown option such as -x included, and of several\n"
    "names the last is used.  Only what follows a name's last ':' is kept\n"
    "(ab:cd gives <share>/cd), and a name holding a '\\' writes the whole path\n"
    "with '\\'.  The name is joined, never looked for.\n"
    "\n"
    "Environment:\n"
    "  PATH                 searched for the program started by a bare name\n"
    "  QUORVEL_INSTALL_DIR  the type directory, root/tools/<type>, when the\n"
    "                       search from the program finds no installation\n"
    "  MORENV               else a file in root/share/<type>/<dir>/; with\n"
    "                       neither, the working directory is the type directory\n"
    "  QUORVEL_TRACE        set and not empty: the search, step by step, on\n"
    "                       standard error\n"
    "  HOME, HOMEDRIVE, HOMEPATH\n"
    "                       the separator style when no input has one\n"
    "\n"
    "Exit status: 0 a path was printed; 1 no path could be produced or written;\n"
    "2 the search could not start (standard error says why).\n"
    "\n"
    "The manual: man basefind (share/man/man1/basefind.1 in the prefix).";

} // namespace

int main(int argc, char **argv) {
  /* A buffer of our own spares stdio asking what standard output is. */
  static char output[BUFSIZ];
  setvbuf(stdout, output, _IOFBF, sizeof output);
  /* Before the search: they need no installation, and cannot fail it. */
  if (argc > 1 && strcmp(argv[1], "--help") == 0)
    return SYExit(printLine(usage, "usage"));
  if (argc > 1 && strcmp(argv[1], "--version") == 0)
    return SYExit(printLine("basefind " QUORVEL_VERSION_STRING, "version"));
  return SYExit(basefindRun(argc, argv));
}
