#include "app/sim/Simulation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <ostream>

#include <fmt/format.h>

#include "app/GameSession.h"
#include "app/PlayerView.h"
#include "game/state/CarLevels.h"
#include "game/state/SaveSystem.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/network/Network.h"
#include "platform/sdk/SdkHub.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SqliteStore.h"
#include "services/ServiceSdks.h"

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kFramesPerLook = 15;  // a player looks at the screen four times a second
const glm::vec2 kFingerAway{-10000.f, -10000.f};

// Sessions after the first start the game's random source afresh, as a
// reopened game would, but not with the first session's numbers.
unsigned SessionSeed(unsigned seed, int session) {
    return seed + 7919u * static_cast<unsigned>(session);
}

void CopyStore(engine::KeyValueStore& from, engine::KeyValueStore& to) {
    for (const engine::KeyValueStore::Entry& entry : from.AllEntries()) {
        switch (entry.kind) {
            case engine::KeyValueStore::Entry::Kind::Int:
                to.SetInt(entry.key, entry.i);
                break;
            case engine::KeyValueStore::Entry::Kind::Float:
                to.SetFloat(entry.key, entry.f);
                break;
            case engine::KeyValueStore::Entry::Kind::String:
                to.SetString(entry.key, entry.s);
                break;
        }
    }
}

std::string CarKey(int level) {
    return CarLevels::PoolName(level);
}

// What the run has bought, read from the game's own saved progress: it
// survives a restart, so a reopened game does not look like new purchases.
struct Progress {
    double balance = 0;
    double carPrice = 0;
    double mergePrice = 0;
    int stations = 0;
    int roads = 0;
    std::vector<int> cars;  // by level, from 1

    // Cars weighted by what they were made of: a merge keeps it, a bought car adds one.
    long long Weight() const {
        long long w = 0, unit = 1;
        for (int c : cars) {
            w += unit * c;
            unit *= 3;
        }
        return w;
    }
    int Count() const {
        int n = 0;
        for (int c : cars) n += c;
        return n;
    }
};

Progress ReadProgress(SaveSystem& save, int carLevels) {
    Progress p;
    p.balance = save.GetMoney();
    p.carPrice = save.GetCurrentCarPrice();
    p.mergePrice = save.GetCurrentMergePrice();
    p.stations = save.GetNumOfStationsUnlocked();
    p.roads = save.GetNumOfRoadsUnlocked();
    for (int level = 1; level <= carLevels; ++level)
        p.cars.push_back(save.GetNumOfCars(CarKey(level)));
    return p;
}

