/* trust.cpp - the trust rule of the installation search (trust.h).
 *
 * Sections: who is trusted; saying what was passed over; folders and hits;
 * the root's whole lookup.
 */
#include "locator/trust.h"

#include <errno.h>
#include <string.h>

#include "locator/hints.h"
#include "locator/lookup.h"
#include "locator/trace.h"
#include "paths/directories_internal.h"
#include "paths/path_core.h"
#include "quorvel/path_texts.h"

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

/* Whether owner is one the program trusts.  A file with no owner is
 * trusted only on a volume that keeps none and holds the running program
 * too: whoever could write there could as well have replaced the program. */
bool isTrustedOwner(INTrust &trust, const PLOwner &owner) {
  if (owner.name[0] == '\0')
    return isOnProgramsVolume(trust, owner);
  if (PL.isSystemOwner(&owner))
    return true;
  if (!trust.privileged) {
    if (!trust.userAsked) {
      trust.userAsked = true;
      trust.userKnown = PL.effectiveOwner(&trust.user) == 0;
    }
    if (trust.userKnown && strcmp(owner.name, trust.user.name) == 0)
      return true;
  }
  const PLOwner *program = programOwner(trust);
  return program != nullptr && strcmp(owner.name, program->name) == 0;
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

/* Says on standard error, and in the trace, that file was passed over:
 * for its owner, when owner is given, else for why; then what the user
 * can do about it.  False, for the caller to give back. */
bool passOver(const INTrust &trust, const char *file, const char *why,
              const PLOwner *owner = nullptr) {
  if (owner != nullptr && owner->name[0] != '\0') {
    TRWarn("passed over \"", file, "\": owned by ", owner->name,
           ", whom this program does not trust", nullptr);
    why = "owned by";
  } else {
    if (owner != nullptr)
      why = !owner->ownerless ? "its owner cannot be told"
            : owner->remote   ? "it sits on another machine's volume, which keeps no owners"
                              : "it sits on a volume that keeps no owners, not the running "
                                "program's";
    TRWarn("passed over \"", file, "\": ", why, nullptr);
  }
  const INPassOverHint &row = INHintFor(why);
  TRHint(trust.privileged ? row.privileged : row.hint, nullptr);
  return false;
}

/* passOver for the root's lookup. */
INVerdict passOverRoot(const INTrust &trust, const char *root, const char *why) {
  passOver(trust, root, why);
  return INVerdict::passedOver;
}

} // namespace

/* ---- Folders and hits -------------------------------------------------- */

namespace {

/* Whether a folder (named as the line will name it; ownerStatus, owner and
 * writers as the system told them) may stand on an answer's way.  The
 * root must not be one everyone may write to; a folder above it may be,
 * when only their owners may remove what it holds (/tmp).  Either is
 * taken all the same under the one exception. */
bool judgeFolder(INTrust &trust, const char *named, int ownerStatus, const PLOwner &owner,
                 unsigned writers, bool isRoot) {
  if (ownerStatus != 0)
    return passOver(trust, named, "its owner cannot be told");
  if (!isTrustedOwner(trust, owner))
    return passOver(trust, named, nullptr, &owner);
  bool everyoneWrites = (writers & PL_EVERYONE_WRITES) != 0;
  bool ownersRemove = (writers & PL_OWNERS_REMOVE) != 0;
  if (everyoneWrites && (isRoot || !ownersRemove) &&
      everyoneMayReplaceProgram(trust, named, isRoot))
    return true;
  if (isRoot && everyoneWrites)
    return passOver(trust, named, "everyone may write to it");
  if (everyoneWrites && !ownersRemove)
    return passOver(trust, named, "everyone may write to it and remove or replace what it holds");
  return true;
}

} // namespace

bool quorvel::internal::INIsTrustedHit(INTrust &trust, const char *hit, const PLOwner &hitOwner,
                                       const char *typeDirectory) {
  if (!isTrustedOwner(trust, hitOwner))
    return passOver(trust, hit, nullptr, &hitOwner);
  INSearchPath folder;
  strcpy(folder.text, hit);
  size_t typeLength = strlen(typeDirectory);
  while (FNParentKeepingRoot(folder.text) && strlen(folder.text) >= typeLength) {
    PLOwner owner;
    unsigned writers = 0;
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
  const char *root; /* the root as it will be printed, unless respelled */
  bool respelled;   /* a link with an untrusted owner was met */
};

bool judgeStep(const INLookupStep &step, void *context) {
  RootJudge &judge = *static_cast<RootJudge *>(context);
  if (step.target != nullptr) {
    /* A link whose owner the program does not trust is still followed, as
     * the system follows it, but its spelling is not printed. */
    if (step.ownerStatus != 0)
      return passOver(judge.trust, judge.root, "its lookup leads nowhere");
    if (!isTrustedOwner(judge.trust, step.owner) && !judge.respelled) {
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
  return judgeFolder(judge.trust, named, step.ownerStatus, step.owner, step.writers,
                     step.isLast);
}

} // namespace

INVerdict quorvel::internal::INJudgeRoot(INTrust &trust, INSearchPath *typeDirectory,
                                         INRefusal *refusal) {
  INSearchPath root;
  strcpy(root.text, typeDirectory->text);
  FNParentKeepingRoot(root.text);
  FNParentKeepingRoot(root.text);
  if (FNRootLength(root.text, PLShareRoots) == 0)
    return passOverRoot(trust, root.text, "it is no full path");
  RootJudge judge{trust, root.text, false};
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
  TRSay("root \"", root.text, "\": every link and folder on its lookup has an owner this "
        "program trusts",
        nullptr);
  return INVerdict::taken;
}
