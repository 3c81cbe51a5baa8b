/* trust.cpp - the trust rule of the installation search (trust.h).
 *
 * Sections: who is trusted; saying what was passed over; folders and hits;
 * the root's whole lookup.
 */
#include "locator/trust.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "locator/hints.h"
#include "locator/lookup.h"
#include "locator/trace.h"
#include "paths/directories_internal.h"
#include "paths/path_core.h"
#include "quorvel/path_texts.h"
#include "runtime/textcopy.h"

/* ---- Who is trusted ---------------------------------------------------- */

namespace {

/* The owner of the running program's own file, its volume and who may
 * write to it, asked of the system once; null when it cannot be told. */
const PLOwner *programOwner(INTrust &trust) { return INProgramFileOwner(trust.program); }

/* Whether the volume that keeps no owners and holds a file (its owner
 * owner) is, for certain, the one the running program's own file sits on:
 * that volume keeps no owners either, neither is another machine's, and
 * the names the system gives them, unique on the machine, are equal. */
bool isOnProgramsVolume(INTrust &trust, const PLOwner &owner) {
  const PLOwner *program = programOwner(trust);
  return program != nullptr && owner.ownerless && program->ownerless && !owner.remote &&
         !program->remote && owner.volume[0] != '\0' &&
         strcmp(owner.volume, program->volume) == 0;
}

/* The user the program acts as, asked of the system once; null when it
 * cannot be told. */
const PLOwner *effectiveUser(INTrust &trust) {
  if (!trust.userAsked) {
    trust.userAsked = true;
    trust.userKnown = PL.effectiveOwner(&trust.user) == 0;
  }
  return trust.userKnown ? &trust.user : nullptr;
}

/* One folder the running program's own lookup stands in. */
bool notePosition(const INLookupStep &step, void *context) {
  INTrust &trust = *static_cast<INTrust *>(context);
  if (step.target != nullptr || step.isLast)
    return true; /* links are followed; the program's own file is judged apart */
  if (trust.positionCount == static_cast<int>(sizeof trust.positionFolders /
                                              sizeof trust.positionFolders[0]))
    return false; /* deeper than any installation: no position beyond this */
  PLFileIdentity id;
  if (DRFileIdentity(step.path, &id) != 0)
    return true;
  int at = trust.positionCount++;
  trust.positionFolders[at] = id;
  bool named = step.ownerStatus == 0 && PL.ownerName(&step.owner, nullptr, 0) != PL_OUTSIDER;
  strcpy(trust.positionOwners[at], named ? step.owner.name : "");
  return true;
}

/* The running program's own lookup, made once, when first needed: the
 * folders from the file system's root to the program's file, as the
 * system runs it.  None for a privileged program, and none where the
 * record's name does not lead to the file that runs (renamed since, or a
 * '\' the system keeps as a byte of a name). */
void learnPosition(INTrust &trust) {
  if (trust.positionAsked)
    return;
  trust.positionAsked = true;
  PLFileIdentity running, named;
  const char *program = trust.program.path;
  if (trust.privileged || programOwner(trust) == nullptr || program[0] == '\0' ||
      (PLNativeSeparator != '\\' && strchr(program, '\\') != nullptr) ||
      INProgramFileIdentity(trust.program, &running) != 0 ||
      DRFileIdentity(program, &named) != 0 || !PLSameFile(running, named))
    return;
  static INLookupResult lookup;
  INLinkHops hops{0};
  if (INLookUp(program, &lookup, &hops, notePosition, &trust, true) !=
      INLookupEnd::reached)
    trust.positionCount = 0; /* a lookup cut short vouches for nothing */
}

/* Whether the folder at path stands on the running program's own lookup. */
bool isOnProgramsLookup(INTrust &trust, const char *path) {
  learnPosition(trust);
  PLFileIdentity id;
  if (trust.positionCount == 0 || DRFileIdentity(path, &id) != 0)
    return false;
  for (int i = 0; i < trust.positionCount; i++)
    if (PLSameFile(trust.positionFolders[i], id))
      return true;
  return false;
}

/* Whether owner owns a folder on the running program's own lookup. */
bool ownsProgramsPosition(INTrust &trust, const PLOwner &owner) {
  learnPosition(trust);
  for (int i = 0; i < trust.positionCount; i++)
    if (trust.positionOwners[i][0] != '\0' && strcmp(trust.positionOwners[i], owner.name) == 0)
      return true;
  return false;
}

/* Whether owner is one the program trusts.  A file with no owner is
 * trusted only on a volume that keeps none and holds the running program
 * too: whoever could write there could as well have replaced the program.
 * An owner outside the user namespace is no one's equal: the namespace
 * shows every user it does not map so, the user too.  On the answer's
 * lookup (the root's, and the trees it names), the owner of a folder on the
 * running program's own lookup is trusted too. */
bool isTrustedOwner(INTrust &trust, const PLOwner &owner, bool onAnswersLookup = false) {
  if (owner.name[0] == '\0')
    return isOnProgramsVolume(trust, owner);
  if (PL.isSystemOwner(&owner))
    return true;
  if (PL.ownerName(&owner, nullptr, 0) == PL_OUTSIDER)
    return false;
  if (!trust.privileged) {
    const PLOwner *user = effectiveUser(trust);
    if (user != nullptr && strcmp(owner.name, user->name) == 0)
      return true;
  }
  const PLOwner *program = programOwner(trust);
  if (program != nullptr && strcmp(owner.name, program->name) == 0)
    return true;
  /* Whoever could replace the running program could make it print
   * anything: refusing them protects nothing on the answer's lookup.  A
   * locator they made is still theirs, not the program's. */
  return onAnswersLookup && !trust.privileged && ownsProgramsPosition(trust, owner);
}

/* The one exception to a folder everyone may write to (folder, the root
 * when isRoot, for the trace): everyone may change or replace the running
 * program's own file too, as in a folder made where every user may make
 * one, which inherits that right.  Change or replace: the file is writable
 * by everyone, or its folder is one everyone may write to whose entries
 * others may remove (no sticky bit).  Never for a privileged program. */
bool everyoneMayReplaceProgram(INTrust &trust, const char *folder, bool isRoot) {
  if (trust.privileged || programOwner(trust) == nullptr)
    return false;
  const char *program = trust.program.path;
  bool replaceable = (trust.program.writers & PL_EVERYONE_WRITES) != 0;
  /* A record that holds '\' on POSIX names another folder when read as a
   * path: its own folder is not judged. */
  if (!replaceable && program[0] != '\0' &&
      !(PLNativeSeparator != '\\' && strchr(program, '\\') != nullptr)) {
    char holder[FN_PATH_SIZE];
    strcpy(holder, program);
    PLOwner owner;
    unsigned writers = 0;
    replaceable = FNParentKeepingRoot(holder) && PL.fileOwner(holder, &owner, &writers) == 0 &&
                  (writers & (PL_EVERYONE_WRITES | PL_OWNERS_REMOVE)) == PL_EVERYONE_WRITES;
  }
  if (replaceable)
    TRSay(isRoot ? "root \"" : "folder \"", folder, "\": everyone may write to it, but also "
          "change or replace the running program's own file \"", program, "\": taken", nullptr);
  return replaceable;
}

} // namespace

