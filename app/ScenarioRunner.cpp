#include "app/ScenarioRunner.h"

#include <cmath>
#include <ostream>
#include <sstream>

#include "app/GameScene.h"
#include "app/PlayerView.h"
#include "app/StateDump.h"
#include "game/progression/RoadsManager.h"
#include "game/state/SaveSystem.h"
#include "game/state/UIManager.h"
#include "game/traffic/PoolManager.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/core/Log.h"
#include "platform/network/Network.h"
#include "platform/sdk/SdkHub.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "services/ServiceSdks.h"
#include "services/ZorbelSdkManager.h"

namespace {

constexpr float kFrame = 1.f / 60.f;

struct Shape {
    const char* name;
    int numbers;  // how many numeric arguments, -1: one word, -2: two words
    const char* usage;
    int optionalNumbers = 0;  // further numbers that may follow
};

const Shape kShapes[] = {
    {"wait", 1, "wait SECONDS"},
    {"frames", 1, "frames N"},
    {"tap", 2, "tap X Y [TIMES]", 1},
    {"drag", 5, "drag X1 Y1 X2 Y2 SECONDS"},
    {"press", -1, "press BUTTON"},
    {"network", -1, "network up|down"},
    {"restart", 0, "restart"},
    {"dump", 0, "dump"},
    {"screenshot", -1, "screenshot FILE"},
    // Developer commands, standing in for buying until the purchase buttons exist.
    {"open-roads", 1, "open-roads N"},
    {"place-car", -1, "place-car POOL"},
    {"add-money", 1, "add-money COINS"},
    {"ad", -1, "ad watch|close|fail"},
    {"ads", -2, "ads fill F"},
    {"show-ad", -1, "show-ad PLACEMENT"},
    // Answers to the open offer popup.
    {"claim", 0, "claim"},
    {"nothanks", 0, "nothanks"},
};

std::optional<ZorbelSdkManager::RewardedPlacementName> RewardedPlacement(const std::string& text) {
    for (int i = 0; i <= static_cast<int>(ZorbelSdkManager::RewardedPlacementName::DroneCash);
         ++i) {
        const auto name = static_cast<ZorbelSdkManager::RewardedPlacementName>(i);
        if (text == ZorbelSdkManager::PlacementText(name)) return name;
    }
    return std::nullopt;
}

bool ParseNumber(const std::string& word, double& out) {
    std::istringstream in(word);
    in >> out;
    return in && in.eof() && std::isfinite(out);
}

// Bounds that keep every count inside an int and every point on the screen;
// a number past them is a typo, not a longer test.
constexpr double kMaxSeconds = 3600000;  // 1000 game hours
constexpr double kMaxFrames = kMaxSeconds * 60;
constexpr double kMaxDragSeconds = 3600;
constexpr double kMaxTaps = 100000;
constexpr double kMaxRoads = 10000;
constexpr double kMaxCoins = 1e12;
constexpr double kScreenWidth = 720;
constexpr double kScreenHeight = 1280;

struct Bound {
    const char* what;
    double lo, hi;
    bool whole = false;
};

// The bounds of each numeric argument of a command, in argument order.
std::vector<Bound> BoundsOf(const std::string& name) {
    const Bound x{"X", 0, kScreenWidth}, y{"Y", 0, kScreenHeight};
    if (name == "wait") return {{"SECONDS", 0, kMaxSeconds}};
    if (name == "frames") return {{"N", 0, kMaxFrames, true}};
    if (name == "tap") return {x, y, {"TIMES", 1, kMaxTaps, true}};
    if (name == "drag")
        return {{"X1", 0, kScreenWidth},
                {"Y1", 0, kScreenHeight},
                {"X2", 0, kScreenWidth},
                {"Y2", 0, kScreenHeight},
                {"SECONDS", 0, kMaxDragSeconds}};
    if (name == "open-roads") return {{"N", 0, kMaxRoads, true}};
    if (name == "add-money") return {{"COINS", -kMaxCoins, kMaxCoins}};
    return {};
}

std::string Text(double v) {
    std::ostringstream out;
    out.precision(15);
    out << v;
    return out.str();
}

// Empty when every number is inside its bounds, else the reason.
std::string CheckBounds(const std::vector<double>& numbers, const std::string& name,
                        const char* usage) {
    const std::vector<Bound> bounds = BoundsOf(name);
    for (size_t i = 0; i < numbers.size() && i < bounds.size(); ++i) {
        const Bound& b = bounds[i];
        const double v = numbers[i];
        const std::string tail = " (" + std::string(usage) + ")";
        if (name == "tap" && i == 2 && (v < 1 || v != std::floor(v)))
            return "TIMES must be a whole number of at least 1" + tail;
        if (v < 0 && b.lo >= 0) return "a negative value" + tail;
        if (b.whole && v != std::floor(v))
            return std::string(b.what) + " must be a whole number" + tail;
        if (v < b.lo || v > b.hi)
            return std::string(b.what) + " " + Text(v) + " is out of range, " + Text(b.lo) +
                   " to " + Text(b.hi) + tail;
    }
    return {};
}

}  // namespace

