/* hints.cpp - the hint after each reason a file is passed over (hints.h).
 *
 * Sections: the table; the choice of an installation; a hint composed.
 */
#include "locator/hints.h"

#include <string.h>

/* ---- The table --------------------------------------------------------- */

const quorvel::internal::INPassOverHint quorvel::internal::INPassOverHints[] = {
    {"owned by",
     "if you trust its owner, ask them or an administrator to give it to root",
     "if you trust its owner, ask them or an administrator to give it to the Administrators "
     "group (Properties, Security, Advanced, Owner)",
     "a privileged program trusts only root and its own file's owner: have an administrator "
     "give it to one of them",
     "a privileged program trusts only the system and its own file's owner: have an "
     "administrator give it to one of them"},
    {"owned by someone outside this user namespace",
     "a user namespace shows the files of every user it does not map as someone outside it, "
     "whom no program inside can tell apart: start the program outside the namespace, or map "
     "the installation's owner into it",
     nullptr,
     "a privileged program takes no file of someone outside its user namespace: start it "
     "outside the namespace",
     nullptr},
    {"its owner cannot be told",
     "keep the installation where the system records owners",
     "keep the installation on a volume that records owners and permission lists (NTFS)",
     "have an administrator install the program where the system records owners",
     "have an administrator install the program on a volume that records owners (NTFS)"},
    {"it sits on a volume that keeps no owners, not the running program's",
     "start the suite's programs from that volume",
     "start the suite's programs from that volume",
     "have an administrator keep the program and its installation on one volume",
     "have an administrator keep the program and its installation on one volume"},
    {"it sits on another machine's volume, which keeps no owners",
     "copy the installation to a volume of this machine",
     "copy the installation to a volume of this machine",
     "have an administrator install the program on a volume of this machine",
     "have an administrator install the program on a volume of this machine"},
    {"everyone may write to it and remove or replace what it holds",
     "ask its owner to take write access from everyone (chmod o-w), or to let only owners "
     "remove what it holds, as /tmp does (chmod +t)",
     "ask its owner to take from Everyone, Users and Authenticated Users the right to create "
     "files and folders and to delete what it holds, in its permission list (Properties, "
     "Security)",
     "have an administrator take write access from everyone on that folder, or set its sticky "
     "bit",
     "have an administrator take from Everyone, Users and Authenticated Users the right to add "
     "to that folder or delete from it"},
    {"everyone may write to it",
     "ask its owner to take write access from everyone (chmod o-w), or install elsewhere",
     "ask its owner to take from Everyone, Users and Authenticated Users the right to create "
     "files and folders in it, in its permission list (Properties, Security), or install "
     "elsewhere",
     "have an administrator take write access from everyone on that folder",
     "have an administrator take from Everyone, Users and Authenticated Users the right to add "
     "to that folder"},
    {"someone this program does not trust may write to it and remove or replace what it holds",
     "ask its owner to take write access from its group and from other users' entries in its "
     "permission list (chmod g-w, setfacl -b), or to let only owners remove what it holds "
     "(chmod +t)",
     nullptr,
     "have an administrator take write access on that folder from its group and from other "
     "users' permission list entries",
     nullptr},
    {"someone this program does not trust may write to it",
     "ask its owner to take write access from its group and from other users' entries in its "
     "permission list (chmod g-w, setfacl -b), or install elsewhere",
     nullptr,
     "have an administrator take write access on that folder from its group and from other "
     "users' permission list entries",
     nullptr},
    {nullptr, nullptr, nullptr,
     "a privileged program takes only an installation root or its own file's owner owns: ask "
     "an administrator",
     "a privileged program takes only an installation the system or its own file's owner "
     "owns: ask an administrator"},
};

const char quorvel::internal::INUnansweredHint[] =
    "the system could not say whether this file is there (a loop of symbolic links on the way, "
    "a failing disk or network share): mend that, or start the program by a path that avoids "
    "it";

// Scans the rows in order and compares whole strings, so "owned by" does not catch the longer
// reason that begins with the same words. The scan has no count to stop it: the row with the null
// reason must stay last, and a row placed after it would never be reached. The reason passed in
// must not be null. The result refers to the static table, so it stays valid and nobody frees it.
const quorvel::internal::INPassOverHint &quorvel::internal::INHintFor(const char *reason) {
  const INPassOverHint *row = INPassOverHints;
  // The null test has to come first, since strcmp may not be given the last row's null reason.
  while (row->reason != nullptr && strcmp(row->reason, reason) != 0)
    row++;
  return *row;
}

/* ---- The choice of an installation ------------------------------------- */