/* ---- Saying what was passed over --------------------------------------- */

namespace {

/* A refusal's key: its file and its reason, hashed (FNV-1a). */
unsigned long long refusalKey(const char *file, const char *reason) {
  unsigned long long hash = 14695981039346656037ULL;
  const char *const texts[] = {file, "\n", reason};
  for (const char *text : texts)
    for (const unsigned char *at = reinterpret_cast<const unsigned char *>(text); *at; at++)
      hash = (hash ^ *at) * 1099511628211ULL;
  return hash;
}

/* Whether the refusal of file for reason is said already in this search;
 * noted when not. */
bool saidAlready(INTrust &trust, const char *file, const char *reason) {
  unsigned long long key = refusalKey(file, reason);
  for (int i = 0; i < trust.saidCount; i++)
    if (trust.said[i] == key)
      return true;
  if (trust.saidCount < static_cast<int>(sizeof trust.said / sizeof trust.said[0]))
    trust.said[trust.saidCount++] = key;
  return false;
}

/* Whether the program acts as the superuser. */
bool actsAsRoot(INTrust &trust) {
  const PLOwner *user = effectiveUser(trust);
  return user != nullptr && PL.isSystemOwner(user);
}

/* typeDirectory when it is an installation of the user's own: the user the
 * program acts as owns it, no one else may write to it, and no link is on
 * its path, whose owner could lead it elsewhere; else null. */
const char *usersOwn(INTrust &trust, const char *typeDirectory) {
  PLOwner owner;
  unsigned writers = 0;
  const PLOwner *user = effectiveUser(trust);
  if (trust.privileged || user == nullptr || actsAsRoot(trust) ||
      PL.fileOwner(typeDirectory, &owner, &writers) != 0 || writers != 0 ||
      strcmp(owner.name, user->name) != 0)
    return nullptr;
  static INLookupResult lookup;
  INLinkHops hops{0};
  if (INLookUp(typeDirectory, &lookup, &hops) != INLookupEnd::reached || hops.count != 0)
    return nullptr;
  return typeDirectory;
}

/* Says that file was passed over, with the route the search is on: for
 * its owner, when owner is given, named as the system names it, else for
 * why; then what the user can do about it, with meant, a type directory
 * above which a folder was refused, named as the value to choose where it
 * is the user's own.  Each refusal once in a
 * search.  False, for the caller to give back. */
bool passOver(INTrust &trust, const char *file, const char *why, const PLOwner *owner = nullptr,
              const char *meant = nullptr) {
  trust.passedOver++;
  char owned[2 * PL_OWNER_SIZE + 16];
  const char *reason = why;
  if (owner != nullptr && owner->name[0] != '\0') {
    char name[PL_OWNER_SIZE];
    int named = PL.ownerName(owner, name, sizeof name);
    reason = named == PL_OUTSIDER ? "owned by someone outside this user namespace" : "owned by";
    if (named == 0)
      snprintf(owned, sizeof owned, "owned by %s (%s)", name, owner->name);
    else if (named == PL_OUTSIDER)
      snprintf(owned, sizeof owned, "%s", reason);
    else
      snprintf(owned, sizeof owned, "owned by %s", owner->name);
    why = owned;
  } else if (owner != nullptr) {
    why = reason = !owner->ownerless ? "its owner cannot be told"
                   : owner->remote   ? "it sits on another machine's volume, which keeps no owners"
                                     : "it sits on a volume that keeps no owners, not the running "
                                       "program's";
  }
  if (saidAlready(trust, file, why))
    return false;
  const char *route = trust.route != nullptr ? trust.route : "the search";
  if (owner != nullptr && owner->name[0] != '\0')
    TRWarn("passed over \"", file, "\" (", route, "): ", why, ", whom this program does not trust",
           nullptr);
  else
    TRWarn("passed over \"", file, "\" (", route, "): ", why, nullptr);
  bool anotherUsers = owner != nullptr && owner->name[0] != '\0';
  INHintCase hintCase{trust.privileged, PLNativeSeparator == '\\',
                      anotherUsers && actsAsRoot(trust),
                      meant != nullptr ? usersOwn(trust, meant) : nullptr};
  char hint[INHintSize];
  if (INHintText(reason, hintCase, hint, sizeof hint) >= 0)
    TRHint(hint, nullptr);
  return false;
}

/* passOver for the root's lookup. */
INVerdict passOverRoot(INTrust &trust, const char *root, const char *why) {
  passOver(trust, root, why);
  return INVerdict::passedOver;
}

} // namespace