struct ScenarioRunner::Impl {
    engine::HeadlessBackend backend{kFrame};
    engine::LogTail log{kLogLinesKept};
};

ScenarioRunner::ScenarioRunner(GameOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err), impl_(std::make_unique<Impl>()) {
    // A script plays on whatever the window it is drawn in is told.
    options_.keepRunning = true;
}

ScenarioRunner::~ScenarioRunner() = default;

void ScenarioRunner::SetLogLinesKept(size_t lines) {
    impl_->log.SetCapacity(lines);
}

std::optional<ScenarioRunner::Command> ScenarioRunner::ParseLine(const std::string& text, int line,
                                                                 std::string* reason, bool* blank) {
    *blank = false;
    std::string body = text.substr(0, text.find('#'));
    std::istringstream words(body);
    std::vector<std::string> parts;
    for (std::string w; words >> w;) parts.push_back(w);
    if (parts.empty()) {
        *blank = true;
        return std::nullopt;
    }
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes)
        if (parts[0] == s.name) shape = &s;
    if (!shape) {
        *reason = "unknown command \"" + parts[0] + "\"";
        return std::nullopt;
    }
    Command c;
    c.line = line;
    c.name = parts[0];
    c.args.assign(parts.begin() + 1, parts.end());
    const size_t expected = shape->numbers == -2 ? 2
                            : shape->numbers < 0 ? 1
                                                 : static_cast<size_t>(shape->numbers);
    const size_t allowed = expected + static_cast<size_t>(shape->optionalNumbers);
    if (c.args.size() < expected || c.args.size() > allowed) {
        *reason = "expected: " + std::string(shape->usage);
        return std::nullopt;
    }
    if (shape->numbers > 0) {
        for (const std::string& a : c.args) {
            double v = 0;
            if (!ParseNumber(a, v)) {
                *reason = "\"" + a + "\" is not a number (" + shape->usage + ")";
                return std::nullopt;
            }
            c.numbers.push_back(v);
        }
        if (std::string bad = CheckBounds(c.numbers, c.name, shape->usage); !bad.empty()) {
            *reason = std::move(bad);
            return std::nullopt;
        }
    }
    if (c.name == "ad" && c.args[0] != "watch" && c.args[0] != "close" && c.args[0] != "fail") {
        *reason = "expected: ad watch|close|fail";
        return std::nullopt;
    }
    if (c.name == "ads") {
        double fill = -1;
        if (c.args[0] != "fill" || !ParseNumber(c.args[1], fill) || fill < 0 || fill > 1) {
            *reason = "expected: ads fill F, with F from 0 to 1";
            return std::nullopt;
        }
        c.numbers.push_back(fill);
    }
    if (c.name == "show-ad" && !RewardedPlacement(c.args[0])) {
        *reason = "\"" + c.args[0] + "\" is not a rewarded placement";
        return std::nullopt;
    }
    if (c.name == "network" && c.args[0] != "up" && c.args[0] != "down") {
        *reason = "expected: network up|down";
        return std::nullopt;
    }
    return c;
}

