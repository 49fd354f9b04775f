/*
 * Draws text, HUD images, particles and the immediate GUI into a surface in memory and checks the
 * resulting pixels. The fixture sets up the surface, a software renderer on it, the text renderer
 * and the geometry batch; a test then builds a scene and calls DrawHud, which presents the frame
 * before pixels are read. Expected colours are mostly given as thresholds or with a tolerance,
 * because edges are smoothed and blending rounds. Scenes with particles or immediate GUI need an
 * engine tick before drawing, since their content is produced there.
 */
#include "platform/sdl/HudRenderer.h"

#include <gtest/gtest.h>

#include <optional>

#include "SdlTestScene.h"
#include "SurfacePixels.h"
#include "platform/core/Log.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImGuiLite.h"

namespace engine {
namespace {

using testing::BrightPixels;
using testing::ColorAt;
using testing::SdlTestScene;

// Draws into a plain 720 x 1280 surface with SDL's software renderer: the
// reference frame at scale 1, no window needed.
class SoftwareCanvas : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface_, nullptr);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        // Starts from opaque black, so an untouched pixel reads as 0 in each channel and
        // half-transparent colours come out at half their value.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        text_ = std::make_unique<TextRenderer>(renderer_);
        // The batch needs a renderer, which exists only from here on; that is why the member is an
        // optional.
        batch_.emplace(renderer_);
        ASSERT_TRUE(text_->available()) << "DejaVu fonts missing (fonts-dejavu-core)";
    }
    void TearDown() override {
        // Taken down in reverse order: the text renderer works with renderer_, and renderer_ draws
        // into surface_. The null checks matter because TearDown also runs when an assertion in
        // SetUp failed halfway.
        text_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    void DrawHud(Engine& engine) {
        HudRenderer(*text_, *batch_).Draw(engine, Letterbox());
        // The renderer may queue its commands, so the surface can be read only after this call.
        SDL_RenderPresent(renderer_);
    }
    SDL_Color At(int x, int y) const { return ColorAt(surface_, x, y); }

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<TextRenderer> text_;
    std::optional<GeometryBatch> batch_;
};

TEST_F(SoftwareCanvas, TextSitsInItsBoxAsItsAlignmentSays) {
    struct Case {
        Alignment alignment;
        int column;  // third of the box the text's middle falls in
        int row;
    };
    const Case cases[] = {
        {Alignment::UpperLeft, 0, 0},    {Alignment::UpperCenter, 1, 0},
        {Alignment::UpperRight, 2, 0},   {Alignment::MiddleLeft, 0, 1},
        {Alignment::MiddleCenter, 1, 1}, {Alignment::MiddleRight, 2, 1},
        {Alignment::LowerLeft, 0, 2},    {Alignment::LowerCenter, 1, 2},
        {Alignment::LowerRight, 2, 2},
    };
    // Thirds of this box are 240 wide and 200 high, the divisors used below. A word lit from x 300
    // to 419 has its middle at 359, and 359 / 240 gives column 1.
    const SDL_FRect box{0, 0, 720, 600};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        // Without clearing, the word of the previous case would still be lit and widen the
        // measured extent.
        SDL_RenderClear(renderer_);
        text_->DrawInBox("Loop", box, 60, true, {1, 1, 1, 1}, c.alignment);
        SDL_RenderPresent(renderer_);
        // The limits start inside out so that the first lit pixel sets them. If nothing is lit,
        // maxX stays -1 and the assertion below stops the test.
        int minX = 720, maxX = -1, minY = 600, maxY = -1;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 720; ++x)
                if (At(x, y).r > 128) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        ASSERT_GE(maxX, 0) << "nothing drawn";
        EXPECT_EQ((minX + maxX) / 2 / 240, c.column);
        EXPECT_EQ((minY + maxY) / 2 / 200, c.row);
    }
}

