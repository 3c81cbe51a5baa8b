// host.h - what kind of system the tests run on, asked at run time, so that
// every test file compiles on every host and a host-only case skips itself.
#pragma once

#include "platform/platform.h"

namespace qvtest {

// Windows: drive letters, "C:" relative paths, ';' between "PATH" entries.
inline bool onWindows() { return PLPathListSeparator == ';'; }

}  // namespace qvtest