int ScenarioRunner::Run(const std::string& script, const std::string& fileName) {
    std::vector<Command> commands;
    std::istringstream lines(script);
    int number = 0;
    for (std::string text; std::getline(lines, text);) {
        ++number;
        std::string reason;
        bool blank = false;
        auto command = ParseLine(text, number, &reason, &blank);
        if (blank) continue;
        if (!command) {
            err_ << fileName << ":" << number << ": " << reason << "\n";
            return 2;
        }
        commands.push_back(*command);
    }
    if (!StartSession()) return 1;
    for (const Command& c : commands) {
        if (const std::string refused = Execute(c); !refused.empty()) {
            err_ << fileName << ":" << c.line << ": " << refused << "\n";
            return 2;
        }
    }
    return 0;
}

bool ScenarioRunner::RunLine(const std::string& text, std::string* reason) {
    bool blank = false;
    const auto command = ParseLine(text, 0, reason, &blank);
    if (blank) return true;
    if (!command) return false;
    if (!session_ && !StartSession()) {
        *reason = "the game could not start";
        return false;
    }
    Execute(*command);
    return true;
}

bool ScenarioRunner::StartSession() {
    session_.reset();  // the old game ends first, as a killed process would
    std::string error;
    session_ = GameSession::Start(options_, &error);
    if (!session_) {
        err_ << error << "\n";
        return false;
    }
    return true;
}

void ScenarioRunner::RunFrames(int frames) {
    engine::Engine& e = session_->engine();
    e.SetBackend(view_ ? view_ : &impl_->backend);
    for (int i = 0; i < frames; ++i) {
        impl_->backend.PumpEvents(e);  // the script's pointer, whatever the window sees
        if (view_) view_->PumpEvents(e);
        e.Tick(kFrame);
        if (afterFrame) afterFrame(*session_);
    }
    e.SetBackend(nullptr);
}

// A finger on the button's centre: the press goes down and up as a player's
// would, so whatever watches the screen (fever taps, the tutorial) sees it,
// and whatever lies over the button takes it instead.
void ScenarioRunner::PressLikeAPlayer(const std::string& buttonName) {
    engine::Engine& e = session_->engine();
    const PlayerView view(e);
    glm::vec2 centre{};
    const PlayerView::Press aim = view.Aim(buttonName, &centre);
    if (aim == PlayerView::Press::Missing) {
        engine::Log::Info("press " + buttonName + ": no visible, interactable button of that name");
        RunFrames(1);
        return;
    }
    if (aim == PlayerView::Press::Covered) {
        const engine::Graphic* cover = e.ui().Raycast(centre);
        engine::Log::Info("press " + buttonName + ": covered by " +
                          (cover ? cover->gameObject().name : std::string("nothing")));
    }
    impl_->backend.QueueTap(centre);
    RunFrames(2);
}