// An outlined text has its letters in their colour inside a band of the
// outline's colour, and fades as one piece: at half alpha no pixel is darker
// than the outline over the ground would make it.
TEST_F(SoftwareCanvas, AnOutlinedTextHasItsOutlineRoundTheLettersAndFadesAsOnePiece) {
    auto count = [&](SDL_Rect area, auto pred) {
        int n = 0;
        for (int y = area.y; y < area.y + area.h; ++y)
            for (int x = area.x; x < area.x + area.w; ++x) n += pred(At(x, y)) ? 1 : 0;
        return n;
    };
    // The letter colour is about (255, 217, 51), so solid letter pixels pass, while smoothed edges
    // on black or blue mostly drop out.
    auto yellow = [](SDL_Color c) { return c.r > 200 && c.g > 170 && c.b < 90; };
    auto blue = [](SDL_Color c) { return c.b > 150 && c.r < 60 && c.g < 60; };
    SdlTestScene scene;
    Transform& canvas = scene.AddCanvas();
    Label& plain = scene.AddGraphic<Label>("plain", canvas, Rect(40, 100, 640, 120));
    Label& outlined = scene.AddGraphic<Label>("outlined", canvas, Rect(40, 400, 640, 120));
    // Both labels get the same text, size and colour, so the plain one serves as the measure for
    // how many letter pixels to expect.
    for (Label* l : {&plain, &outlined}) {
        l->text = "$1250";
        l->fontSize = 80;
        l->bold = true;
        l->color = {1.f, 0.85f, 0.2f, 1.f};
    }
    outlined.outlineWidth = 0.12f;
    outlined.outlineColor = {0.f, 0.f, 1.f, 1.f};
    DrawHud(scene.engine);
    const SDL_Rect plainArea{40, 100, 640, 120}, outlinedArea{40, 400, 640, 120};
    EXPECT_EQ(count(plainArea, blue), 0);
    const int letters = count(outlinedArea, yellow);
    // The outline may eat into the letters a little, but at least 70 percent of the plain label's
    // yellow has to remain.
    EXPECT_GT(letters, 0.7 * count(plainArea, yellow)) << "the outline hides the letters";
    EXPECT_GT(count(outlinedArea, blue), letters / 3) << "no outline round the letters";

    // Faded to half, over the black ground.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Only the text colour's alpha is lowered; outlineColor keeps its alpha of 1, so the outline
    // has to follow the fade of the text.
    outlined.color.w = 0.5f;
    DrawHud(scene.engine);
    // Faded as one piece, a letter pixel has red near 127 and blue near 26. Letters blended at
    // half alpha over an outline also at half alpha would have blue near 26 + 64 = 90, which the
    // limit of 50 catches.
    int brightest = 0, muddied = 0;
    for (int y = 400; y < 520; ++y)
        for (int x = 40; x < 680; ++x) {
            const SDL_Color c = At(x, y);
            brightest = std::max<int>(brightest, c.r);
            // A letter pixel with the outline's blue showing through it.
            muddied += c.r > 100 && c.b > 50 ? 1 : 0;
        }
    EXPECT_GT(brightest, 100) << "the letters show at half alpha";
    // Half of 255 is about 127. Letters blended twice at half alpha would reach about 191 and fail
    // here.
    EXPECT_LT(brightest, 160);
    EXPECT_EQ(muddied, 0) << "the outline shows through the fading letters";
}

TEST_F(SoftwareCanvas, TheTextCacheStaysBounded) {
    const size_t many = TextRenderer::kMaxCached + 60;
    // Each number makes a different string, so no round can reuse an earlier entry and the limit
    // is passed by 60.
    for (size_t i = 0; i < many; ++i)
        text_->DrawInBox("$" + std::to_string(i), {0, 0, 200, 50}, 24, false, {1, 1, 1, 1},
                         Alignment::MiddleCenter);
    EXPECT_LE(text_->cachedCount(), TextRenderer::kMaxCached);
    // The newest texts are the ones kept: drawing the last again adds nothing.
    const size_t before = text_->cachedCount();
    // Text, box, size, weight, colour and alignment repeat the last round of the loop exactly.
    text_->DrawInBox("$" + std::to_string(many - 1), {0, 0, 200, 50}, 24, false, {1, 1, 1, 1},
                     Alignment::MiddleCenter);
    EXPECT_EQ(text_->cachedCount(), before);
}

