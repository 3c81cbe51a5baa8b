/* installation_values.cpp - the five directory values of the installation
 * found, and the path builders over them (installation.h).
 *
 * Sections: state; making and setting the values; builders.
 */
#include "locator/installation_values_internal.h"

#include <stdio.h>
#include <string.h>

#include "paths/path_core.h"
#include "paths/path_texts_internal.h"
#include "platform/platform.h"
#include "quorvel/directories.h"
#include "quorvel/installation_values.h"
#include "quorvel/path_texts.h"
#include "quorvel/status.h"
#include "locator/search_path.h"
#include "runtime/textcopy.h"
#include "locator/trace.h"

/* ---- State ------------------------------------------------------------- */

/* The header gives every public name C linkage.  Heap copies, set once by
 * the search and kept for the process. */
char *kelRoot;   /* absolute installation root */
char *kelShare;  /* root/share/type */
char *kelTools;  /* root/tools/type */
char *kelRShare; /* share/type */
char *kelType;   /* name of the type directory */

namespace {

/* The labels of the five directory values, in the order of the listing. */
const char *const listingLabels[] = {"kelShare  = ", "kelRShare = ", "kelTools  = ",
                                     "kelRoot   = ", "kelType   = "};

/* One path builder: a reusable buffer and its capacity. */
struct Builder {
  char *buffer;
  int capacity;
};

/* Each builder's result stays valid until that builder is called again. */
Builder shareBuilder, shareBuilder2, toolsBuilder, relShareBuilder, rootBuilder;

/* The five values in the order of the listing, "" for one not set. */
void listingValues(const char *values[5]) {
  const char *set[] = {kelShare, kelRShare, kelTools, kelRoot, kelType};
  for (int i = 0; i < 5; i++)
    values[i] = set[i] != nullptr ? set[i] : "";
}

/* Joins root, tree ("share" or "tools") and type into out (INSearchLimit
 * bytes). */
void joinTree(char *out, const char *root, const char *tree, const char *type) {
  char work[INSearchLimit];
  FNJoin(work, root, tree);
  FNJoin(out, work, type);
}

} // namespace

/* ---- Making and setting the values ------------------------------------- */

bool quorvel::internal::INMakeValues(char *typeDirectory, INInstallation *out,
                                     INRefusal *refusal) {
  /* R/tools/T/ names the type T, as R/tools/T does. */
  FNTrimSeparators(typeDirectory);
  char type[FN_PATH_SIZE];
  FNSplit(typeDirectory, nullptr, nullptr, nullptr, type, nullptr);
  /* The builders join a name from its last ':' on, so the type is taken
   * the same way: kelType is the name kelShare and kelTools end in. */
  const char *colon = strrchr(type, ':');
  if (colon != nullptr)
    memmove(type, colon + 1, strlen(colon + 1) + 1);
  char root[FN_PATH_SIZE];
  strcpy(root, typeDirectory);
  FNParentKeepingRoot(root);
  FNParentKeepingRoot(root);
  const char *full = DRFullPath(nullptr, root);
  /* DRFullPath gives its input back when the working directory cannot be
   * read or the full path does not fit: a relative root names no place. */
  if (!FNIsRooted(full))
    return INRefuse(refusal, INRefusalKind::relativeRoot);
  if (strlen(full) + strlen("share") + strlen(type) + 3 > INSearchLimit)
    return INRefuse(refusal, INRefusalKind::tooLong, "The installation root");
  static_assert(IN_VALUE_SIZE >= INSearchLimit, "every value fits its field");
  strcpy(out->type, type);
  strcpy(out->root, full);
  joinTree(out->share, out->root, "share", type);
  joinTree(out->tools, out->root, "tools", type);
  FNJoin(out->rshare, "share", type);
  const char *values[] = {out->share, out->rshare, out->tools, out->root, out->type};
  for (int i = 0; i < 5; i++)
    TRSay(listingLabels[i], values[i], nullptr);
  return true;
}

void quorvel::internal::INSetValues(const INInstallation &values) {
  kelType = heapCopy(values.type);
  kelRoot = heapCopy(values.root);
  if (kelRoot == nullptr || kelType == nullptr)
    return; /* out of memory: the builders find no base and give null */
  kelShare = heapCopy(values.share);
  kelTools = heapCopy(values.tools);
  kelRShare = heapCopy(values.rshare);
}

/* ---- Builders ---------------------------------------------------------- */

namespace {

const char *build(Builder &builder, const char *base, const char *name) {
  return INBuildPath(&builder.buffer, &builder.capacity, base, name);
}

} // namespace

extern "C" {

const char *INBuildPath(char **buffer, int *capacity, const char *base,
                        const char *name) {
  if (name == nullptr)
    name = "";
  if (name[0] == '/')
    return name;
  if (base == nullptr)
    return nullptr; /* the installation is not known (yet) */
  size_t needed = strlen(base) + strlen(name) + 4;
  if (needed > static_cast<size_t>(*capacity)) {
    PL.release(*buffer);
    *buffer = needed <= 0x7FFFFFFF ? static_cast<char *>(PL.allocate(needed)) : nullptr;
    *capacity = *buffer != nullptr ? static_cast<int>(needed) : 0;
    if (*buffer == nullptr)
      return nullptr;
  }
  return FNJoin(*buffer, base, name);
}

const char *INShareFile(const char *name) { return build(shareBuilder, kelShare, name); }
const char *INShareFile2(const char *name) { return build(shareBuilder2, kelShare, name); }
const char *INToolsFile(const char *name) { return build(toolsBuilder, kelTools, name); }
const char *INRelShareFile(const char *name) { return build(relShareBuilder, kelRShare, name); }
const char *INRootFile(const char *name) { return build(rootBuilder, kelRoot, name); }

const char *INType(void) { return kelType; }

void INListDirs(void) {
  const char *values[5];
  listingValues(values);
  for (int i = 0; i < 5; i++)
    printf("%s%s\n", listingLabels[i], values[i]);
}

} // extern "C"
