/*
 * Turns script text into commands and plays them on a game session in fixed steps of 1/60 second.
 * ParseLine checks each line against the table in Commands and stores a pointer to the matching
 * entry, through which Execute later calls the handler. Run parses the whole script before it
 * starts a session, while RunLine parses one line and starts the session only if there is none.
 * Handlers that need game time queue pointer input on the headless backend and then call
 * RunFrames, the one place where the engine ticks. The backend and the log tail belong to the
 * runner, so they outlive a restart of the session.
 */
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

// The single time step: the headless backend is built with it, RunFrames ticks by it, and seconds
// in a script are divided by it to get frames.
constexpr float kFrame = 1.f / 60.f;

// Tries the enum's values from 0 up to DroneCash, so they must be contiguous and DroneCash must
// stay the last; a placement added after it would not be found.
std::optional<ZorbelSdkManager::RewardedPlacementName> RewardedPlacement(const std::string& text) {
    for (int i = 0; i <= static_cast<int>(ZorbelSdkManager::RewardedPlacementName::DroneCash);
         ++i) {
        const auto name = static_cast<ZorbelSdkManager::RewardedPlacementName>(i);
        if (text == ZorbelSdkManager::PlacementText(name)) return name;
    }
    return std::nullopt;
}

// The whole word must be used up: "12x" leaves "x" unread, so eof is not reached and the word is
// refused. Infinite values are refused as well, before they can reach a range check or a cast.
bool ParseNumber(const std::string& word, double& out) {
    std::istringstream in(word);
    in >> out;
    return in && in.eof() && std::isfinite(out);
}

// Bounds that keep every count inside an int and every point on the screen;
// a number past them is a typo, not a longer test.
constexpr double kMaxSeconds = 3600000;  // 1000 game hours
// This is 216,000,000 frames, which still fits a 32-bit int when the handlers cast to it.
constexpr double kMaxFrames = kMaxSeconds * 60;
constexpr double kMaxDragSeconds = 3600;
constexpr double kMaxTaps = 100000;
constexpr double kMaxRoads = 10000;
constexpr double kMaxCoins = 1e12;
constexpr double kScreenWidth = 720;
constexpr double kScreenHeight = 1280;

// Fifteen digits keep limits readable in messages: 3600000 prints as it stands, where the stream's
// default of six digits would give 3.6e+06.
std::string Text(double v) {
    std::ostringstream out;
    out.precision(15);
    out << v;
    return out.str();
}

using Argument = ScenarioRunner::Argument;
using Kind = Argument::Kind;

// A Choice argument has no separate word list: its name is the list. "up|down" is split at the
// bars and accepts "up" or "down", but not the joined text itself.
bool IsChoice(const Argument& a, const std::string& word) {
    std::istringstream choices(a.name);
    for (std::string choice; std::getline(choices, choice, '|');)
        if (choice == word) return true;
    return false;
}

// Empty when the number is inside the argument's range, else the reason.
std::string CheckNumber(const Argument& a, double v, const std::string& usage) {
    const std::string tail = " (" + usage + ")";
    const bool whole = a.kind == Kind::Whole;
    // Arguments that start above zero get one message for too small and for fractional values
    // alike: TIMES given as 0 or 1.5 "must be a whole number of at least 1". Too large a value
    // falls through to the range check below.
    if (whole && a.lo > 0 && (v < a.lo || v != std::floor(v)))
        return std::string(a.name) + " must be a whole number of at least " + Text(a.lo) + tail;
    // Only where the range itself has no negative part; COINS may be negative and is judged by its
    // range alone.
    if (v < 0 && a.lo >= 0) return "a negative value" + tail;
    if (whole && v != std::floor(v)) return std::string(a.name) + " must be a whole number" + tail;
    if (v < a.lo || v > a.hi)
        return std::string(a.name) + " " + Text(v) + " is out of range, " + Text(a.lo) + " to " +
               Text(a.hi) + tail;
    return {};
}