TEST_F(SoftwareCanvas, WithoutItsFontTextIsSkippedAndSaidOnce) {
    // Has to exist before the renderers, so that messages from their constructors are captured
    // too.
    LogCapture log;
    TextRenderer missing(renderer_, "/nonexistent/NoSuchFont.ttf", "/nonexistent/NoSuchBold.ttf");
    // A second renderer with the same missing font: one message per renderer would already break
    // the limit of one below.
    TextRenderer again(renderer_, "/nonexistent/NoSuchFont.ttf");
    EXPECT_FALSE(missing.available());
    missing.DrawInBox("hello", {0, 0, 720, 1280}, 40, false, {1, 1, 1, 1}, Alignment::UpperLeft);
    missing.DrawCentered("hello", {360, 640}, 40, true, {1, 1, 1, 1});
    SDL_RenderPresent(renderer_);
    // The level of 10 is far below the default of 200, so even faint traces of text would be
    // counted.
    EXPECT_EQ(BrightPixels(surface_, {0, 0, 720, 1280}, 10), 0);
    int told = 0;
    for (const std::string& line : log.Texts())
        told += line.find("NoSuchFont") != std::string::npos;
    EXPECT_LE(told, 1);
}

TEST_F(SoftwareCanvas, HudTextIsDrawnInTheUiOrderAmongTheImages) {
    SdlTestScene scene;
    Transform& canvas = scene.AddCanvas();
    scene.AddGraphic<Image>("panel", canvas, Rect(100, 100, 500, 200)).color = {0, 0, 1, 1};
    Label& shown = scene.AddGraphic<Label>("shown", canvas, Rect(100, 100, 500, 200));
    shown.text = "WWWW";
    shown.fontSize = 90;
    Label& covered = scene.AddGraphic<Label>("covered", canvas, Rect(100, 500, 500, 200));
    covered.text = "WWWW";
    covered.fontSize = 90;
    // Added after its label, so it must hide the text. Drawing images first and text afterwards
    // would leave white letters on top.
    scene.AddGraphic<Image>("cover", canvas, Rect(100, 500, 500, 200)).color = {1, 0, 0, 1};
    DrawHud(scene.engine);

    EXPECT_GT(BrightPixels(surface_, {100, 100, 500, 200}), 500);  // text over the panel
    // Pure red has no green or blue and never counts as bright, so any count here would come from
    // letters showing through.
    EXPECT_EQ(BrightPixels(surface_, {100, 500, 500, 200}), 0);    // text under the cover
    // Close to the panel's corner and away from the letters, so this is the bare panel colour.
    EXPECT_EQ(At(105, 105).b, 255);
    EXPECT_EQ(At(350, 510).r, 255);
}

TEST_F(SoftwareCanvas, AnImageShowsOnlyItsFillAndTakesItsButtonsTint) {
    SdlTestScene scene;
    Transform& canvas = scene.AddCanvas();
    Image& bar = scene.AddGraphic<Image>("bar", canvas, Rect(0, 800, 400, 100));
    bar.color = {0, 1, 0, 1};
    // Half of 400 is 200, so x 100 is filled and x 300 stays black.
    bar.SetFillAmount(0.5f);
    Image& face = scene.AddGraphic<Image>("AddCar", canvas, Rect(400, 1000, 200, 100));
    face.sprite = "button";
    // The button sits on the same object as the image, so the image is the graphic that takes its
    // disabled tint.
    auto& button = face.gameObject().AddComponent<Button>();
    button.interactable = false;
    button.disabledColor = {0.5f, 0.5f, 0.5f, 1.f};
    DrawHud(scene.engine);

    EXPECT_EQ(At(100, 850).g, 255);
    EXPECT_EQ(At(300, 850).g, 0);
    const SDL_Color tinted = At(500, 1050);
    // A white face at half tint gives 127.5, which may round either way.
    EXPECT_NEAR(tinted.r, 128, 1);
    EXPECT_NEAR(tinted.g, 128, 1);
    // A button sprite is a rounded card: its very corner stays clear.
    EXPECT_EQ(At(400, 1000).r, 0);
}

