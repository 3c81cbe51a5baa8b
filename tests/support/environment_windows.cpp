// environment_windows.cpp - the test process's environment on Windows
// hosts, through the runtime's own copy that getenv reads.
#include "support/environment.h"

#include <stdlib.h>

namespace qvtest {

void setEnv(const std::string &name, const std::string &value) {
  _putenv_s(name.c_str(), value.c_str());
}

void unsetEnv(const std::string &name) { _putenv_s(name.c_str(), ""); }

}  // namespace qvtest
