// Random play on the real game, one run per seed: a random saved game (or a
// first start), then random presses of every button, popup answers, advert
// answers (watch, close, fail, no fill), network drops and kills (restart) at
// random moments. After every step the game's books must balance:
// - the balance is never below zero, and fever mode and the cash multiplier
//   never run together (checked every frame);
// - while a station or road unlock runs the HUD stays hidden;
// - the stored car count of every level is the cars of that level on the
//   map plus the saved ones still waiting to respawn;
// - every car pool holds each of its cars once, in its queue or on the map,
//   and every effect comes back to its pool;
// - the rig height, station and road counts in the store agree;
// - every rewarded video the advert SDK showed or failed to display has paid
//   exactly once (the game's grants and those still on their way, against
//   the SDK's own show and failed-show events).
//
// The debug build runs a few seeds; the release build runs a few hundred.
// LOOPWAY_RANDOM_RUNS=N runs N seeds in any build, and LOOPWAY_RANDOM_FIRST
// the first of them. A failure prints its seed, the saved game and the script
// so far: `loopway --script FILE --seed N --data-dir DIR` on a folder holding
// that save replays it. Boost runs follow a story between their random steps
// (BoostStory), so that offers meeting a running boost come up often.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/ScenarioRunner.h"
#include "game/boosts/Popup.h"
#include "game/presentation/CameraManager.h"
#include "game/progression/CarSpawnerManager.h"
#include "game/progression/MergeManager.h"
#include "game/progression/RoadsManager.h"
#include "game/progression/StationManager.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "game/traffic/CarMechanics.h"
#include "game/traffic/PoolManager.h"
#include "platform/core/Log.h"
#include "platform/sdk/SdkHub.h"
#include "platform/store/SqliteStore.h"
#include "platform/ui/Canvas.h"
#include "services/ServiceSdks.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kStepsPerRun = 50;
constexpr float kRigStart = 63.f;
constexpr float kRigPerStation = 3.f;

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    return std::max(0, std::atoi(text));
}

// ---------------------------------------------------------------- the level

struct Level {
    std::vector<std::string> stations;                       // in unlock order
    std::vector<std::pair<std::string, std::string>> roads;  // end stations, in order
    std::map<std::string, int> poolSizes;
    int carsPerRoad = 5;

    // How many roads can be bought with the first `stations` stations open.
    int MaxRoads(int openStations) const {
        auto open = [&](const std::string& id) {
            const auto it = std::find(stations.begin(), stations.end(), id);
            return it != stations.end() && it - stations.begin() < openStations;
        };
        int n = 0;
        while (n < static_cast<int>(roads.size()) && open(roads[static_cast<size_t>(n)].first) &&
               open(roads[static_cast<size_t>(n)].second))
            ++n;
        return n;
    }
};

const Level& TheLevel() {
    static const Level level = [] {
        std::ifstream in(std::string(LOOPWAY_SOURCE_DIR) + "/assets/levels/level1.json");
        const engine::Json file = engine::Json::parse(in);
        Level l;
        for (const auto& s : file["stations"]) l.stations.push_back(s["id"].get<std::string>());
        for (const auto& r : file["roads"])
            l.roads.emplace_back(r["going"].get<std::string>(), r["comming"].get<std::string>());
        for (const auto& p : file["pools"]) l.poolSizes[p["name"]] = p["size"].get<int>();
        l.carsPerRoad = file["tuning"]["maxCarsInGame"].get<int>();
        return l;
    }();
    return level;
}

std::string CarPool(int level) {
    return "car" + std::to_string(level) + "x";
}

// ---------------------------------------------------------------- a saved game

// What a run's steps lean towards, so that the rarer paths come up often.
enum class Focus { Anything, Merges, Boosts };

struct SavedGame {
    Focus focus = Focus::Anything;
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
    std::map<std::string, std::string> strings;

