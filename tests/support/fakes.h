// fakes.h - stand-ins for platform calls and output hooks, installed
// through PL or SYSetOutput to inject faults and record what was asked.
#pragma once

#include <stddef.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace qvtest {

// A heap that has nothing left.
inline void *failAllocate(size_t) { return nullptr; }
inline void *failAllocateZeroed(size_t, size_t) { return nullptr; }
inline void *failReallocate(void *, size_t) { return nullptr; }

// A process without a console: no standard stream has output.
inline int noConsole(FILE *) { return -1; }

// A sink that records each delivery.
struct Delivered {
  int flags;
  std::string text;
  bool operator==(const Delivered &) const = default;
};
inline std::vector<Delivered> delivered;
inline void recordSink(int flags, const char *text) {
  delivered.push_back({flags, text != nullptr ? text : "(null)"});
}

}  // namespace qvtest
