// The entry: the shape of the call, the path argument, the status answered.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/root_call.h"
#include "support.h"

using namespace testing_support;

namespace {

// The two numbers are the output count, then the input count. With both wrong (0 outputs, 2
// inputs) the input message comes back, so the input count is checked first.
TEST(Gateway, RefusesAWrongCallBeforeTouchingAnything) {
    EXPECT_EQ(stage("x", 1, 0).error, "lpstage requires 1 input arguments");
    EXPECT_EQ(stage("x", 0, 2).error, "lpstage requires 1 input arguments");
    EXPECT_EQ(stage("x", 0, 1).error, "lpstage requires 1 output argument");
    EXPECT_EQ(stage("x", 2, 1).error, "lpstage requires 1 output argument");
    // 101 is the shortest length refused. The empty trail shows that the refusal comes before any
    // reading prints.
    const Call call = stage(std::string(101, 'a'));
    EXPECT_EQ(call.error, "path length must be less than 100");
    EXPECT_EQ(call.trail, "");
}

TEST(Gateway, TakesARootOfExactlyOneHundredCharacters) {
    TempRoot dir;
    std::string root = dir.root + "/";
    // Pads with r up to 100: a root of 21 characters with its slash gets 79. That prefix must not
    // itself pass 100, or the unsigned subtraction wraps.
    root += std::string(100 - root.size(), 'r');
    ASSERT_EQ(root.size(), 100u);
    std::filesystem::create_directories(root + "/tmp");
    std::filesystem::copy_file(LPSTAGE_FIXTURES "/netlib/afiro.mps", root + "/tmp/in.mps");
    const Call call = stage(root);
    EXPECT_EQ(call.status, 0) << call.trail;
    EXPECT_EQ(call.trail, success_trail);
    EXPECT_TRUE(exists(root + "/tmp/default.mat"));
}

TEST(Gateway, UsesThePrefixAsWritten) {
    char name[lpstage::filename_length + 1];
    ASSERT_TRUE(lpstage::compose_filename("", 0, "/tmp/in.mps", name));
    EXPECT_STREQ(name, "/tmp/in.mps");
    ASSERT_TRUE(lpstage::compose_filename("a b/", 4, "/tmp/default.mat", name));
    // The prefix is joined byte for byte, so its own trailing slash stays and doubles.
    EXPECT_STREQ(name, "a b//tmp/default.mat");
    const std::string longest(100, 'x');
    // The longest case is 100 + 16 = 116 characters, plus the terminator.
    ASSERT_TRUE(lpstage::compose_filename(longest.c_str(), 100, "/tmp/default.mat", name));
    EXPECT_EQ(std::string(name), longest + "/tmp/default.mat");
}

TEST(Gateway, AnEmptyArgumentReadsTmpInMps) {
    // An empty root leads outside any TempRoot, to a path that a file on the machine could make
    // readable.
    if (exists("/tmp/in.mps")) GTEST_SKIP() << "/tmp/in.mps exists on this machine";
    const Call call = stage("");
    EXPECT_EQ(call.status, -1);
    EXPECT_EQ(call.trail,
              " rdmps : cannot open input file /tmp/in.mps : No such file or directory STATUS NONZERO");
}

TEST(Gateway, AnswersMinusOneForAStoppedReading) {
    TempRoot dir;
    // This directory is never created, so the open fails. That is answered by status and trail,
    // with error left empty, unlike a wrong call.
    const Call call = stage(dir.root + " with blanks \xC3\xA9");
    EXPECT_EQ(call.status, -1);
    EXPECT_EQ(call.error, "");
    EXPECT_NE(call.trail.find(dir.root + " with blanks \xC3\xA9/tmp/in.mps"), std::string::npos);
}

}  // namespace