    std::string Describe() const {
        std::string text;
        for (const auto& [k, v] : ints) text += k + "=" + std::to_string(v) + " ";
        for (const auto& [k, v] : floats) text += k + "=" + std::to_string(v) + " ";
        for (const auto& [k, v] : strings) text += k + "=\"" + v + "\" ";
        return text.empty() ? "(a first start)" : text;
    }
    void WriteTo(const std::filesystem::path& dir) const {
        if (ints.empty() && floats.empty() && strings.empty()) return;
        std::unique_ptr<engine::SqliteStore> store = engine::SqliteStore::Open(dir / "progress.db");
        ASSERT_TRUE(store);
        for (const auto& [k, v] : ints) store->SetInt(k, v);
        for (const auto& [k, v] : floats) store->SetFloat(k, v);
        for (const auto& [k, v] : strings) store->SetString(k, v);
    }
};

template <class T>
T Pick(std::mt19937& rng, std::initializer_list<T> values) {
    std::uniform_int_distribution<size_t> at(0, values.size() - 1);
    return *(values.begin() + at(rng));
}

int Between(std::mt19937& rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}

// Cars of levels 1..4 within the pools and the car cap of the bought roads.
void AddCars(std::mt19937& rng, const Level& level, int roads, std::vector<int> wanted,
             SavedGame& save) {
    int room = roads * level.carsPerRoad;
    int levels = 0;
    for (size_t i = 0; i < wanted.size(); ++i) {
        const std::string pool = CarPool(static_cast<int>(i) + 1);
        const int count = std::min({wanted[i], room, level.poolSizes.at(pool)});
        save.ints[pool] = count;
        room -= count;
        levels = static_cast<int>(i) + 1;
    }
    (void)rng;
    save.ints["NumOfCars"] = levels;
}

SavedGame RandomSave(std::mt19937& rng) {
    const Level& level = TheLevel();
    SavedGame save;
    const int profile = Between(rng, 0, 19);
    if (profile < 3) return save;  // a first start: the consent question and the tutorial

    save.ints["AdsConsent"] = 1;
    save.ints["isOnBoardingPlayed"] = 1;
    save.ints["onBoardingStep"] = 4;
    save.strings["isCashMultiplierAvailable"] = "true";
    int stations = 2;
    int roads = 0;
    if (profile < 6) {
        // Near the car pools' limits: everything open, level 2 almost full.
        stations = static_cast<int>(level.stations.size());
        roads = static_cast<int>(level.roads.size());
        AddCars(rng, level, roads, {Between(rng, 6, 12), Between(rng, 26, 29)}, save);
        save.floats["Money"] = Pick(rng, {40.f, 400.f, 100000.f});
        save.focus = Focus::Merges;
    } else if (profile < 10) {
        // Boosts first: no fever yet, so the fever offer follows the first one.
        stations = Between(rng, 2, 3);
        roads = Between(rng, 1, level.MaxRoads(stations));
        AddCars(rng, level, roads, {Between(rng, 0, 4), Between(rng, 0, 2)}, save);
        save.floats["Money"] = Pick(rng, {0.f, 30.f, 120.f});
        save.focus = Focus::Boosts;
    } else {
        stations = Between(rng, 2, static_cast<int>(level.stations.size()));
        roads = Between(rng, 0, level.MaxRoads(stations));
        if (roads > 0)
            AddCars(
                rng, level, roads,
                {Between(rng, 0, 8), Between(rng, 0, 5), Between(rng, 0, 3), Between(rng, 0, 2)},
                save);
        save.floats["Money"] = Pick(rng, {0.f, 1.f, 49.f, 160.f, 450.f, 950.f, 5000.f});
        if (Between(rng, 0, 1)) save.strings["canBuyFeverMode"] = "true";
        if (Between(rng, 0, 2) == 0) save.strings["isRewardActive"] = "true";
        if (Between(rng, 0, 1)) save.ints["EnteryGiftWait"] = 1;
    }
    save.ints["NumOfStatesUnlocked"] = stations;
    save.ints["NumOfRoadsUnlocked"] = roads;
    save.floats["camerapos"] = kRigStart + kRigPerStation * static_cast<float>(stations - 2);
    return save;
}

// ---------------------------------------------------------------- the steps

