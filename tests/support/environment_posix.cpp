// environment_posix.cpp - the test process's environment on POSIX hosts.
#include "support/environment.h"

#include <stdlib.h>

namespace qvtest {

void setEnv(const std::string &name, const std::string &value) {
  setenv(name.c_str(), value.c_str(), 1);
}

void unsetEnv(const std::string &name) { unsetenv(name.c_str()); }

}  // namespace qvtest
