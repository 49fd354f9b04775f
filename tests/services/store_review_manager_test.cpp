/*
 * Checks that the rate-us request reaches the review API at most once per installation, whatever
 * becomes of it. ShowRateUs on the facade sets a key in the engine's store at once, later frames
 * carry the request and the answer, and the tests compare the key, the request count and the
 * manager's pending review info. Each test starts in the game scene with automatic answers on.
 */
#include "services/StoreReviewManager.h"

#include <gtest/gtest.h>

#include "platform/store/KeyValueStore.h"
#include "tests/services/ServicesFixture.h"

namespace {

class ReviewTest : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        hubOptions.review.autoAnswer = true;
        Boot();
        // Asked from the game scene, where the review object lives and dies.
        ASSERT_TRUE(RunUntil([&] { return engine->activeSceneIndex() == 1; }, 3.f));
    }
    engine::sdk::ReviewApi& Review() { return hub->review(); }
};

TEST_F(ReviewTest, TheReviewIsRequestedOncePerInstallation) {
    facade->ShowRateUs();
    EXPECT_EQ(engine->store().GetInt(StoreReviewManager::kRateUsKey), 1) << "marked at once";
    facade->ShowRateUs();
    Run(1.f);
    EXPECT_EQ(Review().requestCount(), 1);
    EXPECT_EQ(Review().lastAnswer(), std::optional<bool>(true));
    auto* manager = engine->FindObjectOfType<StoreReviewManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->_playReviewInfo.has_value());
    facade->ShowRateUs();
    Run(1.f);
    EXPECT_EQ(Review().requestCount(), 1);
}

// The stored key alone blocks the request: with 1 written beforehand the count stays 0, although
// this run never asked.
TEST_F(ReviewTest, AnEarlierInstallationAnswerIsKept) {
    engine->store().SetInt(StoreReviewManager::kRateUsKey, 1);
    facade->ShowRateUs();
    Run(1.f);
    EXPECT_EQ(Review().requestCount(), 0);
}

// The key is set before the outcome is known, so a failure uses up the only attempt.
TEST_F(ReviewTest, AFailedRequestIsNeverRepeated) {
    Review().options().requestFails = true;
    facade->ShowRateUs();
    Run(1.f);
    EXPECT_EQ(Review().requestCount(), 1);
    EXPECT_FALSE(Review().dialog().has_value());
    EXPECT_FALSE(Review().lastAnswer().has_value());
    facade->ShowRateUs();
    Run(1.f);
    EXPECT_EQ(Review().requestCount(), 1);
}

TEST_F(ReviewTest, TheDialogWaitsForThePlayer) {
    // With no automatic answer the dialog stays open, and the manager holds its review info until
    // AnswerReview and a few more frames have passed.
    Review().options().autoAnswer.reset();
    facade->ShowRateUs();
    Run(1.f);
    ASSERT_TRUE(Review().dialog().has_value());
    auto* manager = engine->FindObjectOfType<StoreReviewManager>();
    EXPECT_TRUE(manager->_playReviewInfo.has_value());
    Review().AnswerReview(false);
    Run(0.2f);
    EXPECT_FALSE(manager->_playReviewInfo.has_value());
}

}  // namespace