// Watches the game and writes the timeline: a row every few seconds of play
// and one for each purchase, with its price and how it was paid.
class Recorder {
public:
    Recorder(const LevelData& level, std::ostream& csv, double sampleSeconds)
        : level_(level), csv_(csv), sampleSeconds_(sampleSeconds) {
        const auto columns = TimelineColumns(static_cast<int>(level.carLevels.size()));
        for (size_t i = 0; i < columns.size(); ++i) csv_ << (i ? "," : "") << columns[i];
        csv_ << "\n";
        // LOOPWAY_SIM_LOG=1 echoes the game's log, with the time of play, for a look inside a run.
        const char* echo = std::getenv("LOOPWAY_SIM_LOG");
        echo_ = echo && *echo && std::string(echo) != "0";
        sink_ = engine::Log::AddSink([this](const engine::LogLine& line) {
            if (echo_) std::fprintf(stderr, "[%9.3f] %s\n", now_, line.text.c_str());
            Heard(line.text);
        });
    }
    ~Recorder() { engine::Log::RemoveSink(sink_); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void SessionStarted(int session, double now) {
        session_ = session;
        pendingAdverts_.clear();
        listenerHub_ = &ServiceSdks::Hub();
        listener_ = listenerHub_->mediation().AddImpressionListener(
            [this](const engine::sdk::AdInfo& ad) { AdvertShown(ad.placement); });
        advertWindow_ = listenerHub_->mediation().options().countdown + 15.0;
        now_ = now;
        opened_ = false;
    }

    void SessionEnding(double now) {
        now_ = now;
        Refresh();
        Row("close", "", 0, "");
        if (listenerHub_) listenerHub_->mediation().RemoveImpressionListener(listener_);
        listenerHub_ = nullptr;
    }

    // Every look: new purchases, what the player could pay for, and a sample row when one is due.
    void Look(double now, const PlayerView& view) {
        now_ = now;
        if (!Refresh()) return;
        if (!opened_) {
            // The game has loaded the saved progress: what this session starts from.
            opened_ = true;
            Row("open", "", 0, "");
        }
        CountAffordable(view);
        if (now >= nextSample_) {
            nextSample_ = std::floor(now / sampleSeconds_) * sampleSeconds_ + sampleSeconds_;
            Row("sample", "", 0, "");
        }
    }

    SimTotals Totals() const {
        SimTotals t;
        t.balance = last_.balance;
        t.earned = earned_;
        t.stations = last_.stations;
        t.roads = last_.roads;
        t.carsByLevel = last_.cars;
        t.carsBought = carsBought_;
        t.merges = merges_;
        t.adverts = adverts_;
        return t;
    }

private:
    // Reads the saved progress and writes a row for each purchase since the last read.
    bool Refresh() {
        SaveSystem* save = SaveSystem::Instance;
        if (!save) return false;
        Progress p = ReadProgress(*save, static_cast<int>(level_.carLevels.size()));
        if (!known_) {
            known_ = true;
            last_ = p;
        }
        DetectPurchases(p);
        last_ = p;
        return true;
    }

    void Heard(const std::string& text) {
        // The game's own line for every station entry: "earned 15 at C".
        if (text.rfind("earned ", 0) != 0) return;
        const double amount = std::strtod(text.c_str() + 7, nullptr);
        if (!std::isfinite(amount)) return;
        earned_ += amount;
        recent_.push_back({now_, amount});
    }

    void AdvertShown(const std::string& placement) {
        if (echo_) std::fprintf(stderr, "[%9.3f] advert shown: %s\n", now_, placement.c_str());
        ++adverts_;
        pendingAdverts_.push_back({placement, now_});
    }

    // An advert shown for this placement a moment ago paid for the purchase.
    bool PaidByAdvert(const std::string& placement) {
        for (auto it = pendingAdverts_.begin(); it != pendingAdverts_.end(); ++it) {
            if (now_ - it->second > advertWindow_) continue;
            if (it->first != placement) continue;
            pendingAdverts_.erase(it);
            return true;
        }
        return false;
    }

    void DetectPurchases(const Progress& p) {
        const double carStep = level_.tuning.carPriceIncrement;
        const double mergeStep = level_.tuning.mergePriceIncrement;
        const long long bought = p.Weight() - last_.Weight();
        const int countChange = p.Count() - last_.Count();
        const long long merged = (bought - countChange) / 2;
        for (long long i = 0; i < bought; ++i) {
            const bool advert = PaidByAdvert("UnlockCar");
            ++carsBought_;
            Row("buy", "car", last_.carPrice + static_cast<double>(i) * carStep,
                advert ? "advert" : "coins", &p);
        }
        for (long long i = 0; i < merged; ++i) {
            const bool advert = PaidByAdvert("MergeCar");
            ++merges_;
            int made = 0;
            for (size_t k = 1; k < p.cars.size(); ++k)
                if (p.cars[k] > last_.cars[k]) made = static_cast<int>(k) + 1;
            Row("buy", made ? "merge to " + std::to_string(made) : "merge",
                last_.mergePrice + static_cast<double>(i) * mergeStep, advert ? "advert" : "coins",
                &p);
        }
        for (int s = last_.stations; s < p.stations; ++s) {
            const bool advert = PaidByAdvert("UnlockStation");
            const auto& def = level_.stations.at(static_cast<size_t>(s));
            Row("buy", "station " + IDName(def.id), def.price, advert ? "advert" : "coins", &p);
        }
        for (int r = last_.roads; r < p.roads; ++r) {
            const bool advert = PaidByAdvert("UnlockRoad");
            Row("buy", "road " + std::to_string(r + 1),
                level_.roads.at(static_cast<size_t>(r)).price, advert ? "advert" : "coins", &p);
        }
    }

    // The purchase buttons lit for the balance; while the HUD is away (an
    // unlock's camera flight) the last count stands.
    void CountAffordable(const PlayerView& view) {
        int count = 0;
        bool hudShown = false;
        for (const char* name : {"AddRoad", "AddStation", "AddCar", "Merge"}) {
            const PlayerView::ButtonLook look = view.Look(name);
            hudShown = hudShown || look.shown;
            if (look.pressable && !look.badge) ++count;
        }
        if (!hudShown) return;
        const bool change = (count == 0) != (affordable_ == 0);
        affordable_ = count;
        if (change) Row("affordable", "", 0, "");
    }

    double IncomePerMinute() {
        while (!recent_.empty() && recent_.front().first <= now_ - 60.0) recent_.pop_front();
        double sum = 0;
        for (const auto& e : recent_) sum += e.second;
        return sum;
    }

    void Row(const std::string& event, const std::string& item, double price,
             const std::string& paid, const Progress* at = nullptr) {
        const Progress& p = at ? *at : last_;
        std::string line = fmt::format("{:.3f},{},{:.2f},{:.2f},{:.2f}", now_, session_, p.balance,
                                       IncomePerMinute(), earned_);
        for (size_t k = 0; k < level_.carLevels.size(); ++k)
            line += fmt::format(",{}", k < p.cars.size() ? p.cars[k] : 0);
        line += fmt::format(",{},{},{},{},{},{},", p.stations, p.roads, adverts_, affordable_,
                            event, item);
        if (!item.empty()) line += fmt::format("{:.2f}", price);
        line += "," + paid + "\n";
        csv_ << line;
    }

    const LevelData level_;  // a copy: each session has its own, gone when it closes
    std::ostream& csv_;
    double sampleSeconds_;
    int sink_ = 0;
    bool echo_ = false;
    engine::sdk::SdkHub* listenerHub_ = nullptr;
    int listener_ = 0;
    double advertWindow_ = 20;
    int session_ = 0;
    double now_ = 0;
    double nextSample_ = 0;
    bool known_ = false;
    bool opened_ = false;
    Progress last_;
    double earned_ = 0;
    std::deque<std::pair<double, double>> recent_;  // (time, amount) of the last minute's earnings
    std::vector<std::pair<std::string, double>> pendingAdverts_;  // (placement, time shown)
    int carsBought_ = 0;
    int merges_ = 0;
    int adverts_ = 0;
    int affordable_ = 0;
};

// Plays one session: frames of 1/60 s, a look by the player every quarter second.
void PlaySession(GameSession& session, Player& player, Recorder& recorder, double start,
                 long long frames, const SimOptions& options, double* played) {
    engine::Engine& e = session.engine();
    engine::HeadlessBackend backend(kFrame);
    e.SetBackend(&backend);
    const PlayerView view(e);
    double lastProgress = std::floor(start / 60.0);
    for (long long f = 0; f < frames; ++f) {
        backend.PumpEvents(e);
        e.Tick(kFrame);
        *played = start + static_cast<double>(f + 1) / 60.0;
        if (options.progress && std::floor(*played / 60.0) > lastProgress) {
            lastProgress = std::floor(*played / 60.0);
            options.progress(*played);
        }
        if ((f + 1) % kFramesPerLook != 0) continue;
        recorder.Look(*played, view);
        const Player::Action action = player.Decide(view, *played);
        glm::vec2 at = action.at;
        if (action.kind == Player::Action::Kind::None) continue;
        if (action.kind == Player::Action::Kind::Press &&
            view.Aim(action.button, &at) == PlayerView::Press::Missing)
            continue;
        backend.QueueTap(at);
        // The finger leaves the glass: nothing rests under the pointer between taps.
        backend.QueueAction(
            [](engine::Engine& engine) { engine.input().SetPointerPosition(kFingerAway); });
    }
    e.SetBackend(nullptr);
}

}  // namespace

