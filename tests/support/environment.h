// environment.h - sets and removes variables of the test process's own
// environment, as the runtime's getenv sees them, and gives a child its
// own "HOME".
#pragma once

#include <string.h>

#include <string>

#include "platform/platform.h"

namespace qvtest {

// On Windows the runtime cannot hold a variable set to "": setting the
// empty value removes it there (a child's environment can hold one; see
// ChildRequest::env).
void setEnv(const std::string &name, const std::string &value);
void unsetEnv(const std::string &name);

// The process's own environment but for "HOME", which is childHome: for a
// child started afresh, whose home text must be set before the directory
// service computes it (once per process).  Put into PL.environment.
inline const char *childHome;
inline const char *environmentWithChildHome(const char *name) {
  return strcmp(name, "HOME") == 0 ? childHome : PLDefault.environment(name);
}

}  // namespace qvtest