std::string RandomStep(std::mt19937& rng, Focus focus) {
    static const char* const kPurchases[] = {"AddCar", "AddRoad", "AddStation", "Merge"};
    static const char* const kAdverts[] = {"FeverModeButton", "CashMultiplierButton",
                                           "CashRewardButton", "Drone"};
    static const char* const kOthers[] = {
        "ConsentYes", "ConsentNo",      "ReviewSubmit", "ReviewNotNow", "AdClose",
        "Retry",      "SettingsButton", "MusicSwitch",  "SoundSwitch",  "SettingsClose"};
    auto one = [&](const auto& names) {
        return std::string(names[Between(rng, 0, static_cast<int>(std::size(names)) - 1)]);
    };
    auto seconds = [&](double low, double high) {
        std::ostringstream text;
        text << std::uniform_real_distribution<double>(low, high)(rng);
        return text.str();
    };
    struct Kind {
        int weight[3];  // for each Focus
        std::function<std::string()> make;
    };
    const Kind kinds[] = {
        {{24, 20, 15}, [&] { return "wait " + seconds(0.05, 1.5); }},
        {{12, 12, 20}, [&] { return "wait " + seconds(2, 8); }},
        {{4, 4, 6}, [&] { return "wait " + seconds(10, 32); }},
        {{20, 8, 5}, [&] { return "press " + one(kPurchases); }},
        {{0, 20, 0}, [&] { return std::string("press Merge"); }},
        {{8, 2, 8}, [&] { return "press " + one(kAdverts); }},
        {{0, 0, 10}, [&] { return std::string("press CashMultiplierButton"); }},
        {{5, 3, 14}, [&] { return std::string("claim"); }},
        {{3, 2, 4}, [&] { return std::string("nothanks"); }},
        {{4, 2, 2}, [&] { return "press " + one(kOthers); }},
        {{4, 4, 3},
         [&] {
             return "tap " + std::to_string(Between(rng, 40, 680)) + " " +
                    std::to_string(Between(rng, 300, 1200));
         }},
        {{3, 2, 12}, [&] { return "tap 360 900 " + std::to_string(Between(rng, 10, 60)); }},
        {{5, 5, 6},
         [&] {
             return "ad " + Pick<std::string>(rng, {"watch", "close", "fail"});
         }},
        {{2, 2, 2},
         [&] {
             return "ads fill " + Pick<std::string>(rng, {"0", "0.5", "1"});
         }},
        {{2, 2, 1},
         [&] {
             return "network " + Pick<std::string>(rng, {"down", "up"});
         }},
        {{4, 4, 2}, [&] { return std::string("restart"); }},
    };
    const int column = static_cast<int>(focus);
    int total = 0;
    for (const Kind& kind : kinds) total += kind.weight[column];
    int roll = Between(rng, 0, total - 1);
    for (const Kind& kind : kinds) {
        if (roll < kind.weight[column]) return kind.make();
        roll -= kind.weight[column];
    }
    return "wait 1";
}

// A boost run follows one of these stories, a line at a time between random
// steps: the offers that open while another boost runs, and two offers open
// at once, come up far more often than by chance alone. "until WHAT" waits
// (a quarter second at a time, 40 s at most) for a moment of the story.
std::vector<std::string> BoostStory(std::mt19937& rng) {
    auto seconds = [&](double low, double high) {
        std::ostringstream text;
        text << std::uniform_real_distribution<double>(low, high)(rng);
        return text.str();
    };
    switch (Between(rng, 0, 2)) {
        case 0:  // fever by taps, x3 right after it, the fever offer while x3 runs
            return {"tap 360 900 50",
                    "until fever-over",
                    "press CashMultiplierButton",
                    "until fever-offer",
                    "claim",
                    "wait 3"};
        case 1:  // the fever offer left open for want of a video, the cash offer over it;
                 // the cash one declined, the fever one claimed as the cash button flies in
            return {"tap 360 900 50",
                    "until fever-over",
                    "ads fill 0",
                    "press CashMultiplierButton",  // takes the one video there is
                    "until fever-offer",
                    "claim",
                    "until cash-offer",
                    "ads fill 1",
                    "wait 12",
                    Pick<std::string>(rng, {"ad fail", "ad watch"}),
                    "nothanks",
                    "wait " + seconds(0.5, 0.8),
                    "claim",
                    "wait 2"};
        default:  // the fever offer claimed while a fever earned by taps runs
            return {"tap 360 900 50", "until fever-offer", "tap 360 900 50", "claim", "wait 3"};
    }
}

