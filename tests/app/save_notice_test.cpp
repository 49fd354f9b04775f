// When progress cannot be saved, the player is told on screen, and the dump shows it; the
// game goes on with what was saved and with everything it earns meanwhile, and once the store
// takes writes again the notice goes and nothing is lost.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/GameSession.h"
#include "app/ScenarioRunner.h"
#include "app/StateDump.h"
#include "game/state/UIManager.h"
#include "platform/core/Log.h"
#include "platform/store/SqliteStore.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/FullDisk.h"

namespace {

namespace fs = std::filesystem;
using engine::testing_support::BindingPermissions;
using engine::testing_support::FullDisk;
using engine::testing_support::ReadOnly;
using ::testing::HasSubstr;

// Every test gets a folder of its own under the system's temp directory, so a full or locked save
// in one test cannot reach another. Nothing creates data/ here; that is left to the code that
// opens the store.
class SaveNoticeTest : public ::testing::Test {
protected:
    SaveNoticeTest() { engine::Log::SetEchoToStderr(false); }
    // The owner's rights come back before the delete, since a folder without write permission
    // would keep its files. The error_code overloads keep a failure, such as a data/ that was
    // never made, from throwing out of the destructor.
    ~SaveNoticeTest() override {
        std::error_code ec;
        fs::permissions(dataDir_, fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }

    GameOptions Options() const {
        GameOptions options;
        options.assetsDir = std::string(LOOPWAY_SOURCE_DIR) + "/assets";
        options.dataDir = dataDir_;
        options.seed = 7;
        return options;
    }
    // A game in progress, saved: the balance well above a new game's.
    void SaveAGame(double money) {
        // The store closes at the end of this helper, before the game opens the same file. A
        // failed ASSERT here leaves only the helper, not the test that called it.
        std::unique_ptr<engine::SqliteStore> store = engine::SqliteStore::Open(file_);
        ASSERT_TRUE(store);
        store->SetFloat("Money", money);
    }
    double MoneyInTheFile() {
        std::unique_ptr<engine::SqliteStore> store = engine::SqliteStore::Open(file_);
        // -1 marks a file that does not open or holds no balance, a value no expected balance here
        // can equal.
        return store ? store->GetFloat("Money", -1) : -1;
    }
    static void Play(GameSession& session, float seconds) {
        // Time is counted in fixed frames, not by the clock: 0.5 s is 30 ticks, 2 s is 120.
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame)
            session.engine().Tick(1.f / 60.f);
    }
    static engine::Json Notice(GameSession& session) {
        return DumpState(session.engine())["SaveNotice"];
    }
    engine::Json DumpAfterStart() {
        std::ostringstream out, err;
        ScenarioRunner runner(Options(), out, err);
        EXPECT_EQ(runner.Run("wait 2\ndump\n", "start.txt"), 0) << err.str();
        // The script dumps once, so the whole output parses as one JSON value. The runner is gone
        // when this returns, and the file can then be read on its own.
        return engine::Json::parse(out.str());
    }

    static fs::path FreshFolder() {
        std::string pattern = (fs::temp_directory_path() / "loopway-notice-XXXXXX").string();
        // mkdtemp writes the folder's real name over the X's in place, so it needs a writable
        // buffer.
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        return pattern;
    }

    // Members initialise in the order they are declared: root_ must stay first, as the other two
    // paths are built from it.
    fs::path root_ = FreshFolder();
    fs::path dataDir_ = root_ / "data";
    fs::path file_ = dataDir_ / "progress.db";
};

TEST_F(SaveNoticeTest, AFullDiskMidGameIsShownUntilEverythingIsSaved) {
    // Declared before the session, so it is destroyed after it.
    FullDisk disk;
    std::string error;
    std::unique_ptr<GameSession> session = GameSession::Start(Options(), &error);
    ASSERT_TRUE(session) << error;
    Play(*session, 2.f);  // the splash, then the game scene
    ASSERT_NE(UIManager::Instance, nullptr);
    EXPECT_EQ(Notice(*session)["active"], false);
    EXPECT_EQ(Notice(*session)["text"], "");

    disk.full = true;
    UIManager::Instance->RewardMoney(1000.f);
    // Traffic may earn more in the frames that follow, so this is a lower bound for the later
    // checks.
    const double earned = UIManager::Instance->money;
    Play(*session, 0.5f);
    EXPECT_EQ(Notice(*session)["active"], true);
    EXPECT_THAT(Notice(*session)["text"].get<std::string>(), HasSubstr("The disk is full"));
    EXPECT_GE(DumpStore(session->engine())["Money"].get<double>(), earned);

    auto& store = dynamic_cast<engine::SqliteStore&>(session->engine().store());
    // With no interval to wait out, the retry does not depend on real time. The disk is freed
    // first, then frames run, the retry is finished, and more frames run before the notice is
    // read.
    store.retryInterval = std::chrono::milliseconds(0);
    disk.full = false;
    Play(*session, 0.5f);
    store.FinishRetry();
    Play(*session, 0.5f);
    EXPECT_EQ(Notice(*session)["active"], false);
    EXPECT_EQ(store.UnsavedCount(), 0u);
    // No frame runs between this read and the one from the file, so the two must match exactly.
    const double money = UIManager::Instance->money;
    EXPECT_EQ(MoneyInTheFile(), money);
    EXPECT_GE(money, earned);
}

TEST_F(SaveNoticeTest, AFullDiskAtStartShowsTheSavedGameAndSaysItIsNotSaved) {
    SaveAGame(5000.f);
    FullDisk disk;
    disk.full = true;
    const engine::Json dump = DumpAfterStart();
    EXPECT_EQ(dump["state"]["SaveNotice"]["active"], true);
    EXPECT_THAT(dump["state"]["SaveNotice"]["text"].get<std::string>(),
                HasSubstr("The disk is full"));
    EXPECT_GE(dump["state"]["UIManager"]["money"].get<double>(), 5000.f);
}

TEST_F(SaveNoticeTest, AReadOnlySaveFolderShowsTheSavedGameAndSaysWhyItIsNotSaved) {
    BindingPermissions binding;
    // Root, for one, writes whatever the mode bits say, and the save would then succeed.
    if (!BindingPermissions::PermissionsBind(root_)) GTEST_SKIP() << "permissions do not bind";
    SaveAGame(5000.f);
    // The lambda ends the life of the read-only guard before the file is opened again below.
    const engine::Json dump = [&] {
        ReadOnly folder(dataDir_);
        return DumpAfterStart();
    }();
    EXPECT_EQ(dump["state"]["SaveNotice"]["active"], true) << dump["log"].dump(1);
    EXPECT_THAT(dump["state"]["SaveNotice"]["text"].get<std::string>(),
                HasSubstr("The save folder cannot be written"));
    EXPECT_GE(dump["state"]["UIManager"]["money"].get<double>(), 5000.f);
    EXPECT_EQ(MoneyInTheFile(), 5000.f);  // the saved game, untouched
}

TEST_F(SaveNoticeTest, NoNoticeWhileEverythingIsSaved) {
    const engine::Json dump = DumpAfterStart();
    EXPECT_EQ(dump["state"]["SaveNotice"]["active"], false);
    EXPECT_EQ(dump["state"]["SaveNotice"]["text"], "");
}

}  // namespace
