// The HUD tells the player the truth: each purchase button looks like what a
// press on it does, and what covers the game takes the presses meant for it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/GameScene.h"
#include "app/GameSession.h"
#include "app/SdkOverlays.h"
#include "game/boosts/NoVideoNotice.h"
#include "game/boosts/Popup.h"
#include "game/presentation/CameraMovement.h"
#include "game/progression/MergeManager.h"
#include "game/progression/PurchaseButtonFace.h"
#include "game/progression/RoadsManager.h"
#include "game/progression/StationManager.h"
#include "game/state/UIManager.h"
#include "game/traffic/Configurations.h"
#include "game/traffic/PoolManager.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "services/ServiceSdks.h"
#include "services/ZorbelSdkManager.h"
#include "tests/support/PlayedGame.h"

namespace {

using Look = PurchaseButtonFace::Look;

// A game on saved progress, in its game scene with the advert question answered.
class Hud : public ::testing::Test, public engine::testing_support::PlayedGame {
public:
    void Start(const std::map<std::string, int>& ints, double money, const std::string& ads = "",
               bool answerConsent = true) {
        engine::Log::SetEchoToStderr(false);
        GameOptions options;
        options.assetsDir = std::string(LOOPWAY_SOURCE_DIR) + "/assets";
        options.ads = ads;
        std::string error;
        session = GameSession::Start(options, &error);
        ASSERT_TRUE(session) << error;
        for (const auto& [key, value] : ints) e().store().SetInt(key, value);
        e().store().SetFloat("Money", static_cast<float>(money));
        Seconds(0.5f);
        if (answerConsent) TapAt(CentreOf("ConsentYes"));
        Seconds(1.5f);  // the splash fills and the game scene opens
        ASSERT_NE(UIManager::Instance, nullptr);
    }

    PurchaseButtonFace* FaceOf(const std::string& button) {
        engine::Button* b = e().ui().FindButton(button);
        return b ? b->GetComponent<PurchaseButtonFace>() : nullptr;
    }
    engine::GameObject* Child(engine::GameObject& parent, const std::string& name) {
        for (engine::Transform* t : parent.transform().children())
            if (t->gameObject().name == name) return &t->gameObject();
        return nullptr;
    }
};

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

struct Expected {
    const char* button;
    Look look;
    const char* needs;
};

struct FaceCase {
    const char* what;
    std::map<std::string, int> store;
    double money;
    std::vector<Expected> buttons;
};

// Every state a purchase button can be in, on saved progress that puts it there.
TEST_F(Hud, EachPurchaseButtonLooksLikeWhatAPressDoes) {
    const FaceCase cases[] = {
        {"a new game in the tutorial",
         {},
         100,
         {{"AddRoad", Look::Buy, ""},
          {"AddStation", Look::Unavailable, ""},
          {"AddCar", Look::Max, "needs a road"}}},
        {"the first road bought, station C still locked",
         {{"NumOfRoadsUnlocked", 1}, {"onBoardingStep", 1}},
         100,
         {{"AddRoad", Look::Max, "needs C"}, {"AddCar", Look::Buy, ""}}},
        {"after the tutorial, short of coins",
         {{"NumOfRoadsUnlocked", 1}, {"isOnBoardingPlayed", 1}, {"onBoardingStep", 4}},
         30,
         {{"AddStation", Look::Advert, ""}, {"AddCar", Look::Buy, ""}}},
        {"every station and road bought",
         {{"NumOfRoadsUnlocked", 13},
          {"NumOfStatesUnlocked", 8},
          {"isOnBoardingPlayed", 1},
          {"onBoardingStep", 4}},
         1e6,
         {{"AddRoad", Look::Max, ""}, {"AddStation", Look::Max, ""}}},
    };
    std::map<Look, std::tuple<float, float, float>> faceColours;
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Start(c.store, c.money);
        Frames(2);
        for (const Expected& want : c.buttons) {
            SCOPED_TRACE(want.button);
            PurchaseButtonFace* face = FaceOf(want.button);
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->look(), want.look);
            EXPECT_EQ(face->needsText(), want.needs);
            ASSERT_TRUE(face->needs && face->button && face->badge);
            EXPECT_EQ(face->needs->text, want.needs) << "the line under the button";
            EXPECT_EQ(face->badge->activeSelf(), want.look == Look::Advert);
            const glm::vec4 colour = face->button->face()->drawColor();
            EXPECT_EQ(colour.w, 1.f) << "an opaque face, not a see-through tint";
            faceColours[want.look] = {colour.x, colour.y, colour.z};
            if (want.look != Look::Advert) continue;
            // The play-advert badge sits on the top edge and covers no text.
            const engine::Rect badge = engine::ScreenRectOf(*face->badge);
            for (engine::Label* text : {face->title, face->price}) {
                const engine::Rect r = engine::ScreenRectOf(text->gameObject());
                EXPECT_FALSE(Overlap(badge, r)) << text->text;
            }
        }
        session.reset();
    }
    // Buy, advert and unavailable (which a MAX shares) each have a face of their own.
    ASSERT_EQ(faceColours.size(), 4u);
    std::set<std::tuple<float, float, float>> distinct;
    for (const auto& [look, rgb] : faceColours) distinct.insert(rgb);
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_EQ(faceColours[Look::Max], faceColours[Look::Unavailable]);
}