// Whether the moment an "until" waits for has come.
bool StoryMoment(GameSession& session, const std::string& what) {
    UIManager* ui = UIManager::Instance;
    if (!ui) return false;
    auto shown = [](const auto* part) { return part && part->gameObject().activeInHierarchy(); };
    if (what == "fever-offer") return shown(ui->feverModePopUp);
    if (what == "cash-offer") return shown(ui->cashRewardPopup);
    if (what == "fever-over")
        return !ui->isSpeedBoostActive &&
               session.engine().store().GetString("canBuyFeverMode", "") == "true";
    return true;
}

// ---------------------------------------------------------------- the books

class Books {
public:
    // The first broken rule, with what the run had done by then.
    std::string failure;

    void NewSession() {
        copies_.clear();
        outSince_.clear();
        recorded_ = false;
        hudShownInUnlock_ = false;
    }

    void EveryFrame(GameSession& session) {
        if (!failure.empty()) return;
        engine::Engine& e = session.engine();
        if (!recorded_) RecordPools();
        if (UIManager* ui = UIManager::Instance; ui && ui->money < 0)
            Fail("the balance is " + std::to_string(ui->money));
        if (SaveSystem* save = SaveSystem::Instance; save && save->GetMoney() < 0)
            Fail("the stored balance is " + std::to_string(save->GetMoney()));
        if (UIManager* ui = UIManager::Instance;
            ui && ui->isSpeedBoostActive && ui->isCashMultiplierActive)
            Fail("fever mode and the cash multiplier run together");
        // One frame of slack: the unlock's routine ends the frame after its HUD is back.
        const bool unlocking = Unlocking();
        const bool hudShown = HudShown(e);
        if (unlocking && hudShown && hudShownInUnlock_)
            Fail("the HUD is shown while an unlock runs");
        hudShownInUnlock_ = unlocking && hudShown;
        CheckEffectPools(e);
    }

    void AfterStep(GameSession& session, bool quietAdverts) {
        if (!failure.empty()) return;
        engine::Engine& e = session.engine();
        if (!UIManager::Instance || !SaveSystem::Instance) return;  // still in the splash
        CheckProgress(e);
        if (MergeManager::Instance && MergeManager::Instance->RunningMerges() == 0) {
            CheckCars(e);
            CheckCarPools();
        }
        if (quietAdverts) CheckRewards();
    }

private:
    static bool Unlocking() {
        return (StationManager::Instance && StationManager::Instance->isUnlocking()) ||
               (RoadsManager::Instance && RoadsManager::Instance->isUnlocking());
    }
    static bool HudShown(engine::Engine& e) {
        const CameraManager* camera = e.FindObjectOfType<CameraManager>();
        return camera && camera->UICanvas && camera->UICanvas->enabled();
    }
    // An unlock's purchase is stored at its tap and its road or station shown a
    // little later; the HUD stays hidden until the view is back.
    static bool UnlockRuns(engine::Engine& e) { return Unlocking() || !HudShown(e); }

    void Fail(const std::string& what) {
        if (failure.empty()) failure = what;
    }

    void RecordPools() {
        PoolManager* pools = PoolManager::Instance;
        if (!pools || pools->Pools.empty() || !pools->Pools.front().PoolParent) return;
        for (const Pool& pool : pools->Pools) {
            if (!pool.PoolParent) continue;
            for (engine::Transform* child : pool.PoolParent->transform().children())
                copies_[pool.PoolName].emplace_back(&child->gameObject());
            if (static_cast<int>(copies_[pool.PoolName].size()) != pool.PoolSize)
                Fail("pool " + pool.PoolName + " was built with " +
                     std::to_string(copies_[pool.PoolName].size()) + " copies");
        }
        recorded_ = true;
    }

