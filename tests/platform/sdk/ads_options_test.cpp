/*
 * Checks the parser that turns comma-separated key=value text into AdsOptions. Good text yields a
 * filled options value; bad text yields an empty result and, if the caller passed a string for it,
 * a message. The refused inputs sit in a table, each with a fragment its message must contain.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sdk/MediationSdk.h"

using namespace engine::sdk;

TEST(ParseAdsOptions, EmptyTextGivesTheDefaults) {
    std::string error;
    const auto options = MediationSdk::ParseAdsOptions("", &error);
    // The fields may be read only after this check, because a refused text leaves no options to
    // look at.
    ASSERT_TRUE(options) << error;
    EXPECT_FLOAT_EQ(options->fill, 1.f);
    EXPECT_FLOAT_EQ(options->initDelay, 0.5f);
    EXPECT_FLOAT_EQ(options->countdown, 5.f);
    EXPECT_EQ(options->autoAnswer, AdAutoAnswer::Watch);
}

TEST(ParseAdsOptions, ReadsEveryKey) {
    std::string error;
    // The space before "latency" is deliberate input: it must not become part of the key.
    const auto options = MediationSdk::ParseAdsOptions(
        "fill=0.8, latency=1.5,fail=Timeout,init=0,countdown=3,answer=wait,revenue=0.05,seed=42",
        &error);
    ASSERT_TRUE(options) << error;
    EXPECT_FLOAT_EQ(options->fill, 0.8f);
    EXPECT_FLOAT_EQ(options->latency, 1.5f);
    EXPECT_EQ(options->fail, AdLoadFailure::Timeout);
    EXPECT_FLOAT_EQ(options->initDelay, 0.f);
    EXPECT_FLOAT_EQ(options->countdown, 3.f);
    EXPECT_EQ(options->autoAnswer, AdAutoAnswer::Wait);
    EXPECT_DOUBLE_EQ(options->revenue, 0.05);
    EXPECT_EQ(options->seed, 42u);
    EXPECT_TRUE(options->seedGiven);
    // seedGiven tells a seed chosen by the user from the one that stands when the key is absent.
    EXPECT_FALSE(MediationSdk::ParseAdsOptions("fill=1", nullptr)->seedGiven);
}

TEST(ParseAdsOptions, ALaterKeyWinsAndUnnamedKeysKeepTheirDefaults) {
    // Zero is a value like any other here: the second fill replaces 0.2 and is not taken as
    // missing.
    const auto options = MediationSdk::ParseAdsOptions("fill=0.2,fill=0", nullptr);
    ASSERT_TRUE(options);
    EXPECT_FLOAT_EQ(options->fill, 0.f);
    EXPECT_FLOAT_EQ(options->latency, AdsOptions{}.latency);
}

struct BadCase {
    std::string text;
    std::string errorMentions;
};

class ParseAdsOptionsBad : public ::testing::TestWithParam<BadCase> {};

// Besides its own fragment, every message must mention "--ads".
TEST_P(ParseAdsOptionsBad, IsRefusedWithAMessageNamingTheFault) {
    std::string error;
    EXPECT_FALSE(MediationSdk::ParseAdsOptions(GetParam().text, &error));
    EXPECT_NE(error.find(GetParam().errorMentions), std::string::npos) << error;
    EXPECT_NE(error.find("--ads"), std::string::npos) << error;
}

// A leading or trailing comma leaves an empty entry, which is refused like a key without "=".
// Names are case-sensitive, so "timeout" fails where "Timeout" passes. The seed 4294967296 is
// 2^32, one more than 32 unsigned bits can hold.
INSTANTIATE_TEST_SUITE_P(
    AdsOptionsTable, ParseAdsOptionsBad,
    ::testing::Values(
        BadCase{"fill", "key=value"}, BadCase{"fill=0.5,", "key=value"},
        BadCase{",fill=0.5", "key=value"}, BadCase{"colour=red", "unknown option \"colour\""},
        BadCase{"fill=1.5", "between 0 and 1"}, BadCase{"fill=-0.1", "between 0 and 1"},
        BadCase{"fill=0.5x", "must be a number"}, BadCase{"fill=", "must be a number"},
        BadCase{"latency=nan", "must be a number"}, BadCase{"latency=-1", "latency"},
        BadCase{"fail=Sometimes", "NoFill, Timeout or NetworkError"},
        BadCase{"fail=timeout", "NoFill, Timeout or NetworkError"},
        BadCase{"answer=maybe", "wait, watch or close"}, BadCase{"seed=-3", "seed"},
        BadCase{"seed=4294967296", "seed"}, BadCase{"seed=1.5", "seed"}));

// A refusal has a message to give, so this is the path on which a null error pointer matters.
TEST(ParseAdsOptions, WorksWithoutAnErrorOut) {
    EXPECT_FALSE(MediationSdk::ParseAdsOptions("fill=2", nullptr));
}
