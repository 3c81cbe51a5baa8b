// environment.h - sets and removes variables of the test process's own
// environment, as the runtime's getenv sees them.
#pragma once

#include <string>

namespace qvtest {

// On Windows the runtime cannot hold a variable set to "": setting the
// empty value removes it there (a child's environment can hold one; see
// ChildRequest::env).
void setEnv(const std::string &name, const std::string &value);
void unsetEnv(const std::string &name);

}  // namespace qvtest