/* ---- Folders and hits -------------------------------------------------- */

namespace {

/* Whether anyone the program does not trust may write to the file at
 * path by a group or a permission list entry; also when who may cannot be
 * told. */
struct WriterCheck {
  INTrust &trust;
  bool onAnswersLookup;
  bool untrusted;
};

int noteWriter(const char *name, void *context) {
  WriterCheck &check = *static_cast<WriterCheck *>(context);
  PLOwner owner{};
  if (!copyIfFits(owner.name, name, sizeof owner.name) ||
      !isTrustedOwner(check.trust, owner, check.onAnswersLookup))
    check.untrusted = true;
  return !check.untrusted;
}

bool untrustedMayWrite(INTrust &trust, const char *path, bool onAnswersLookup) {
  WriterCheck check{trust, onAnswersLookup, false};
  return PL.otherWriters(path, noteWriter, &check) < 0 || check.untrusted;
}

/* Whether a folder (named as the line will name it; ownerStatus, owner and
 * writers as the system told them) may stand on an answer's way.  The
 * root must not be one everyone may write to; a folder above it may be,
 * when only their owners may remove what it holds (/tmp).  Either is
 * taken all the same under the one exception. */
bool judgeFolder(INTrust &trust, const char *named, int ownerStatus, const PLOwner &owner,
                 unsigned writers, bool isRoot, const char *meant = nullptr,
                 bool onAnswersLookup = false) {
  /* Asked only where an owner or a writer would refuse it: it costs the
   * program's own lookup. */
  auto placed = [&] { return !trust.privileged && isOnProgramsLookup(trust, named); };
  /* Not even its place vouches for a folder whose owner cannot be told:
   * who else may write to it cannot be told either. */
  if (ownerStatus != 0)
    return passOver(trust, named, "its owner cannot be told", nullptr, meant);
  /* A folder on the running program's own lookup is vouched for by its
   * place, whoever owns it; who else may write to it is still judged. */
  if (ownerStatus == 0 && !isTrustedOwner(trust, owner, onAnswersLookup) && !placed())
    return passOver(trust, named, nullptr, &owner, meant);
  bool everyoneWrites = (writers & PL_EVERYONE_WRITES) != 0;
  bool ownersRemove = (writers & PL_OWNERS_REMOVE) != 0;
  /* Another who may write by a group or a permission list entry is judged
   * as everyone is, unless the folder's place vouches for it. */
  if (!everyoneWrites && (writers & PL_OTHERS_WRITE) != 0 &&
      untrustedMayWrite(trust, named, onAnswersLookup) && !placed()) {
    if (isRoot)
      return passOver(trust, named, "someone this program does not trust may write to it",
                      nullptr, meant);
    if (!ownersRemove)
      return passOver(trust, named,
                      "someone this program does not trust may write to it and remove or "
                      "replace what it holds",
                      nullptr, meant);
  }
  if (everyoneWrites && (isRoot || !ownersRemove) &&
      everyoneMayReplaceProgram(trust, named, isRoot))
    return true;
  if (isRoot && everyoneWrites)
    return passOver(trust, named, "everyone may write to it", nullptr, meant);
  if (everyoneWrites && !ownersRemove)
    return passOver(trust, named, "everyone may write to it and remove or replace what it holds",
                    nullptr, meant);
  return true;
}

} // namespace