namespace {

/* A bounded text being written: whatever does not fit marks it failed. */
struct Text {
  char *out;
  // The whole capacity of out in bytes, the terminating zero included.
  size_t size;
  // Characters written so far, without the terminating zero; the next piece starts at this offset.
  size_t length;
  // Once false it stays false, so a run of add calls needs only one check at its end.
  bool fits;
};

// Appends a piece whole or not at all. After a failure every later piece is dropped too, even one
// short enough to fit, so the text never has a gap in its middle. The length is given separately
// because a caller may pass a pointer into a longer string and want one character of it.
void add(Text &text, const char *piece, size_t length) {
  // The comparison is >= to keep a byte for the terminator: with size 8 and length 5, a piece of 2
  // fits and a piece of 3 is refused.
  if (!text.fits || text.length + length >= text.size) {
    text.fits = false;
    return;
  }
  memcpy(text.out + text.length, piece, length);
  text.length += length;
  text.out[text.length] = '\0';
}

void add(Text &text, const char *piece) { add(text, piece, strlen(piece)); }

/* value as a POSIX shell reads it: as it is when it holds only characters
 * no shell treats apart, else in single quotes, each ' written '\''. */
void addShellWord(Text &text, const char *value) {
  // The value goes out bare when the run of listed characters spans all of it. A space, a quote, a
  // dollar sign or a tilde ends the run early and forces quoting, so /opt/my suite becomes
  // '/opt/my suite'.
  if (strspn(value, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+,:@%") ==
      strlen(value)) {
    add(text, value);
    return;
  }
  // Nothing can be escaped inside a shell's single quotes, so each quote in the value closes the
  // string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  add(text, "'");
  for (const char *at = value; *at != '\0'; at++)
    add(text, *at == '\'' ? "'\\''" : at, *at == '\'' ? 4 : 1);
  add(text, "'");
}

/* value in PowerShell's single quotes, each ' written twice. */
void addPowerShellWord(Text &text, const char *value) {
  // Quotes are written even around a plain value, because PowerShell needs a string on the right
  // of the assignment; it's becomes 'it''s'.
  add(text, "'");
  for (const char *at = value; *at != '\0'; at++)
    add(text, *at == '\'' ? "''" : at, *at == '\'' ? 2 : 1);
  add(text, "'");
}

/* How to choose the installation meant with the variable, as the user's
 * system sets it; its value the type directory meant, where it is known. */
void addChoice(Text &text, const INHintCase &hintCase) {
  const char *meant = hintCase.typeDirectory;
  if (!hintCase.homePlatform) {
    add(text, "choose the installation you mean with QUORVEL_INSTALL_DIR=");
    // Only a real directory goes through the quoting. The placeholder is added as it stands, since
    // its angle brackets and space would otherwise put it in quotes.
    if (meant != nullptr)
      addShellWord(text, meant);
    else
      add(text, "<type directory>");
    return;
  }
  // Here the placeholder stands in for the value in all three commands, so in the PowerShell one
  // it does appear in quotes.
  const char *value = meant != nullptr ? meant : "<type directory>";
  add(text, "choose the installation you mean: set QUORVEL_INSTALL_DIR=");
  // Left without quotes because cmd's set would store them as part of the value.
  add(text, value);
  add(text, " in cmd, $env:QUORVEL_INSTALL_DIR = ");
  addPowerShellWord(text, value);
  add(text, " in PowerShell, or for every program started afterwards setx "
            "QUORVEL_INSTALL_DIR \"");
  add(text, value);
  add(text, "\" (or the system settings' environment variables, then sign in again)");
  if (meant == nullptr)
    add(text, ", a type directory being root\\tools\\<type>, such as C:\\Suite\\tools\\pcb");
}

} // namespace

/* ---- A hint composed --------------------------------------------------- */

int quorvel::internal::INHintText(const char *reason, const INHintCase &hintCase, char *out,
                                  size_t size) {
  // A size of zero starts the text as failed, so out is never touched and the result is -1.
  Text text{out, size, 0, size > 0};
  // Makes out a valid empty string at once, so it is terminated even if the very first piece does
  // not fit.
  if (text.fits)
    out[0] = '\0';
  const INPassOverHint &row = INHintFor(reason);
  // Returns before addChoice, which is what keeps the variable out of a privileged program's hint.
  if (hintCase.privileged) {
    // A row without home platform wording falls back to its POSIX wording. Every row, the general
    // one included, has privilegedPosix, so advice cannot be null here; a new row must fill it as
    // well.
    const char *advice = hintCase.homePlatform && row.privilegedHome != nullptr
                             ? row.privilegedHome
                             : row.privilegedPosix;
    add(text, advice);
    return text.fits ? static_cast<int>(text.length) : -1;
  }
  // Null only for the general row, which has neither wording. A listed row that leaves home null,
  // such as the one about a user namespace, gives its POSIX advice on either platform.
  const char *advice = hintCase.homePlatform && row.home != nullptr ? row.home : row.posix;
  /* Root takes no other user's files: another user's own tree is theirs
   * to run, not root's to be given. */
  if (hintCase.asRoot && row.reason != nullptr && strcmp(row.reason, "owned by") == 0)
    advice = "the program runs as the superuser, which takes no other user's files: start it "
             "as their owner rather than as root (sudo)";
  // Without advice the joining "; or " is left out too, and the hint opens directly with the
  // choice.
  if (advice != nullptr) {
    add(text, advice);
    add(text, "; or ");
  }
  addChoice(text, hintCase);
  // Only a reason the table does not list gets this ending, since the hint then has no specific
  // advice to offer.
  if (row.reason == nullptr)
    add(text, "; QUORVEL_TRACE=1 shows the whole search");
  // One check covers every piece added above. On -1 out may still hold the pieces that came before
  // the failure, so a caller has to look at the result before using the text.
  return text.fits ? static_cast<int>(text.length) : -1;
}