TEST_F(SoftwareCanvas, TranslucentShapesBlendOverOpaqueOnesDrawnBefore) {
    SdlTestScene scene;
    Transform& canvas = scene.AddCanvas();
    scene.AddGraphic<Image>("under", canvas, Rect(0, 0, 300, 300)).color = {1, 0, 0, 1};
    scene.AddGraphic<Image>("glass", canvas, Rect(100, 100, 300, 300)).color = {0, 0, 1, 0.5f};
    scene.AddGraphic<Image>("over", canvas, Rect(350, 350, 100, 100)).color = {0, 1, 0, 1};
    DrawHud(scene.engine);
    // Opaque, translucent, opaque: the shapes must be painted in this order, so the two opaque
    // ones cannot be joined into one call across the glass.
    EXPECT_EQ(batch_->drawCalls(), 3);
    // Both squares cover (200, 200): half of the red remains and half of the blue is added, about
    // 128 each.
    const SDL_Color mixed = At(200, 200);
    EXPECT_NEAR(mixed.r, 128, 2);
    EXPECT_NEAR(mixed.b, 128, 2);
    // x 380 is beyond the red square's edge at 300, so the glass lies on black here and gives only
    // its own half of blue.
    const SDL_Color glassOnBlack = At(380, 150);
    EXPECT_NEAR(glassOnBlack.b, 128, 2);
    EXPECT_EQ(At(380, 380).g, 255);  // opaque again after the glass
}

TEST_F(SoftwareCanvas, ParticlesOnTheHudAreDrawnInScreenUnitsOverTheImages) {
    SdlTestScene scene;
    Transform& canvas = scene.AddCanvas();
    scene.AddGraphic<Image>("button", canvas, Rect(300, 600, 120, 120)).color = {0, 0, 1, 1};
    GameObject& sparkle = scene.engine.CreateObject("Sparkle", &canvas);
    // The centre of the button: 300 + 60 and 600 + 60.
    sparkle.transform().SetLocalPosition({360, 660, 0});
    auto& particles = sparkle.AddComponent<ParticleSystem>();
    particles.startColor = {1, 1, 0, 1};
    particles.startSize = 14;
    particles.startSpeed = 0;  // every particle stays on the button's centre
    particles.Play();
    // The first particles are emitted during this tick; drawing straight after Play would show
    // none.
    scene.engine.Tick(testing::kFrame);
    DrawHud(scene.engine);

    const SDL_Color centre = At(360, 660);
    EXPECT_GT(centre.r, 200) << "a 14-pixel square, not a world-sized billboard";
    EXPECT_GT(centre.g, 200);
    // A particle of size 14 reaches 7 pixels from the centre, so a point 20 pixels away in x and y
    // must still be button blue.
    EXPECT_EQ(At(380, 680).b, 255) << "the button around it stays as it was";
}

// Issues one window and one button inside it each time the engine calls OnGUI. The panel needs no
// canvas, because it is not part of the UI hierarchy.
class GuiPanel : public Component {
public:
    void OnGUI() override {
        GUI::Window(1, Rect(60, 60, 300, 200), "Debug");
        GUI::Button(Rect(80, 120, 200, 60), "Reset");
    }
};

TEST_F(SoftwareCanvas, TheImmediateGuiIsDrawnOverTheHud) {
    SdlTestScene scene;
    Transform& canvas = scene.AddCanvas();
    scene.AddGraphic<Image>("backdrop", canvas, Rect(0, 0, 720, 400)).color = {1, 0, 0, 1};
    scene.engine.CreateObject("debug").AddComponent<GuiPanel>();
    // OnGUI has to run before the draw, so that there are commands for the HUD renderer to paint.
    scene.engine.Tick(testing::kFrame);
    DrawHud(scene.engine);

    EXPECT_EQ(At(10, 10).r, 255);  // outside the window: the HUD image
    // Inside the window (x 60..360, y 60..260) but below the button, which ends at y 180, so this
    // is the bare window colour.
    const SDL_Color window = At(70, 250);
    EXPECT_LT(window.r, 100);  // the dark window covers the image
    // Near the button's lower left corner, clear of its caption, so button and window backgrounds
    // are compared and not text.
    const SDL_Color button = At(90, 170);
    EXPECT_NE(button.r, window.r);
    EXPECT_GT(BrightPixels(surface_, {80, 120, 200, 60}), 20);  // "Reset"
    EXPECT_GT(BrightPixels(surface_, {60, 60, 300, 20}), 5);    // the title
}

}  // namespace
}  // namespace engine