bool quorvel::internal::INIsTrustedHit(INTrust &trust, const char *hit, const PLOwner &hitOwner,
                                       const char *typeDirectory) {
  /* The running program's own file, found by its walk, is no one else's
   * plant, whoever the system says owns it (a share that keeps no owners). */
  PLFileIdentity hitId, programId;
  if (!isTrustedOwner(trust, hitOwner) &&
      !(!trust.privileged && DRFileIdentity(hit, &hitId) == 0 &&
        INProgramFileIdentity(trust.program, &programId) == 0 && PLSameFile(hitId, programId)))
    return passOver(trust, hit, nullptr, &hitOwner);
  INSearchPath folder;
  strcpy(folder.text, hit);
  size_t typeLength = strlen(typeDirectory);
  while (FNParentKeepingRoot(folder.text) && strlen(folder.text) >= typeLength) {
    /* A folder that is a link is its own owner's word, whatever it leads
     * to, and no place vouches for it. */
    PLOwner named, owner;
    unsigned mode, writers = 0;
    PLFileIdentity id;
    char target[FN_PATH_SIZE];
    bool link = DRReadLink(folder.text, target, sizeof target) >= 0;
    if (link && PL.fileStatus(folder.text, &mode, &id, &named) == 0 && !isTrustedOwner(trust, named))
      return passOver(trust, folder.text, nullptr, &named);
    int status = PL.fileOwner(folder.text, &owner, &writers) == 0 ? 0 : -1;
    if (!judgeFolder(trust, folder.text, status, owner, writers, false))
      return false;
  }
  TRSay("\"", hit, "\" and its folders have owners this program trusts", nullptr);
  return true;
}

