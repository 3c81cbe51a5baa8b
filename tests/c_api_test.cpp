// c_api_test.cpp - runs the C caller of the public headers.
#include <gtest/gtest.h>

extern "C" int cApiSmoke(void);

TEST(CApi, HeadersServeCCallers) { EXPECT_EQ(cApiSmoke(), 0); }
