/*
 * Checks tweens that act on UI graphics: fading a label, changing its colour and filling a bar.
 * Each test starts tweens on the fixture's label or bar, advances the engine frame by frame and
 * then reads the graphic's values. The main rule is ownership: a tween belongs to the object it
 * was started on, so killing by transform and killing by graphic stop different tweens.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/tween/TweenManager.h"
#include "platform/ui/UiTweens.h"
#include "tests/platform/ui/UiScene.h"

namespace engine {
namespace {

using testing::kFrame;
using testing::UiScene;

// A floating money text: a label that fades while its transform rises.
class UITweens : public ::testing::Test {
protected:
    UiScene scene;
    Canvas& canvas = scene.AddCanvas("Hud");
    Label& label = scene.AddLabel("MoneyText", canvas.transform(), Rect(0, 0, 100, 40));
    Image& bar = scene.AddImage("TapBar", canvas.transform(), Rect(0, 100, 300, 20));

    void RunSeconds(float seconds) {
        // The cast truncates, so adding 0.5 rounds to the nearest whole frame: 9.99 frames become
        // 10 and not 9.
        for (int frames = static_cast<int>(seconds / kFrame + 0.5f); frames > 0; --frames)
            scene.engine.Tick(kFrame);
    }
};

TEST_F(UITweens, FadeKeepsRunningWhenTheTransformsTweensAreKilled) {
    label.color = {0.2f, 0.4f, 0.6f, 1.f};
    bool faded = false;
    Fade(label, 0.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { faded = true; });
    scene.engine.tweens().LocalMove(label.transform(), {0, -300, 0}, 1.f);
    RunSeconds(0.5f);
    // Exactly one tween is killed, the move. The fade is registered on the label itself and keeps
    // running.
    EXPECT_EQ(scene.engine.tweens().Kill(label.transform()), 1);
    EXPECT_NEAR(label.color.w, 0.5f, 0.02f);

    // Together with the first 0.5 s this passes the fade's one second, so OnComplete has fired by
    // now.
    RunSeconds(0.6f);
    EXPECT_TRUE(faded);
    EXPECT_EQ(label.color, glm::vec4(0.2f, 0.4f, 0.6f, 0.f)) << "only the alpha moves";
}

TEST_F(UITweens, KillingTheGraphicStopsItsTweensWhereTheyAre) {
    Fade(label, 0.f, 1.f).SetEase(Ease::Linear);
    FillAmount(bar, 0.f, 1.f).SetEase(Ease::Linear);
    RunSeconds(0.25f);
    // Returns 1 because the bar's fill belongs to another graphic. The label's alpha must then
    // stay frozen for the whole next second.
    EXPECT_EQ(scene.engine.tweens().Kill(label), 1);
    const float alpha = label.color.w;
    RunSeconds(1.f);
    EXPECT_EQ(label.color.w, alpha);
    EXPECT_EQ(bar.fillAmount(), 0.f) << "the bar's fill is not the label's tween";
}

TEST_F(UITweens, FillOvershootIsClampedAndColourReachesItsEnd) {
    bar.SetFillAmount(0.f);
    // OutBack runs past its end value before settling, which would push the fill above 1.
    // Recording the highest value on the way catches this, as the final value alone would not.
    FillAmount(bar, 1.f, 0.5f).SetEase(Ease::OutBack);
    Color(label, {1.f, 0.f, 0.f, 0.5f}, 0.5f);
    float highest = 0.f;
    for (int i = 0; i < 40; ++i) {
        scene.engine.Tick(kFrame);
        highest = std::max(highest, bar.fillAmount());
    }
    EXPECT_EQ(highest, 1.f);
    EXPECT_EQ(bar.fillAmount(), 1.f);
    EXPECT_EQ(label.color, glm::vec4(1.f, 0.f, 0.f, 0.5f));
}

TEST_F(UITweens, TweenOfADestroyedLabelIsDroppedQuietly) {
    Fade(label, 0.f, 1.f);
    scene.engine.DestroyImmediate(label.gameObject());
    RunSeconds(0.2f);
    // The tween has to be gone although its one second is not over.
    EXPECT_EQ(scene.engine.tweens().ActiveCount(), 0u);
}

}  // namespace
}  // namespace engine