/* ---- The root's whole lookup ------------------------------------------- */

namespace {

/* The judge of one root's lookup, handed each step. */
struct RootJudge {
  INTrust &trust;
  const char *root;  /* the root as it will be printed, unless respelled */
  bool respelled;    /* a link with an untrusted owner was met */
  const char *meant; /* the type directory: named in a hint where it is the user's own */
};

/* Whether text names a file by way of the process that reads it: a
 * spelling that names another file in every other process. */
bool isProcessRelative(const char *text) {
  if (PLNativeSeparator != '/')
    return false;
  static const char *const prefixes[] = {"/proc/self/", "/proc/thread-self/", "/dev/fd/",
                                         "/dev/stdin", "/dev/stdout", "/dev/stderr"};
  for (const char *prefix : prefixes)
    if (strncmp(text, prefix, strlen(prefix)) == 0)
      return true;
  if (strncmp(text, "/proc/", 6) != 0)
    return false;
  size_t digits = strspn(text + 6, "0123456789");
  return digits > 0 && (text[6 + digits] == '/' || text[6 + digits] == '\0');
}

bool judgeStep(const INLookupStep &step, void *context) {
  RootJudge &judge = *static_cast<RootJudge *>(context);
  if (step.target != nullptr && isProcessRelative(step.target) && !judge.respelled) {
    judge.respelled = true;
    TRSay("link \"", step.path, "\" on the lookup of root \"", judge.root,
          "\" leads by way of the process that reads it: the root is printed as the system "
          "reaches it",
          nullptr);
  }
  /* On POSIX '\' is a byte of a name to the system, and a separator to the
   * lookup: what the lookup reads of such a target is not what others
   * reading the root would reach. */
  if (step.target != nullptr && PLNativeSeparator != '\\' &&
      strchr(step.target, '\\') != nullptr)
    return passOver(judge.trust, judge.root,
                    "a link on its lookup holds '\\', which this system reads as part of a name");
  if (step.target != nullptr) {
    /* A link whose owner the program does not trust is still followed, as
     * the system follows it, but its spelling is not printed. */
    if (step.ownerStatus != 0)
      return passOver(judge.trust, judge.root, "its lookup leads nowhere");
    if (!isTrustedOwner(judge.trust, step.owner, true) && !judge.respelled) {
      judge.respelled = true;
      TRSay("link \"", step.path, "\" on the lookup of root \"", judge.root,
            "\" has an owner this program does not trust: the root is printed as the system "
            "reaches it",
            nullptr);
    }
    return true;
  }
  /* Every folder stood in is judged alike: a drive's or a share's root a
   * link leads to as much as the file system's own. */
  const char *named = step.isLast && !judge.respelled ? judge.root : step.path;
  /* The user's own installation, refused for a folder above it, is the
   * one the user plainly means. */
  return judgeFolder(judge.trust, named, step.ownerStatus, step.owner, step.writers,
                     step.isLast, step.isLast ? nullptr : judge.meant, true);
}

/* The trees the answer names, root/share/<type> and root/tools/<type> (the
 * type directory), where they are: what they hold is what programs read
 * and run, so no one the program does not trust may add to them, sticky
 * bit or not. */
bool areTreesTrusted(INTrust &trust, const char *typeDirectory, const char *root) {
  const char *type = FNLastSeparator(typeDirectory, 0);
  type = type != nullptr ? type + 1 : typeDirectory;
  char style = FNSeparatorOf(typeDirectory) != 0 ? FNSeparatorOf(typeDirectory) : '/';
  char share[FN_PATH_SIZE];
  size_t rootLength = strlen(root);
  bool separated = rootLength > 0 && FNIsSeparator(root[rootLength - 1]);
  snprintf(share, sizeof share, "%s%sshare%c%s", root, separated ? "" : (style == '\\' ? "\\" : "/"),
           style, type);
  const char *const trees[] = {share, typeDirectory};
  for (const char *tree : trees) {
    /* A tree that is a link is its own owner's word, wherever it leads. */
    PLOwner owner;
    unsigned writers = 0, treeMode;
    int status = PL.fileOwner(tree, &owner, &writers) == 0 ? 0 : -1;
    if (status != 0 && PL.fileMode(tree, &treeMode) != 0)
      continue; /* no such tree: nothing in it to read */
    char target[FN_PATH_SIZE];
    PLOwner named{};
    unsigned mode;
    PLFileIdentity id;
    if (DRReadLink(tree, target, sizeof target) >= 0 &&
        PL.fileStatus(tree, &mode, &id, &named) == 0 && !isTrustedOwner(trust, named))
      return passOver(trust, tree, nullptr, &named);
    if (!judgeFolder(trust, tree, status, owner, writers & (PL_EVERYONE_WRITES | PL_OTHERS_WRITE),
                     true, nullptr, true))
      return false;
  }
  return true;
}

} // namespace

