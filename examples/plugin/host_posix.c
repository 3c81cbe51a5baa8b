/* host_posix.c - a program that loads a plugin of the suite with dlopen
 * and calls its example_print_share (example.c); it need not sit in any
 * installation.  Its status is the plugin's, or 3 when the plugin cannot
 * be loaded.
 *
 *   $ plugin_host /abs/root/tools/pcb/plugins/example.so
 */
#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: plugin_host PLUGIN\n");
    return 3;
  }
  void *plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (plugin == NULL) {
    fprintf(stderr, "plugin_host: %s\n", dlerror());
    return 3;
  }
  int (*print)(void);
  *(void **)&print = dlsym(plugin, "example_print_share");
  if (print == NULL) {
    fprintf(stderr, "plugin_host: %s\n", dlerror());
    return 3;
  }
  /* The plugin stays loaded until the program ends, as plugins usually
   * do: the library keeps what it has read of the system for the process. */
  return print();
}
