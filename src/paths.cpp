// placeholder until the path toolkit lands
#include "quorvel/paths.h"
#include <string.h>
extern "C" {
int FNSplit(const char *path, const char *, char *directory, char *stem, char *name, char *extension) {
  const char *s = strrchr(path, '/'); s = s ? s + 1 : path;
  if (directory) directory[0] = 0; if (extension) extension[0] = 0;
  if (name) strcpy(name, s); if (stem) { strcpy(stem, s); char *d = strrchr(stem, '.'); if (d) *d = 0; }
  return 0;
}
char *FNAppend(char *d, const char *s) { size_t n = strlen(s); memcpy(d, s, n + 1); return d + n; }
}