    void CheckProgress(engine::Engine& e) {
        engine::KeyValueStore& store = e.store();
        const int stations = store.GetInt("NumOfStatesUnlocked", 2);
        const float rig = static_cast<float>(store.GetFloat("camerapos", kRigStart));
        const float expected = kRigStart + kRigPerStation * static_cast<float>(stations - 2);
        // A running station unlock has stored both already; the rig itself rises on the way back.
        if (rig != expected)
            Fail("\"camerapos\" " + std::to_string(rig) + " with " + std::to_string(stations) +
                 " stations bought (" + std::to_string(expected) + " expected)");
        if (UnlockRuns(e)) return;
        if (StationManager::Instance && StationManager::Instance->noOfUnlockedStations != stations)
            Fail("the stored station count differs from the map's");
        if (RoadsManager::Instance &&
            RoadsManager::Instance->noOfUnlockedRoads != store.GetInt("NumOfRoadsUnlocked", 0))
            Fail("the stored road count differs from the map's");
    }

    void CheckCars(engine::Engine& e) {
        std::map<int, int> onMap;
        for (CarMechanics* car : e.FindObjectsOfType<CarMechanics>()) ++onMap[car->_level];
        const CarSpawnerManager* spawner = CarSpawnerManager::Instance;
        int stored = 0;
        for (int level = 1; level <= 4; ++level) {
            const std::string pool = CarPool(level);
            const int count = e.store().GetInt(pool, 0);
            const int waiting = spawner ? spawner->PendingRespawns(pool) : 0;
            stored += count;
            if (count != onMap[level] + waiting)
                Fail("\"" + pool + "\" stores " + std::to_string(count) + " cars, the map has " +
                     std::to_string(onMap[level]) + " and " + std::to_string(waiting) +
                     " are waiting to respawn");
        }
        if (spawner && spawner->currentNoOfCars != stored)
            Fail("the car count is " + std::to_string(spawner->currentNoOfCars) + ", the store " +
                 std::to_string(stored));
    }

    static bool Queued(const Pool& pool, const engine::GameObject* object) {
        return std::find(pool.PoolQueue.begin(), pool.PoolQueue.end(), object) !=
               pool.PoolQueue.end();
    }

    void CheckQueue(const Pool& pool) {
        std::set<const engine::GameObject*> seen;
        for (const engine::GameObject* object : pool.PoolQueue) {
            if (!seen.insert(object).second) Fail("pool " + pool.PoolName + " queues a copy twice");
            if (object->activeSelf()) Fail("pool " + pool.PoolName + " queues an active copy");
        }
    }

    // A car is in its queue or on the map, never both, never neither.
    void CheckCarPools() {
        PoolManager* pools = PoolManager::Instance;
        if (!pools || !recorded_) return;
        for (const Pool& pool : pools->Pools) {
            if (pool.PoolName.rfind("car", 0) != 0) continue;
            CheckQueue(pool);
            for (const auto& ref : copies_[pool.PoolName]) {
                const engine::GameObject* car = ref.get();
                if (!car) {
                    Fail("a car of pool " + pool.PoolName + " was destroyed");
                    continue;
                }
                const bool queued = Queued(pool, car);
                if (queued == car->activeInHierarchy())
                    Fail(std::string("a car of pool ") + pool.PoolName +
                         (queued ? " is on the map and in its queue"
                                 : " is neither on the map nor queued"));
            }
        }
    }

    // Effects and money texts go back to their pool once they have played
    // (watched every frame: a money text is out for one second only).
    void CheckEffectPools(engine::Engine& e) {
        PoolManager* pools = PoolManager::Instance;
        if (!pools || !recorded_) return;
        const double now = e.time().time();
        for (const Pool& pool : pools->Pools) {
            if (pool.PoolName.rfind("car", 0) == 0) continue;
            CheckQueue(pool);
            for (const auto& ref : copies_[pool.PoolName]) {
                const engine::GameObject* copy = ref.get();
                if (!copy) {
                    Fail("a copy of pool " + pool.PoolName + " was destroyed");
                    continue;
                }
                if (Queued(pool, copy)) {
                    outSince_.erase(copy);
                    continue;
                }
                const double since = outSince_.emplace(copy, now).first->second;
                if (now - since > 4.0) Fail("a copy of pool " + pool.PoolName + " never came back");
            }
        }
    }