// The advert question is a modal dialog over a dimmed screen: until it is
// answered no press buys, taps or drags, wherever it lands.
TEST_F(Hud, TheAdvertQuestionTakesEveryPressAndDragUntilItIsAnswered) {
    Start({}, 100, "", false);
    engine::GameObject* backdrop = e().Find("ConsentBackdrop");
    engine::GameObject* card = e().Find("ConsentDialog");
    ASSERT_TRUE(backdrop && card) << "the question is up on a first start";
    const engine::Rect dim = engine::ScreenRectOf(*backdrop);
    EXPECT_EQ(dim, engine::Rect(0, 0, 720, 1280)) << "the whole frame is dimmed";
    EXPECT_LT(backdrop->GetComponent<engine::Image>()->color.w, 1.f);
    EXPECT_GT(backdrop->GetComponent<engine::Image>()->color.w, 0.3f);
    EXPECT_EQ(engine::ScreenRectOf(*card).center(), glm::vec2(360, 640));

    auto* camera = e().FindObjectOfType<CameraMovement>();
    ASSERT_TRUE(camera && RoadsManager::Instance && Configurations::Instance);
    const glm::vec3 view = camera->transform().position();
    const glm::vec2 road = CentreOf("AddRoad");
    TapAt(road);
    TapAt({360, 900});  // open ground
    TapAt({-30, 640});  // the bar beside a narrow frame
    backend.QueueDrag({150, 900}, {600, 500}, 20);
    Frames(30);
    backend.QueueDrag({360, 640}, {100, 300}, 20);  // from the card itself
    Frames(30);
    EXPECT_EQ(e().store().GetInt("NumOfRoadsUnlocked", 0), 0) << "no road bought under it";
    EXPECT_EQ(UIManager::Instance->money, 100);
    EXPECT_EQ(Configurations::Instance->currentNoOfTaps, 0) << "no fever tap";
    EXPECT_EQ(camera->transform().position(), view) << "no drag of the map";

    TapAt(CentreOf("ConsentYes"));
    Frames(2);
    EXPECT_FALSE(backdrop->activeInHierarchy());
    TapAt(road);
    EXPECT_EQ(e().store().GetInt("NumOfRoadsUnlocked", 0), 1) << "answered: the road button buys";
}

// With no video to show, an advert-badged button and a popup's Claim say so
// and change nothing else: nothing bought, the popup open, the badge still on.
TEST_F(Hud, WithNoVideoTheAdvertRouteSaysSoAndChangesNothingElse) {
    Start({{"NumOfRoadsUnlocked", 1}, {"isOnBoardingPlayed", 1}, {"onBoardingStep", 4}}, 30,
          "fill=0");
    Seconds(2);
    auto* notice = e().FindObjectOfType<NoVideoNotice>();
    ASSERT_TRUE(notice && notice->label && StationManager::Instance && UIManager::Instance);
    EXPECT_FALSE(notice->shown());
    ASSERT_EQ(FaceOf("AddStation")->look(), Look::Advert);

    TapAt(CentreOf("AddStation"));
    EXPECT_TRUE(notice->shown());
    EXPECT_EQ(notice->label->text, "No video right now, try again in a moment");
    Seconds(1);
    EXPECT_EQ(StationManager::Instance->noOfUnlockedStations, 2) << "nothing bought";
    EXPECT_EQ(UIManager::Instance->money, 30);
    EXPECT_EQ(FaceOf("AddStation")->look(), Look::Advert) << "still offered for an advert";
    Seconds(NoVideoNotice::kShownSeconds);
    EXPECT_FALSE(notice->shown()) << "a moment, not for good";

    Popup* popup = UIManager::Instance->cashMultiplierPopup;
    ASSERT_NE(popup, nullptr);
    UIManager::Instance->ShowPopup(Enums::PopupType::CashMultiplierPopup);
    Seconds(1);
    TapAt(CentreOf("Claim"));
    EXPECT_TRUE(notice->shown());
    Seconds(1);
    EXPECT_TRUE(popup->gameObject().activeInHierarchy()) << "the offer stays open";
    EXPECT_FALSE(UIManager::Instance->isCashMultiplierActive);
}

// An advert that closes itself at the end of its countdown: the press the
// player meant for its Close button lands a moment later on the MERGE button
// underneath, and must not start a merge.
TEST_F(Hud, APressJustAfterAnAdvertHasGoneDoesNotReachTheButtonUnderIt) {
    Start({{"isOnBoardingPlayed", 1}, {"onBoardingStep", 4}}, 1000, "countdown=1");
    OpenRoadsForTesting(e(), 1);
    for (int i = 0; i < 3; ++i) {
        PoolManager::Instance->AddCar("car1x", RoadsManager::Instance->GetRandomPath());
        Seconds(0.8f);
    }
    for (int i = 0; i < 600 && !ZorbelSdkManager::Agent()->IsRewardedAvailable(); ++i) Frames(1);
    ASSERT_TRUE(MergeManager::Instance);
    const glm::vec2 merge = CentreOf("Merge");
    ASSERT_EQ(e().ui().ButtonAt(merge)->gameObject().name, "Merge");

    int rewards = 0;
    ZorbelSdkManager::Agent()->ShowRewardedVideo(
        ZorbelSdkManager::RewardedPlacementName::CashReward, [&rewards] { ++rewards; }, nullptr);
    const auto& mediation = ServiceSdks::Hub().mediation();
    for (int i = 0; i < 600 && (rewards == 0 || mediation.activeAdvert()); ++i) Frames(1);
    ASSERT_EQ(rewards, 1) << "the advert closed itself with its reward";
    TapAt(merge);
    EXPECT_EQ(MergeManager::Instance->RunningMerges(), 0) << "the press went nowhere";
    Seconds(SdkOverlays::kAfterAdvertSeconds);
    TapAt(merge);
    EXPECT_EQ(MergeManager::Instance->RunningMerges(), 1) << "a moment later MERGE merges";
}

}  // namespace
