// tree_language.h - the language a fake system (support/fake_system.h) and
// a start are written in, one fact a line: the locator's rule table writes
// its rows in it, and the locator fuzz target reads its inputs as it.
//
//   x /i/tools/pcb/bin/basefind.exe    the installation's locator
//   l /usr/bin/bf /i/tools/pcb/bin/basefind.exe
//   own /i uid 1001                    /i belongs to another user
//   cwd /w/tools/dflt
//   PATH=/nowhere|/usr/bin             two entries on every host
//   argv0 bf                           started as "bf": found along PATH
//
// Words (a line is "word rest"; rest is taken byte for byte):
//   x path | f path | d path   a program, a plain file, a directory
//   l path target              a symbolic link to target as written, relative
//                              or absolute (path holds no blank; no target:
//                              no link, the system refuses to make one)
//   own path [owner]           the entry's owner, a link's own ("uid N"; every
//                              entry's is "uid 1000", the root's "uid 0";
//                              none given: it cannot be told)
//   w path                     everyone may write to the entry
//   t path | sticky path       only owners remove the folder's entries
//   dacl path descriptor       the entry's permission list, in the home
//                              platform's descriptor language (read there)
//   untold path                the file's identity cannot be had
//   unanswered path REASON     every status query and readlink of path, as the
//                              library writes it ('\' read as '/'), fails as
//                              one the system cannot answer: errno REASON,
//                              EIO, EOVERFLOW or ELOOP
//   ownerless path [N]         a volume that keeps no owners is mounted there
//                              (at most four); N: the serial its identities
//                              give (else one of its own)
//   volume path serial name    what the system tells of the volume mounted at
//          [remote]            path: the serial its identities give, its name
//                              unique on the machine ("-": none), another
//                              machine's
//   mainvolume N               the serial of the volume of every other entry (7)
//   drive D: path              the home platform's drive D: is the folder path:
//                              a path or a link's target "D:\..." is read there
//   cwd path | nocwd           the working directory, as the system reports
//                              it ("", "." and ".." parts dropped), or none
//                              readable
//   self text                  the system's record of the running program
//                              (no line: the system keeps none)
//   user owner | privileged    the user the process acts as | a set-user-ID run
//   name owner text            the name the system shows for owner ("name uid
//                              2002 mallory"; none: shown by number)
//   outsider owner             owner shows as outside the process's user
//                              namespace
//   writer path owner          owner may write to the entry by a group or a
//                              permission list entry
//   NAME=value                 the variable NAME ('=' before any blank); in
//                              "PATH", '|' separates entries as the host does
//   argv0 text | arg text      the argument vector: argv[0] (no line: no
//                              vector at all), then up to 16 arguments
//   fail N | failfrom N        allocation N fails | N and every later one
//
// The lines may come in any order: the entries are made first, in order,
// each path made absolute against the last working directory given (a
// later entry at a path replaces an earlier one, and a folder above an
// entry is made when missing); then the volumes; then what the lines say of
// entries, in order.  The last cwd, self, user, mainvolume and variable
// line of a kind wins.
#pragma once

#include <string>
#include <vector>

#include "support/failing_heap.h"

namespace qvtest {

// What the lines say of the start, beside the system they lay out.
struct TreeStart {
  bool hasArgv0 = false;           // an argument vector at all
  std::string argv0;               // its argv[0]
  std::vector<std::string> args;   // the arguments after it
  HeapPlan plan;                   // the allocations that fail
  std::vector<std::string> unread; // lines in no word's form, or about no entry
};

// Lays lines out on the fake system as it stands (resetFakeSystem first for
// an empty one), then settles it (settleFakeSystem).
TreeStart layOutTree(const std::vector<std::string> &lines);

}  // namespace qvtest