// Runs while the line is parsed, which is what lets the show-ad handler dereference
// RewardedPlacement's result without testing it.
std::string CheckPlacement(const std::string& word) {
    return RewardedPlacement(word) ? "" : "\"" + word + "\" is not a rewarded placement";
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

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it and
// the header only declares it.
ScenarioRunner::~ScenarioRunner() = default;

void ScenarioRunner::SetLogLinesKept(size_t lines) {
    impl_->log.SetCapacity(lines);
}

// The table is built once and never changed, so the def pointers that ParseLine stores in commands
// stay valid. The handlers capture nothing, as each must convert to a plain function pointer; they
// reach the game through the runner they are given.
const std::vector<ScenarioRunner::CommandDef>& ScenarioRunner::Commands() {
    using R = ScenarioRunner;
    const Argument x{"X", Kind::Number, 0, kScreenWidth};
    const Argument y{"Y", Kind::Number, 0, kScreenHeight};
    static const std::vector<CommandDef> commands = {
        {"wait",
         {{"SECONDS", Kind::Number, 0, kMaxSeconds}},
         "run the game for SECONDS of game time",
         [](R& r, const Command& c) {
             // Rounded, not truncated: kFrame is a float slightly above 1/60, so 0.5 seconds
             // divides to just under 30 and a plain cast would run 29 frames. A wait shorter than
             // half a frame runs none.
             r.RunFrames(static_cast<int>(std::llround(c.numbers[0] / kFrame)));
             return std::string();
         }},
        {"frames",
         {{"N", Kind::Whole, 0, kMaxFrames}},
         "run N frames of 1/60 s",
         [](R& r, const Command& c) {
             r.RunFrames(static_cast<int>(c.numbers[0]));
             return std::string();
         }},
        {"tap",
         {x, y, {"TIMES", Kind::Whole, 1, kMaxTaps, true}},
         "pointer down at (X, Y), up the next frame; TIMES taps in a row",
         [](R& r, const Command& c) {
             // TIMES may be left off, and then numbers holds just X and Y.
             const int times = c.numbers.size() == 3 ? static_cast<int>(c.numbers[2]) : 1;
             for (int i = 0; i < times; ++i) {
                 r.impl_->backend.QueueTap(
                     {static_cast<float>(c.numbers[0]), static_cast<float>(c.numbers[1])});
                 // One frame for the pointer going down and one for it coming up, so each tap ends
                 // before the next is queued. Three taps take six frames, a tenth of a second.
                 r.RunFrames(2);
             }
             return std::string();
         }},
        {"drag",
         {{"X1", Kind::Number, 0, kScreenWidth},
          {"Y1", Kind::Number, 0, kScreenHeight},
          {"X2", Kind::Number, 0, kScreenWidth},
          {"Y2", Kind::Number, 0, kScreenHeight},
          {"SECONDS", Kind::Number, 0, kMaxDragSeconds}},
         "press, move to the second point over SECONDS, release",
         [](R& r, const Command& c) {
             // At least one frame, so that a drag over 0 seconds still has a step in which to
             // move.
             const int frames = std::max(1, static_cast<int>(std::llround(c.numbers[4] / kFrame)));
             r.impl_->backend.QueueDrag({c.numbers[0], c.numbers[1]}, {c.numbers[2], c.numbers[3]},
                                        frames);
             // Runs past the move itself to leave room for the press and the release: a drag of
             // 0.5 seconds is queued over 30 frames and runs 32.
             r.RunFrames(frames + 2);
             return std::string();
         }},
        {"press",
         {{"BUTTON"}},
         "a finger on the centre of the HUD button of that name",
         [](R& r, const Command& c) {
             r.PressLikeAPlayer(c.args[0]);
             return std::string();
         }},
        {"claim",
         {},
         "press Claim on the open offer popup",
         [](R& r, const Command&) {
             // The same as "press Claim": with no such button to press, it logs that, runs one
             // frame and the script goes on.
             r.PressLikeAPlayer("Claim");
             return std::string();
         }},
        {"nothanks",
         {},
         "press No thanks on the open offer popup",
         [](R& r, const Command&) {
             r.PressLikeAPlayer("NoThanks");
             return std::string();
         }},
        {"network",
         {{"up|down", Kind::Choice}},
         "the reachability the game sees",
         [](R& r, const Command& c) {
             // Anything but "up" means "down" here, because the parser has let only those two
             // words through.
             r.session_->engine().network().SetOverride(
                 c.args[0] == "up" ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                   : engine::NetworkReachability::NotReachable);
             return std::string();
         }},
        {"restart",
         {},
         "end the game as a kill would and start again on the same folder",
         [](R& r, const Command&) {
             // The text returned on failure stops Run with status 2, so no later command meets the
             // null session that a failed start leaves.
             return r.StartSession() ? std::string()
                                     : std::string("restart: the game could not start again");
         }},
        {"dump",
         {},
         "one line of JSON: the time, the store, the state, the new log",
         [](R& r, const Command&) {
             r.Dump();
             return std::string();
         }},
        {"screenshot",
         {{"FILE"}},
         "save a PNG of the frame",
         [](R& r, const Command& c) {
             r.Screenshot(c.args[0]);
             return std::string();
         }},
        {"ad",
         {{"watch|close|fail", Kind::Choice}},
         "how the next rewarded advert that is shown ends",
         [](R&, const Command& c) {
             using Answer = engine::sdk::MediationSdk::Answer;
             const Answer answer = c.args[0] == "watch"   ? Answer::Watch
                                   : c.args[0] == "close" ? Answer::Close
                                                          : Answer::Fail;
             ServiceSdks::Hub().mediation().SetNextAnswer(answer);
             return std::string();
         }},
        {"ads",
         {{"fill", Kind::Choice}, {"F", Kind::Number, 0, 1}},
         "the advert network's fill rate from now on",
         [](R&, const Command& c) {
             auto& mediation = ServiceSdks::Hub().mediation();
             // Works on a copy of the current options, so that setting the fill rate leaves the
             // other advert options as they were.
             engine::sdk::AdsOptions options = mediation.options();
             options.fill = static_cast<float>(c.numbers[0]);
             mediation.SetOptions(options);
             return std::string();
         }},
        // Developer commands: they set a game up without playing it there.
        {"show-ad",
         {{"PLACEMENT", Kind::Word, 0, 0, false, CheckPlacement}},
         "developer: ask for a rewarded video under a placement name",
         [](R&, const Command& c) {
             // Without an agent the command does nothing. No frame runs here, so the request gets
             // game time only from the commands that follow, and the callbacks do no more than log
             // how it ended.
             if (auto* sdk = ZorbelSdkManager::Agent())
                 sdk->ShowRewardedVideo(
                     *RewardedPlacement(c.args[0]), [] { engine::Log::Info("show-ad: rewarded"); },
                     [] { engine::Log::Info("show-ad: no video"); });
             return std::string();
         }},
        {"open-roads",
         {{"N", Kind::Whole, 0, kMaxRoads}},
         "developer: open the first N roads",
         [](R& r, const Command& c) {
             OpenRoadsForTesting(r.session_->engine(), static_cast<int>(c.numbers[0]));
             return std::string();
         }},
        {"place-car",
         {{"POOL"}},
         "developer: a car from POOL on a random open road, unpaid, unsaved",
         [](R&, const Command& c) {
             // Either manager may be absent, and then no car is placed. A missing path is a normal
             // outcome too: it is logged and the run goes on.
             if (PoolManager::Instance && RoadsManager::Instance) {
                 PathCreator* path = RoadsManager::Instance->GetRandomPath();
                 if (!path)
                     engine::Log::Info("No Roads Available");
                 else
                     PoolManager::Instance->AddCar(c.args[0], path);
             }
             return std::string();
         }},
        {"add-money",
         {{"COINS", Kind::Number, -kMaxCoins, kMaxCoins}},
         "developer: add coins to the balance; a debit below zero stops the run",
         [](R& r, const Command& c) { return r.AddMoney(c.numbers[0]); }},
    };
    return commands;
}

// Also quoted in the parser's error messages. A Choice argument shows its words, as in "network
// up|down".
std::string ScenarioRunner::CommandDef::Usage() const {
    std::string usage = name;
    for (const Argument& a : args)
        usage += a.optional ? " [" + std::string(a.name) + "]" : " " + std::string(a.name);
    return usage;
}

// Arguments without a numeric range are skipped, so "ads fill F" gives just "F 0 to 1", and a
// command with none gives an empty text.
std::string ScenarioRunner::CommandDef::Ranges() const {
    std::string ranges;
    for (const Argument& a : args) {
        if (a.kind != Kind::Number && a.kind != Kind::Whole) continue;
        if (!ranges.empty()) ranges += ", ";
        ranges += std::string(a.name) + (a.kind == Kind::Whole ? " a whole number " : " ") +
                  Text(a.lo) + " to " + Text(a.hi);
    }
    return ranges;
}

std::string ScenarioRunner::CommandHelp() {
    constexpr size_t kUsageWidth = 28;
    std::string help;
    for (const CommandDef& c : Commands()) {
        std::string usage = "  " + c.Usage();
        // Pads the usage to 28 columns so that the help texts line up. A usage of 28 characters or
        // more still gets one space, so it cannot run into its help text.
        usage.resize(std::max(usage.size() + 1, kUsageWidth), ' ');
        help += usage + c.help + "\n";
        if (const std::string ranges = c.Ranges(); !ranges.empty())
            help += std::string(kUsageWidth, ' ') + ranges + "\n";
    }
    return help;
}

// Needs no running game, so a script can be checked in full before one starts. A blank line also
// returns nullopt but leaves the reason untouched, so callers must look at blank before they treat
// nullopt as an error.
std::optional<ScenarioRunner::Command> ScenarioRunner::ParseLine(const std::string& text, int line,
                                                                 std::string* reason, bool* blank) {
    *blank = false;
    // The "#" counts anywhere, even inside a word: "press A#B" is read as "press A". With no "#",
    // find gives npos and substr keeps the whole line.
    std::string body = text.substr(0, text.find('#'));
    std::istringstream words(body);
    std::vector<std::string> parts;
    // Words end at white space and there is no quoting, so a button name or file name with a space
    // in it cannot be written.
    for (std::string w; words >> w;) parts.push_back(w);
    if (parts.empty()) {
        *blank = true;
        return std::nullopt;
    }
    const CommandDef* def = nullptr;
    for (const CommandDef& d : Commands())
        if (parts[0] == d.name) def = &d;
    if (!def) {
        *reason = "unknown command \"" + parts[0] + "\"";
        return std::nullopt;
    }
    const std::string usage = def->Usage();
    Command c;
    c.line = line;
    c.name = parts[0];
    c.def = def;
    c.args.assign(parts.begin() + 1, parts.end());
    // The count may lie anywhere between the required arguments and all of them: tap takes two or
    // three. Words are matched to arguments by position, which works because optional ones come
    // last.
    size_t required = 0;
    for (const Argument& a : def->args) required += a.optional ? 0 : 1;
    if (c.args.size() < required || c.args.size() > def->args.size()) {
        *reason = "expected: " + usage;
        return std::nullopt;
    }
    // Every number is read before any is judged, so a word where a number
    // belongs is named first.
    for (size_t i = 0; i < c.args.size(); ++i) {
        const Kind kind = def->args[i].kind;
        if (kind != Kind::Number && kind != Kind::Whole) continue;
        double v = 0;
        if (!ParseNumber(c.args[i], v)) {
            *reason = "\"" + c.args[i] + "\" is not a number (" + usage + ")";
            return std::nullopt;
        }
        // Holds numeric arguments only, so its indices differ from those of args: in "ads fill
        // 0.5" the number is args[1] but numbers[0]. Handlers rely on this.
        c.numbers.push_back(v);
    }
    // The index n moves on only at numeric arguments, in step with how numbers was filled above.
    // The first bad argument, from left to right, gives the reason.
    for (size_t i = 0, n = 0; i < c.args.size(); ++i) {
        const Argument& a = def->args[i];
        std::string bad;
        if (a.kind == Kind::Number || a.kind == Kind::Whole)
            bad = CheckNumber(a, c.numbers[n++], usage);
        else if (a.kind == Kind::Choice && !IsChoice(a, c.args[i]))
            bad = "expected: " + usage;
        else if (a.kind == Kind::Word && a.check)
            bad = a.check(c.args[i]);
        if (!bad.empty()) {
            *reason = std::move(bad);
            return std::nullopt;
        }
    }
    return c;
}

int ScenarioRunner::Run(const std::string& script, const std::string& fileName) {
    std::vector<Command> commands;
    std::istringstream lines(script);
    int number = 0;
    for (std::string text; std::getline(lines, text);) {
        // Counted before blank lines are skipped, so that the number in a message matches the line
        // in the script file.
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
    // Reached only when the whole script has parsed. It always starts a new session, ending one
    // left from an earlier call.
    if (!StartSession()) return 1;
    for (const Command& c : commands) {
        // A refusal comes in the middle of the run: what the earlier commands did to the game
        // stays done, and the remaining ones are not run.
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
    // A blank or comment line succeeds without starting the game.
    if (blank) return true;
    if (!command) return false;
    if (!session_ && !StartSession()) {
        *reason = "the game could not start";
        return false;
    }
    Execute(*command);
    return true;
}

// On failure session_ stays null and the old game is already gone, so there is nothing to fall
// back on. The error text goes to err_ here; callers add only their own result.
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

// Needs a running session. Each tick advances by kFrame whatever the real time taken, so the same
// script sees the same frame times on any machine. Zero frames only sets and clears the backend.
void ScenarioRunner::RunFrames(int frames) {
    engine::Engine& e = session_->engine();
    e.SetBackend(view_ ? view_ : &impl_->backend);
    for (int i = 0; i < frames; ++i) {
        impl_->backend.PumpEvents(e);  // the script's pointer, whatever the window sees
        if (view_) view_->PumpEvents(e);
        e.Tick(kFrame);
        if (afterFrame) afterFrame(*session_);
    }
    // The engine must not keep this pointer: impl_ is declared after session_ and is therefore
    // destroyed first, so the session would be left pointing at a dead backend.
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
        // A missing button does not stop the script, but the command still takes one frame of game
        // time.
        RunFrames(1);
        return;
    }
    if (aim == PlayerView::Press::Covered) {
        // Asks for the topmost graphic of any kind, since what blocks a button need not be a
        // button itself. The result is used for the log alone: the tap below is sent in both
        // cases.
        const engine::Graphic* cover = e.ui().Raycast(centre);
        engine::Log::Info("press " + buttonName + ": covered by " +
                          (cover ? cover->gameObject().name : std::string("nothing")));
    }
    impl_->backend.QueueTap(centre);
    RunFrames(2);
}

// Expects a command from ParseLine, which has set def and checked the arguments, and a session
// already started, since many handlers use it untested.
std::string ScenarioRunner::Execute(const Command& c) {
    return c.def->run(*this, c);
}

// A developer command, but a saved balance below zero would stay with the
// player: a debit larger than the balance is refused.
std::string ScenarioRunner::AddMoney(double coins) {
    UIManager* ui = UIManager::Instance;
    SaveSystem* save = SaveSystem::Instance;
    if (!ui || !save) {
        // Logged but not refused, so a script continues when the scene has no such objects.
        engine::Log::Info("add-money: the game scene is not running");
        return {};
    }
    const double balance = save->GetMoney();
    // Only a debit can be refused: with a balance of 100, -150 is turned down while -100 passes
    // and leaves 0. Adding coins passes whatever the balance is.
    if (coins < 0 && balance + coins < 0)
        return "add-money " + Text(coins) + " would take the balance of " + Text(balance) +
               " below zero; refused";
    ui->RewardMoney(coins);
    ui->CheckAllButtonValidations();
    return {};
}

void ScenarioRunner::Screenshot(const std::string& file) {
    // Stands as the reason when there is neither a window nor a picture maker; otherwise the calls
    // below may replace it. A failed picture is only logged and does not stop the run.
    std::string reason = "the run is headless and draws no picture";
    bool saved = false;
    if (view_) {
        saved = view_->SaveScreenshot(file, &reason);
    } else {
        // Made at most once if it succeeds, and kept across restarts. A maker that fails leaves
        // picture_ null, so the next screenshot tries again.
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
    // Takes the lines out of the tail, so the next dump starts from here. Being done first, it
    // leaves anything logged while the store and state are read to that next dump.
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
    // Pushes the line out at once, so a program reading the output gets each dump while the run is
    // still going.
    out_.flush();
}
