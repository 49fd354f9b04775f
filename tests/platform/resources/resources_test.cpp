/*
 * Checks where Resources looks for its assets folder and what it reports when there is none.
 * Candidate roots are tried in order, with the LOOPWAY_ASSETS folder first and the source tree's
 * last.
 */
#include "platform/resources/Resources.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Restores LOOPWAY_ASSETS as it was.
class AssetsVariable {
public:
    // Copies the text, since the pointer from getenv may not survive a later setenv. The comma
    // keeps both assignments under the if, so had_ stays false for a variable that was not set.
    AssetsVariable() {
        if (const char* v = std::getenv("LOOPWAY_ASSETS")) saved_ = v, had_ = true;
    }
    ~AssetsVariable() {
        if (had_)
            setenv("LOOPWAY_ASSETS", saved_.c_str(), 1);
        else
            unsetenv("LOOPWAY_ASSETS");
    }

private:
    std::string saved_;
    bool had_ = false;
};

TEST(Resources, LoopwayAssetsComesFirstThenTheSourceTree) {
    AssetsVariable keep;
    TempDir own("loopway-assets");
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is loaded. The file is later asked for as "note", without its extension.
    std::ofstream(own / "note.txt") << "mine";
    setenv("LOOPWAY_ASSETS", own.path().c_str(), 1);
    const auto roots = Resources::CandidateRoots();
    ASSERT_GE(roots.size(), 2u);
    EXPECT_EQ(roots.front(), own.path());
    EXPECT_EQ(roots.back(), fs::path(LOOPWAY_SOURCE_DIR) / "assets");
    EXPECT_EQ(Resources().LoadText("note"), "mine");

    unsetenv("LOOPWAY_ASSETS");
    EXPECT_EQ(Resources().root(), fs::path(LOOPWAY_SOURCE_DIR) / "assets");
    EXPECT_TRUE(Resources().LoadJson("levels/level1").has_value());
}

TEST(Resources, WithNoAssetsFolderAnywhereTheErrorNamesEveryPlaceLookedIn) {
    TempDir empty("loopway-no-assets");
    // The temporary folder exists but has no "assets" inside, so both candidates fail. Building
    // the object still works; the error comes with the first load.
    const Resources resources =
        Resources::FirstExisting({"/nonexistent/loopway-assets", empty / "assets"});
    std::string error;
    EXPECT_FALSE(resources.LoadText("levels/level1", &error));
    EXPECT_EQ(error, "no assets folder found; looked in /nonexistent/loopway-assets, " +
                         (empty / "assets").string());
}

}  // namespace
}  // namespace engine