std::vector<std::string> TimelineColumns(int carLevels) {
    std::vector<std::string> columns = {"time_s", "session", "balance", "income_per_min", "earned"};
    for (int k = 1; k <= carLevels; ++k) columns.push_back("cars_" + std::to_string(k));
    for (const char* c :
         {"stations", "roads", "adverts", "affordable", "event", "item", "price", "paid"})
        columns.push_back(c);
    return columns;
}

bool RunSimulation(const SimOptions& options, std::ostream& csv, SimTotals* totals,
                   std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec) {
        *error = "cannot create " + options.dataDir.string() + ": " + ec.message();
        return false;
    }
    Player player(options.policy);
    std::unique_ptr<Recorder> recorder;
    const long long totalFrames = std::llround(options.minutes * 60.0 / kFrame);
    const long long sessionFrames =
        options.policy.sessionMinutes > 0
            ? std::max(1LL, std::llround(options.policy.sessionMinutes * 60.0 / kFrame))
            : totalFrames;
    long long framesDone = 0;
    double played = 0;
    int sessions = 0;
    while (framesDone < totalFrames) {
        GameOptions game;
        game.assetsDir = options.assetsDir;
        game.seed = SessionSeed(options.seed, sessions);
        game.ads = options.ads;
        game.simulation = true;
        if (options.writeThrough) game.dataDir = options.dataDir;
        auto session = GameSession::Start(game, error);
        if (!session) return false;
        // The network is always up: a run must not depend on the machine it runs on.
        session->engine().network().SetOverride(
            engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        std::unique_ptr<engine::SqliteStore> file;
        if (!options.writeThrough) {
            std::string message;
            file = engine::SqliteStore::Open(options.dataDir / "progress.db", &message);
            if (!file) {
                *error = message;
                return false;
            }
            CopyStore(*file, session->engine().store());
        }
        if (!recorder)
            recorder = std::make_unique<Recorder>(session->level(), csv, options.sampleSeconds);
        recorder->SessionStarted(sessions, played);
        player.Reopened(played);
        const long long frames = std::min(sessionFrames, totalFrames - framesDone);
        PlaySession(*session, player, *recorder, played, frames, options, &played);
        framesDone += frames;
        recorder->SessionEnding(played);
        if (file) CopyStore(session->engine().store(), *file);
        session.reset();  // the game closes
        ++sessions;
    }
    if (totals) {
        *totals = recorder ? recorder->Totals() : SimTotals{};
        totals->playedSeconds = played;
        totals->sessions = sessions;
    }
    return true;
}
