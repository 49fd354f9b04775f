// A watched advert always pays, played on the real game.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScenarioRunner.h"
#include "platform/core/Log.h"
#include "tests/support/TempDir.h"

namespace {

std::string ReadScript(const std::string& name) {
    std::ifstream in(std::string(LOOPWAY_SOURCE_DIR) + "/scripts/scenarios/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<engine::Json> Dumps(const std::string& out) {
    std::vector<engine::Json> dumps;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') dumps.push_back(engine::Json::parse(line));
    return dumps;
}

}  // namespace

// In a first game the fever offer opens while x3 cash runs. Claimed there,
// its video used to be watched for nothing: fever mode never came.
TEST(RewardIntegrity, TheFeverOfferClaimedDuringX3CashStartsFeverWhenX3Ends) {
    engine::Log::SetEchoToStderr(false);
    std::string script = ReadScript("new_player.txt");
    const size_t decline = script.find("\nnothanks");
    ASSERT_NE(decline, std::string::npos);
    script = script.substr(0, decline) +
             "\nclaim\n"
             "wait 7\n"  // the video plays and the popup flies to its button
             "dump\n";   // x3 still runs: fever waits
    for (int i = 0; i < 20; ++i) script += "wait 2\ndump\n";
    engine::testing_support::TempDir dir;
    GameOptions options;
    options.assetsDir = std::string(LOOPWAY_SOURCE_DIR) + "/assets";
    options.dataDir = dir.path();
    options.seed = 1;
    std::ostringstream out, err;
    ASSERT_EQ(ScenarioRunner(options, out, err).Run(script, "claim_fever.txt"), 0) << err.str();
    const auto d = Dumps(out.str());
    ASSERT_GE(d.size(), 21u);
    const size_t first = d.size() - 21;
    const engine::Json& waiting = d[first]["state"];
    EXPECT_TRUE(waiting["UIManager"]["isCashMultiplierActive"].get<bool>());
    EXPECT_FALSE(waiting["Configurations"]["feverMode"].get<bool>());
    EXPECT_FALSE(waiting["UIManager"]["feverModePopUp"].get<bool>()) << "the popup has closed";

    bool feverByVideo = false;
    for (size_t i = first; i < d.size(); ++i) {
        const engine::Json& ui = d[i]["state"]["UIManager"];
        EXPECT_FALSE(ui["isCashMultiplierActive"].get<bool>() &&
                     ui["isSpeedBoostActive"].get<bool>())
            << "never both";
        const engine::Json& config = d[i]["state"]["Configurations"];
        feverByVideo = feverByVideo ||
                       (config["feverMode"].get<bool>() && config["feverModeBuyingMethod"] == 0);
    }
    EXPECT_TRUE(feverByVideo) << "the video's fever follows x3";
}