    void CheckRewards() {
        engine::sdk::SdkHub* hub = ServiceSdks::Current();
        UIManager* ui = UIManager::Instance;
        if (!hub || !ui) return;
        int paidBySdk = 0;
        for (const auto& event : hub->gameAnalytics().events("ad")) {
            if (event.value("adType", "") != "rewarded_video") continue;
            const std::string action = event.value("action", "");
            // A show is paid when the advert is hidden; a failed display at once. A readiness
            // check that found no video reports a failed show too, from "noNetwork".
            if (action == "show" ||
                (action == "failed_show" && event.value("adSdkName", "") != "noNetwork"))
                ++paidBySdk;
        }
        if (hub->mediation().activeAdvert()) --paidBySdk;  // still on screen
        const int granted = ui->rewardsGranted;
        const int onTheirWay = ui->RewardsOnTheirWay();
        if (paidBySdk != granted + onTheirWay)
            Fail(std::to_string(paidBySdk) + " rewarded videos watched or failed, " +
                 std::to_string(granted) + " paid and " + std::to_string(onTheirWay) +
                 " on their way");
    }

    std::map<std::string, std::vector<engine::Ref<engine::GameObject>>> copies_;
    std::map<const engine::GameObject*, double> outSince_;
    bool recorded_ = false;
    bool hudShownInUnlock_ = false;
};

// ---------------------------------------------------------------- the run

class RandomPlay : public ::testing::TestWithParam<int> {};

TEST_P(RandomPlay, KeepsTheBooksBalanced) {
    engine::Log::SetEchoToStderr(false);
    const int seed = GetParam();
    std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
    const SavedGame save = RandomSave(rng);
    engine::testing_support::TempDir dir("loopway-random");
    save.WriteTo(dir.path());

    GameOptions options;
    options.assetsDir = std::string(LOOPWAY_SOURCE_DIR) + "/assets";
    options.dataDir = dir.path();
    options.seed = static_cast<unsigned>(seed);
    std::ostringstream out, err;
    ScenarioRunner runner(options, out, err);
    Books books;
    runner.afterFrame = [&books](GameSession& session) { books.EveryFrame(session); };

    std::string script;
    auto run = [&](const std::string& line) {
        if (line.rfind("until ", 0) == 0) {
            const std::string what = line.substr(6);
            for (int i = 0; i < 160 && !StoryMoment(*runner.session(), what); ++i) {
                script += "wait 0.25\n";
                std::string reason;
                ASSERT_TRUE(runner.RunLine("wait 0.25", &reason)) << reason;
                books.AfterStep(*runner.session(), true);
            }
            return;
        }
        script += line + "\n";
        if (line == "restart") books.NewSession();
        std::string reason;
        ASSERT_TRUE(runner.RunLine(line, &reason)) << line << ": " << reason;
        const bool waited = line.rfind("wait", 0) == 0;
        books.AfterStep(*runner.session(), waited);
    };
    run("wait 1.2");  // the splash and the scene start
    std::vector<std::string> story;
    if (save.focus == Focus::Boosts) story = BoostStory(rng);
    size_t told = 0;
    for (int step = 0; step < kStepsPerRun && books.failure.empty(); ++step) {
        if (told < story.size() && Between(rng, 0, 2) > 0)
            run(story[told++]);
        else
            run(RandomStep(rng, save.focus));
        if (HasFatalFailure()) return;
    }
    if (books.failure.empty()) {
        run("ads fill 1");
        run("wait 40");  // what is on its way arrives: popups, waiting boosts, unlocks
    }
    EXPECT_EQ(books.failure, "") << "seed " << seed << "\nsaved game: " << save.Describe()
                                 << "\nscript:\n"
                                 << script;
}

std::vector<int> Seeds() {
#ifdef NDEBUG
    constexpr int kRuns = 300;
#else
    constexpr int kRuns = 6;  // a sanitizer build runs about ten times slower
#endif
    const int first = EnvInt("LOOPWAY_RANDOM_FIRST", 1);
    const int runs = EnvInt("LOOPWAY_RANDOM_RUNS", kRuns);
    std::vector<int> seeds;
    for (int i = 0; i < runs; ++i) seeds.push_back(first + i);
    return seeds;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlay, ::testing::ValuesIn(Seeds()),
                         [](const auto& test) { return "seed" + std::to_string(test.param); });

}  // namespace
