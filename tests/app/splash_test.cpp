// The first screen a player sees names the game, and the advert question of a
// first start does not hide the name.
#include <gtest/gtest.h>

#include "app/GameSession.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/core/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectTransform.h"

namespace {

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

}  // namespace

TEST(Splash, TheNameOfTheGameShowsBesideTheFirstStartsAdvertQuestion) {
    engine::Log::SetEchoToStderr(false);
    GameOptions options;
    options.assetsDir = std::string(LOOPWAY_SOURCE_DIR) + "/assets";
    std::string error;
    auto session = GameSession::Start(options, &error);
    ASSERT_TRUE(session) << error;
    engine::Engine& e = session->engine();
    engine::HeadlessBackend backend;
    // A few frames in: the splash fills, the question is up, the SDK has not
    // yet reported ready (which opens the game scene).
    engine::RunSeconds(e, backend, 0.2);

    const engine::GameObject* question = e.Find("ConsentDialog");
    ASSERT_NE(question, nullptr) << "a first start asks about adverts";
    const engine::Label* name = nullptr;
    for (const engine::Label* label : e.FindObjectsOfType<engine::Label>())
        if (label->text == "Loopway") name = label;
    ASSERT_NE(name, nullptr) << "the splash does not name the game";
    const engine::Rect at = engine::ScreenRectOf(name->gameObject());
    EXPECT_FALSE(Overlap(at, engine::ScreenRectOf(*question)))
        << "the advert question covers the name";
    EXPECT_GE(at.y, 0.f);
    EXPECT_GE(name->fontSize, 80.f) << "a title, not a caption";
}