std::string ScenarioRunner::Execute(const Command& c) {
    engine::Engine& e = session_->engine();
    if (c.name == "wait") {
        RunFrames(static_cast<int>(std::llround(c.numbers[0] / kFrame)));
    } else if (c.name == "frames") {
        RunFrames(static_cast<int>(c.numbers[0]));
    } else if (c.name == "tap") {
        const int times = c.numbers.size() == 3 ? static_cast<int>(c.numbers[2]) : 1;
        for (int i = 0; i < times; ++i) {
            impl_->backend.QueueTap(
                {static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1])});
            RunFrames(2);
        }
    } else if (c.name == "claim" || c.name == "nothanks") {
        PressLikeAPlayer(c.name == "claim" ? "Claim" : "NoThanks");
    } else if (c.name == "drag") {
        const int frames = std::max(1, static_cast<int>(std::llround(c.numbers[4] / kFrame)));
        impl_->backend.QueueDrag({c.numbers[0], c.numbers[1]}, {c.numbers[2], c.numbers[3]},
                                 frames);
        RunFrames(frames + 2);
    } else if (c.name == "press") {
        PressLikeAPlayer(c.args[0]);
    } else if (c.name == "network") {
        e.network().SetOverride(c.args[0] == "up"
                                    ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                    : engine::NetworkReachability::NotReachable);
    } else if (c.name == "restart") {
        if (!StartSession()) return "restart: the game could not start again";
    } else if (c.name == "dump") {
        Dump();
    } else if (c.name == "screenshot") {
        Screenshot(c.args[0]);
    } else if (c.name == "open-roads") {
        OpenRoadsForTesting(e, static_cast<int>(c.numbers[0]));
    } else if (c.name == "ad") {
        using Answer = engine::sdk::MediationSdk::Answer;
        const Answer answer = c.args[0] == "watch"   ? Answer::Watch
                              : c.args[0] == "close" ? Answer::Close
                                                     : Answer::Fail;
        ServiceSdks::Hub().mediation().SetNextAnswer(answer);
    } else if (c.name == "ads") {
        auto& mediation = ServiceSdks::Hub().mediation();
        engine::sdk::AdsOptions options = mediation.options();
        options.fill = static_cast<float>(c.numbers[0]);
        mediation.SetOptions(options);
    } else if (c.name == "show-ad") {
        if (auto* sdk = ZorbelSdkManager::Agent())
            sdk->ShowRewardedVideo(
                *RewardedPlacement(c.args[0]), [] { engine::Log::Info("show-ad: rewarded"); },
                [] { engine::Log::Info("show-ad: no video"); });
    } else if (c.name == "add-money") {
        return AddMoney(c.numbers[0]);
    } else if (c.name == "place-car") {
        if (PoolManager::Instance && RoadsManager::Instance) {
            PathCreator* path = RoadsManager::Instance->GetRandomPath();
            if (!path)
                engine::Log::Info("No Roads Available");
            else
                PoolManager::Instance->AddCar(c.args[0], path);
        }
    }
    return {};
}

// A developer command, but a saved balance below zero would stay with the
// player: a debit larger than the balance is refused.
std::string ScenarioRunner::AddMoney(double coins) {
    UIManager* ui = UIManager::Instance;
    SaveSystem* save = SaveSystem::Instance;
    if (!ui || !save) {
        engine::Log::Info("add-money: the game scene is not running");
        return {};
    }
    const double balance = save->GetMoney();
    if (coins < 0 && balance + coins < 0)
        return "add-money " + Text(coins) + " would take the balance of " + Text(balance) +
               " below zero; refused";
    ui->RewardMoney(coins);
    ui->CheckAllButtonValidations();
    return {};
}

void ScenarioRunner::Screenshot(const std::string& file) {
    std::string reason = "the run is headless and draws no picture";
    bool saved = false;
    if (view_) {
        saved = view_->SaveScreenshot(file, &reason);
    } else {
        if (!picture_ && makePicture_) picture_ = makePicture_(&reason);
        if (picture_) {
            // The frame as the last tick left it, drawn now.
            picture_->Render(session_->engine());
            saved = picture_->SaveScreenshot(file, &reason);
        }
    }
    if (!saved) engine::Log::Info("screenshot " + file + ": not written (" + reason + ")");
}

void ScenarioRunner::Dump() {
    engine::Engine& e = session_->engine();
    engine::Json log = engine::Json::array();
    const engine::LogTail::Taken taken = impl_->log.Take();
    if (taken.dropped > 0)
        log.push_back("(" + std::to_string(taken.dropped) +
                      " earlier log lines dropped: a dump keeps the last " +
                      std::to_string(impl_->log.capacity()) + ")");
    for (const auto& line : taken.lines) log.push_back(line.text);
    engine::Json dump = {
        {"time", e.time().time()}, {"store", DumpStore(e)}, {"state", DumpState(e)}, {"log", log}};
    // A damaged save may hold keys or texts that are not UTF-8: each bad byte
    // is written as U+FFFD (the same text every run) instead of stopping the run.
    out_ << dump.dump(-1, ' ', false, engine::Json::error_handler_t::replace) << "\n";
    out_.flush();
}