INVerdict quorvel::internal::INJudgeRoot(INTrust &trust, INSearchPath *typeDirectory,
                                         bool installation, INRefusal *refusal) {
  INSearchPath root;
  strcpy(root.text, typeDirectory->text);
  FNParentKeepingRoot(root.text);
  FNParentKeepingRoot(root.text);
  if (FNRootLength(root.text, PLShareRoots) == 0)
    return passOverRoot(trust, root.text, "it is no full path");
  RootJudge judge{trust, root.text, isProcessRelative(root.text),
                  installation ? typeDirectory->text : nullptr};
  INLinkHops hops{0};
  static INLookupResult lookup; /* one search at a time; kept off the stack */
  const char *why = nullptr;
  switch (INLookUp(root.text, &lookup, &hops, judgeStep, &judge, true)) {
  case INLookupEnd::reached:
    break;
  case INLookupEnd::stopped:
    return INVerdict::passedOver;
  case INLookupEnd::unanswered:
    INRefuseUnanswered(refusal, lookup.link, errno);
    return INVerdict::refused;
  case INLookupEnd::tooManyLinks:
    why = "its lookup meets more than 40 symbolic links";
    break;
  case INLookupEnd::linkTooLong:
    why = "a link on its lookup is too long to read";
    break;
  case INLookupEnd::tooLong:
    why = "its lookup is too long to follow";
    break;
  }
  if (why != nullptr)
    return passOverRoot(trust, root.text, why);
  char *reached = lookup.reached.text;
  if (judge.respelled) {
    /* The values are joined from the root the system reaches. */
    char tail[sizeof typeDirectory->text];
    strcpy(tail, typeDirectory->text + strlen(root.text));
    size_t length = strlen(reached);
    if (length > 0 && FNIsSeparator(reached[length - 1]) && FNIsSeparator(tail[0]))
      reached[--length] = '\0';
    if (length + strlen(tail) >= INSearchLimit)
      return passOverRoot(trust, root.text, "its lookup is too long to follow");
    strcpy(typeDirectory->text, reached);
    strcat(typeDirectory->text, tail);
    strcpy(root.text, reached);
  }
  if (!areTreesTrusted(trust, typeDirectory->text, root.text))
    return INVerdict::passedOver;
  TRSay("root \"", root.text, "\": every link and folder on its lookup has an owner this "
        "program trusts",
        nullptr);
  return INVerdict::taken;
}
