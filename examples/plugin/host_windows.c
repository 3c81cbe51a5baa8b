/* host_windows.c - a program that loads a plugin of the suite with
 * LoadLibraryA and calls its example_print_share (example.c); it need not
 * sit in any installation.  Its status is the plugin's, or 3 when the
 * plugin cannot be loaded.
 *
 *   > plugin_host.exe C:\root\tools\pcb\plugins\example.dll
 */
#include <stdio.h>
#include <windows.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: plugin_host PLUGIN\n");
    return 3;
  }
  HMODULE plugin = LoadLibraryA(argv[1]);
  if (plugin == NULL) {
    fprintf(stderr, "plugin_host: cannot load %s (error %lu)\n", argv[1], GetLastError());
    return 3;
  }
  int (*print)(void) = (int (*)(void))(void (*)(void))GetProcAddress(plugin, "example_print_share");
  if (print == NULL) {
    fprintf(stderr, "plugin_host: no example_print_share in %s\n", argv[1]);
    return 3;
  }
  /* The plugin stays loaded until the program ends, as plugins usually
   * do: the library keeps what it has read of the system for the process. */
  return print();
}
