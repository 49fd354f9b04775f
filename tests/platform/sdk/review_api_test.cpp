/*
 * Exercises a simulated store review in its two steps: a request that yields a token after a
 * delay, then a launch that uses the token to open a dialog. Answers arrive during Update, and a
 * launch reports back only once the dialog has been answered. The helper carries out the request
 * step for every test here.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/sdk/ReviewApi.h"

using namespace engine::sdk;

namespace {

struct RequestResult {
    bool ok = false;
    std::string error;
    std::optional<ReviewFlowInfo> info;
};

// The callback writes to a local variable, so it has to run before this function returns; the
// second Update gives it the full delay. An empty result means no answer came, which differs from
// an answer with ok false.
std::optional<RequestResult> Request(ReviewApi& api) {
    std::optional<RequestResult> result;
    api.RequestReview([&](bool ok, const std::string& error, std::optional<ReviewFlowInfo> info) {
        result = RequestResult{ok, error, info};
    });
    api.Update(0.f);
    EXPECT_FALSE(result) << "a request answers only after its delay";
    api.Update(api.options().requestDelay);
    return result;
}

}  // namespace

TEST(ReviewApi, RequestThenLaunchShowsADialogThatThePlayerAnswers) {
    for (const bool submitted : {true, false}) {
        ReviewApi api;
        const auto request = Request(api);
        ASSERT_TRUE(request);
        ASSERT_TRUE(request->ok);
        ASSERT_TRUE(request->info);

        std::optional<bool> launched;
        api.LaunchReview(*request->info, [&](bool ok, const std::string&) { launched = ok; });
        api.Update(1.f);
        ASSERT_TRUE(api.dialog());
        EXPECT_FALSE(launched) << "the launch answers only once the dialog is answered";

        api.AnswerReview(submitted);
        EXPECT_FALSE(api.dialog());
        api.Update(0.f);
        // The launch succeeds whether the player submitted or declined. Only lastAnswer tells the
        // two apart.
        EXPECT_EQ(launched, std::optional<bool>(true));
        EXPECT_EQ(api.lastAnswer(), submitted);
    }
}

TEST(ReviewApi, AFailingRequestGivesTheMessageAndNoToken) {
    ReviewOptions options;
    options.requestFails = true;
    options.requestError = "Store not installed";
    ReviewApi api(options);
    const auto request = Request(api);
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->ok);
    EXPECT_EQ(request->error, "Store not installed");
    EXPECT_FALSE(request->info);
}

TEST(ReviewApi, LaunchFailsWithAStaleTokenOrWhenConfiguredTo) {
    ReviewApi api;
    const auto request = Request(api);
    ASSERT_TRUE(request && request->info);
    std::optional<std::string> error;
    auto remember = [&](bool ok, const std::string& message) {
        EXPECT_FALSE(ok);
        error = message;
    };
    // An id that does not match the issued one is refused without opening a dialog, and the real
    // token stays usable below.
    api.LaunchReview(ReviewFlowInfo{request->info->id + 7}, remember);
    api.Update(0.f);
    EXPECT_EQ(error, "Invalid review flow info");
    EXPECT_FALSE(api.dialog());

    api.options().launchFails = true;
    api.LaunchReview(*request->info, remember);
    api.Update(0.f);
    EXPECT_EQ(error, api.options().launchError);
    EXPECT_FALSE(api.dialog());

    // A token launches one dialog only.
    api.options().launchFails = false;
    api.LaunchReview(*request->info, [](bool, const std::string&) {});
    api.AnswerReview(true);
    api.LaunchReview(*request->info, remember);
    api.Update(0.f);
    // The previous message was launchError, so this one must come from the last launch: answering
    // the dialog has used up the token.
    EXPECT_EQ(error, "Invalid review flow info");
}

TEST(ReviewApi, AutoAnswerClosesTheDialogOnTheNextUpdate) {
    ReviewOptions options;
    // False is an answer here, not a switch that turns automatic answering off: the dialog is
    // closed as declined.
    options.autoAnswer = false;
    ReviewApi api(options);
    const auto request = Request(api);
    ASSERT_TRUE(request && request->info);
    int launches = 0;
    api.LaunchReview(*request->info, [&](bool ok, const std::string&) { launches += ok; });
    api.Update(0.f);
    EXPECT_FALSE(api.dialog());
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(api.lastAnswer(), std::optional<bool>(false));
}
