// box_program.cpp - a Windows GUI-subsystem program (no console of its own)
// for the message-box tests; built for Windows only.
//
//   box_program.exe                 routes one message with the box bit;
//                                   exits 0 when a box was shown and answered
//                                   with OK, 3 when none could be shown, 4
//                                   when a standard stream took the message.
//   box_program.exe --detached S    starts the above with no standard streams
//                                   at all and waits for it, at most S
//                                   seconds; exits with its status, 124 when
//                                   it had to be ended, 125 when it could
//                                   not be started.
//   box_program.exe --record FILE   routes messages of each icon through a
//                                   recording message box that appends
//                                   "caption|style|text" lines to FILE.
//   box_program.exe --locate FILE   registers argv[0] as a program of the
//                                   suite, every file's owner as named an
//                                   account no one trusts, the boxes
//                                   recorded in FILE; exits 0 when an
//                                   installation was found all the same.
//
// The caption is the program's name, the stem of argv[0].
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"
#include "quorvel/locator.h"
#include "quorvel/system.h"

namespace {

int answer = 0;           // the button of the box shown, 0 before any
FILE *record = nullptr;   // where --record writes the boxes asked for

int answeringBox(const char *text, const char *caption, unsigned style) {
  answer = PLDefault.messageBox(text, caption, style);
  return answer;
}

int recordingBox(const char *text, const char *caption, unsigned style) {
  fprintf(record, "%s|0x%04x|%s\n", caption, style, text);
  fflush(record);
  return 1;
}

// The program itself, again, as argv[0] and with no standard streams.
int runDetached(DWORD seconds) {
  char self[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  if (length == 0 || length >= sizeof self)
    return 125;
  char line[MAX_PATH + 3];
  snprintf(line, sizeof line, "\"%s\"", self);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES; // all three null
  PROCESS_INFORMATION child = {};
  if (!CreateProcessA(self, line, nullptr, nullptr, FALSE, DETACHED_PROCESS,
                      nullptr, nullptr, &startup, &child))
    return 125;
  CloseHandle(child.hThread);
  DWORD code = 124;
  if (WaitForSingleObject(child.hProcess, seconds * 1000) == WAIT_OBJECT_0)
    GetExitCodeProcess(child.hProcess, &code);
  else
    TerminateProcess(child.hProcess, 124);
  CloseHandle(child.hProcess);
  return static_cast<int>(code);
}

int recordBoxes(const char *file) {
  record = fopen(file, "wb");
  if (record == nullptr)
    return 2;
  PL.messageBox = recordingBox;
  SYMessage(1, "lost");          // no box asked for yet: to the stream
  SYMessage(0x41, "shown");      // asks for boxes; information icon
  SYMessage(1, "stop");
  SYMessage(2, "exclamation %d", 2);
  SYMessage(3, "exclamation %d", 3);
  SYMessage(66, "low memory");   // the low-memory warning's flags
  fclose(record);
  return 0;
}

// Every file as named belongs to an account the locator does not trust, so
// that the hit of the walk is passed over.
int foreignFileStatus(const char *path, unsigned *mode, PLFileIdentity *id, PLOwner *owner) {
  int status = PLDefault.fileStatus(path, mode, id, owner);
  if (status == 0 && owner != nullptr)
    snprintf(owner->name, sizeof owner->name, "%s", "S-1-5-21-1-2-3-4242");
  return status;
}

int locateRecordingBoxes(const char *file, const char *program) {
  record = fopen(file, "wb");
  if (record == nullptr)
    return 2;
  PL.messageBox = recordingBox;
  PL.fileStatus = foreignFileStatus;
  INRegisterProgram(program);
  fclose(record);
  return kelRoot != nullptr ? 0 : 5;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "--detached") == 0)
    return runDetached(static_cast<DWORD>(atoi(argv[2])));
  SYSetIdentity(argc > 0 ? argv[0] : nullptr);
  if (argc == 3 && strcmp(argv[1], "--record") == 0)
    return recordBoxes(argv[2]);
  if (argc == 3 && strcmp(argv[1], "--locate") == 0)
    return locateRecordingBoxes(argv[2], argv[0]);
  PL.messageBox = answeringBox;
  SYMessage(0x41, "Press OK to end the message-box test.");
  if (answer == 0)
    return 4;
  return answer == 1 ? 0 : 3;
}
