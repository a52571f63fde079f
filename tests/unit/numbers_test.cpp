#include <gtest/gtest.h>
#include "lpstage/record.h"
TEST(Numbers, Smoke) { double v; EXPECT_EQ(lpstage::read_number("          12", v), lpstage::NumberRead::ok); EXPECT_EQ(v, 12); }
