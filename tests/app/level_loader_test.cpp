/*
 * Checks which level files the loader accepts and what it says about those it refuses. The shipped
 * level is the base for both: it must parse and keep rules on prices and on the order of roads,
 * and copies of it, each damaged in one way, must be refused with a message naming the file and
 * the field. The damage is done to JSON in memory and goes straight to ParseLevel, while the last
 * test goes through LoadLevel to cover a file that is missing or can't be parsed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/LevelData.h"

namespace {

// Loads the level anew on each call, so a caller may change the result freely. A failed load is
// recorded with EXPECT, since ASSERT can't be used in a function that returns a value, and gives a
// null JSON value.
engine::Json ShippedLevel() {
    engine::Resources resources(std::string(LOOPWAY_SOURCE_DIR) + "/assets");
    std::string error;
    auto json = resources.LoadJson("levels/level1", &error);
    EXPECT_TRUE(json) << error;
    return json ? *json : engine::Json{};
}

}  // namespace

TEST(LevelLoader, TheShippedLevelKeepsEveryInvariant) {
    std::string error;
    auto level = ParseLevel(ShippedLevel(), "level1.json", &error);
    ASSERT_TRUE(level) << error;
    EXPECT_GE(level->stations.size(), 8u);
    EXPECT_GE(level->carLevels.size(), 4u);
    // Prices rise along both lists.
    for (size_t i = 3; i < level->stations.size(); ++i)
        EXPECT_GT(level->stations[i].price, level->stations[i - 1].price);
    // Roads are compared from the very first pair, while the station loop above starts with
    // station 3 against station 2 and so says nothing about the prices of the first three.
    for (size_t i = 1; i < level->roads.size(); ++i)
        EXPECT_GT(level->roads[i].price, level->roads[i - 1].price);
    // Every later road touches a station opened before it.
    for (size_t r = 1; r < level->roads.size(); ++r) {
        // Takes a station's place in the list as its opening order. For a road between stations 1
        // and 4, newest becomes 4, and the road passes because station 1 comes before it.
        size_t newest = 0;
        for (size_t s = 0; s < level->stations.size(); ++s)
            if (level->stations[s].id == level->roads[r].going ||
                level->stations[s].id == level->roads[r].comming)
                newest = std::max(newest, s);
        // Stays false when both ends are the same station or neither end is in the list, so such a
        // road fails too.
        bool older = false;
        for (size_t s = 0; s < newest; ++s)
            older |= level->stations[s].id == level->roads[r].going ||
                     level->stations[s].id == level->roads[r].comming;
        EXPECT_TRUE(older) << "road " << r + 1;
    }
}

TEST(LevelLoader, RejectsABrokenLevelNamingTheFileTheFieldAndTheReason) {
    struct Case {
        const char* what;
        // Changes the JSON in place, by index, so the rows depend on the order in the shipped
        // file: erasing pools[1] must remove car2x, and pools[4] popupscore. Reordering the asset
        // means changing these rows.
        std::function<void(engine::Json&)> damage;
        const char* expected;  // part of the message
    };
    // Several numbers are chosen to slip past a weaker check. A cap of 330382100 times 13 roads is
    // 4294967300, which wraps to 4 in 32 bits, and the pool size 4294967326 would wrap to 30. A
    // cap of 5000 is within its own range and fails only on the product, 5000 x 13 = 65000, so
    // adding a road to the level changes that expected text. The taps value 1e9 is a JSON float
    // and is refused for its type, 1000000000 for its size.
    const Case cases[] = {
        {"unknown end station", [](engine::Json& j) { j["roads"][2]["comming"] = "Q"; },
         "roads[2].comming: station Q does not exist"},
        {"not a letter", [](engine::Json& j) { j["roads"][0]["going"] = "AB"; }, "roads[0].going"},
        {"path order",
         [](engine::Json& j) {
             // Road 2 stands before road 1 here; the list must follow road order.
             j["stations"][2]["paths"] = {2, 1, 3, 5, 8};
         },
         "stations[2].paths: must list the roads touching C in road order"},
        {"missing pool", [](engine::Json& j) { j["pools"].erase(4); },
         "no pool named \"popupscore\""},
        {"missing car pool", [](engine::Json& j) { j["pools"].erase(1); },
         "no pool named \"car2x\""},
        {"free road", [](engine::Json& j) { j["roads"][3]["price"] = 0; },
         "roads[3].price: must be positive"},
        {"negative station price", [](engine::Json& j) { j["stations"][4]["price"] = -3; },
         "stations[4].price: must be positive"},
        {"missing field", [](engine::Json& j) { j["roads"][1].erase("goingPath"); },
         "roads[1].goingPath: missing"},
        {"bad bezier", [](engine::Json& j) { j["roads"][1]["goingPath"].erase(1); },
         "roads[1].goingPath: must hold 3n + 1 bezier points"},
        {"path ends elsewhere",
         [](engine::Json& j) {
             // In a path of 3n + 1 points, index 3 is an anchor and not a control, so moving it
             // moves the curve itself away from B.
             j["roads"][0]["goingPath"][3] = {30, 0, 30};
         },
         "roads[0].goingPath: must run from A to B"},
        {"first road", [](engine::Json& j) { std::swap(j["roads"][0], j["roads"][1]); },
         "paths: must list the roads touching"},
        {"small car pool", [](engine::Json& j) { j["pools"][0]["size"] = 3; }, "pools.car1x.size"},
        {"cheaper level", [](engine::Json& j) { j["carLevels"][2]["money"] = 1; },
         "carLevels[2].money"},
        {"not an object", [](engine::Json& j) { j = engine::Json::array(); }, "level: must be"},
        // Values past sane bounds, refused before anything is built.
        {"car cap overflows an int",
         [](engine::Json& j) { j["tuning"]["maxCarsInGame"] = 330382100; },
         "tuning.maxCarsInGame: 330382100 is out of range, 1 to 10000"},
        {"car cap past the largest map",
         [](engine::Json& j) { j["tuning"]["maxCarsInGame"] = 5000; },
         "tuning.maxCarsInGame: maxCarsInGame x roads = 65000 cars, at most 10000"},
        {"whole number past an int", [](engine::Json& j) { j["pools"][1]["size"] = 4294967326u; },
         "pools[1].size: 4294967326 is out of range, 1 to 10000"},
        {"huge pool", [](engine::Json& j) { j["pools"][0]["size"] = 2000000; },
         "pools[0].size: 2000000 is out of range, 1 to 10000"},
        {"huge piece group", [](engine::Json& j) { j["roads"][0]["pieceGroups"] = {100000000}; },
         "roads[0].pieceGroups[0]: 100000000 is out of range, 1 to 100"},
        {"too many piece groups",
         [](engine::Json& j) { j["roads"][0]["pieceGroups"] = std::vector<int>(51, 1); },
         "roads[0].pieceGroups: 51 groups, at most 50"},
        {"price beyond a float", [](engine::Json& j) { j["roads"][2]["price"] = 1e300; },
         "roads[2].price: 1e+300 is out of range"},
        {"falling car price", [](engine::Json& j) { j["tuning"]["carPriceIncrement"] = -5; },
         "tuning.carPriceIncrement: -5 is out of range, 0 to"},
        {"first balance beyond bounds", [](engine::Json& j) { j["tuning"]["money"] = 1e13; },
         "tuning.money:"},
        {"far-away station", [](engine::Json& j) { j["stations"][3]["position"][0] = 1e7; },
         "stations[3].position[0]: 10000000 is out of range, -10000 to 10000"},
        {"endless taps", [](engine::Json& j) { j["tuning"]["totalNoOfTaps"] = 1e9; },
         "tuning.totalNoOfTaps: must be a whole number"},
        {"too many taps", [](engine::Json& j) { j["tuning"]["totalNoOfTaps"] = 1000000000; },
         "tuning.totalNoOfTaps: 1000000000 is out of range, 1 to 100000"},
        {"day-long fever", [](engine::Json& j) { j["tuning"]["feverTime"] = 86400; },
         "tuning.feverTime: 86400 is out of range"},
        {"duplicate pool", [](engine::Json& j) { j["pools"][5]["name"] = "car1x"; },
         "pools[5].name: \"car1x\" appears twice"},
        {"long paths",
         [](engine::Json& j) {
             // A detour of two controls 9000 units out, on every road.
             for (auto& road : j["roads"]) {
                 // Only the controls move. The anchors stay where they were, so the ends still
                 // match their stations and the length of the paths is what gets refused. Every
                 // road is changed because the message is about all the paths together.
                 road["goingPath"][1] = {9000, 0, 0};
                 road["goingPath"][2] = {-9000, 0, 0};
             }
         },
         "roads: the paths are"},
    };
    for (const Case& c : cases) {
        // A fresh level and an empty error for each row, so that neither earlier damage nor an
        // earlier message can make this one pass.
        engine::Json json = ShippedLevel();
        c.damage(json);
        std::string error;
        EXPECT_FALSE(ParseLevel(json, "assets/levels/level1.json", &error)) << c.what;
        // rfind from position 0 matches only at the start, so the message must begin with the name
        // given to ParseLevel. If the level were wrongly accepted, the checks go on and c.what
        // names the row.
        EXPECT_EQ(error.rfind("assets/levels/level1.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    }
}

TEST(LevelLoader, AMissingOrUnparsableFileIsReportedByName) {
    // The folder need not exist: the first load fails for want of a file, and the second finds its
    // text through AddText.
    engine::Resources resources("/nonexistent");
    std::string error;
    EXPECT_FALSE(LoadLevel(resources, "levels/level1", &error));
    EXPECT_NE(error.find("levels/level1"), std::string::npos);

    // The text breaks off inside an array, so it fails as JSON before any rule about levels can
    // apply.
    resources.AddText("levels/broken", "{ \"stations\": [");
    EXPECT_FALSE(LoadLevel(resources, "levels/broken", &error));
    EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;
}
