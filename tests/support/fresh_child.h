// fresh_child.h - makes the death tests of a scope re-execute the test
// binary, so that each child starts with the process-wide state untouched
// (no handlers registered, no capture ever opened, no directory service).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace qvtest {

class FreshChildren {
public:
  FreshChildren() : style_(GTEST_FLAG_GET(death_test_style)) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  ~FreshChildren() { GTEST_FLAG_SET(death_test_style, style_); }
  FreshChildren(const FreshChildren &) = delete;
  FreshChildren &operator=(const FreshChildren &) = delete;

private:
  std::string style_;
};

}  // namespace qvtest
