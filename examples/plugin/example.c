/* example.c - a plugin of the suite: a shared object (example.so,
 * example.dll) that a program loads from root/tools/<type>/plugins/.  It
 * finds the installation it sits in from its own code, whatever program
 * loaded it and wherever that program lies, and prints the share tree.
 *
 *   $ plugin_host /abs/root/tools/pcb/plugins/example.so
 *   /abs/root/share/pcb
 */
#include <stdio.h>

#include <quorvel/locator.h>

/* Prints the share tree of the plugin's own installation: 0, or 1 after
 * the library has said why it found none. */
int example_print_share(void) {
  INInstallation found;
  /* Any function of the plugin's own names its file. */
  if (INLocateModule((const void *)example_print_share, &found) != 0)
    return 1;
  if (printf("%s\n", found.share) < 0 || fflush(stdout) != 0)
    return 1;
  return 0;
}
