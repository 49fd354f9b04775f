/*
 * Simulates a rewarded-advert SDK on the frame loop. Calls such as LoadRewardedAd only start
 * timers or change state; Update counts the timers down, and results are queued and delivered at
 * its end. Loads are refused until an Initialize delay has passed. An ad unit goes from idle to
 * loading to ready, and back to idle when it is shown or its load fails. One advert can be on
 * screen at a time, and its end queues the reward, if earned, before the hidden event.
 */
#include "platform/sdk/MediationSdk.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/core/Log.h"

namespace engine::sdk {

namespace {
constexpr std::array<const char*, 3> kNetworks = {"Harbor Ads", "Kestrel Media",
                                                  "Pinewood Exchange"};
constexpr const char* kTestNetwork = "Loopway Test Network";
}  // namespace

std::string AdInfo::ToString() const {
    return fmt::format(
        "[AdInfo adUnit: {}, network: {}, networkPlacement: {}, placement: {}, "
        "revenue: {}{}]",
        adUnitId, networkName, networkPlacement, placement, revenue, isTest ? ", test advert" : "");
}

MediationSdk::MediationSdk(AdsOptions options) : options_(options), rng_(options.seed) {}

// Does not reseed rng_. Loads already running keep the latency they started with, but their
// outcome uses the new fill.
void MediationSdk::SetOptions(const AdsOptions& options) {
    options_ = options;
}

void MediationSdk::Initialize(InitCallback callback) {
    Verbose(fmt::format("initialising, report in {} s", options_.initDelay));
    pendingInits_.push_back({options_.initDelay, std::move(callback)});
}

void MediationSdk::LoadRewardedAd(const std::string& adUnitId) {
    if (!initialized_) {
        Verbose("load refused: SDK not initialised");
        // Posted, not called, so the handler does not run inside the caller's own LoadRewardedAd.
        Post([this, adUnitId] {
            if (events_.onLoadFailed)
                events_.onLoadFailed(adUnitId, kErrorNotInitialized, "SDK not initialized");
        });
        return;
    }
    Unit& unit = units_[adUnitId];
    if (unit.state != Unit::State::Idle) {
        Verbose(fmt::format("load of {} ignored: already loading or loaded", adUnitId));
        return;
    }
    unit.state = Unit::State::Loading;
    // Copied per unit: with latency 1.5 and updates of 0.5 s, the third one finishes the load.
    unit.secondsLeft = options_.latency;
    Verbose(fmt::format("loading rewarded ad {}", adUnitId));
}

bool MediationSdk::IsRewardedAdReady(const std::string& adUnitId) const {
    const auto it = units_.find(adUnitId);
    return it != units_.end() && it->second.state == Unit::State::Ready;
}

void MediationSdk::ShowRewardedAd(const std::string& adUnitId, const std::string& placement) {
    AdInfo ad{adUnitId, "", "", placement, 0, isTestMode()};
    auto displayFailed = [this, adUnitId](int code, std::string message, AdInfo info) {
        Verbose(fmt::format("display failed: {} {}", code, message));
        Post([this, adUnitId, code, message, info] {
            if (events_.onDisplayFailed) events_.onDisplayFailed(adUnitId, code, message, info);
        });
    };
    // These two refusals come before anything is spent: a loaded ad and the prepared nextAnswer_
    // stay for a later call.
    if (active_) return displayFailed(kErrorDisplayFailed, "Another ad is already showing", ad);
    if (!IsRewardedAdReady(adUnitId)) return displayFailed(kErrorNotReady, "Ad not ready", ad);

    Unit& unit = units_[adUnitId];
    // The ad is used up even if displaying fails below, so the unit must be loaded again.
    unit.state = Unit::State::Idle;
    ad = unit.ad;
    ad.placement = placement;
    // Taken out, so a prepared answer applies to one show only.
    const std::optional<Answer> answer = std::exchange(nextAnswer_, std::nullopt);
    if (answer == Answer::Fail)
        return displayFailed(kErrorDisplayFailed, "Ad failed to display", ad);

    const float countdown = options_.countdown;
    active_ =
        ActiveAdvert{adUnitId, placement, ad.networkName, countdown, ad.isTest, countdown <= 0};
    activeAd_ = ad;
    activeAnswer_ = answer;
    Verbose(fmt::format("showing {}", ad.ToString()));
    Post([this, adUnitId, ad] {
        if (events_.onDisplayed) events_.onDisplayed(adUnitId, ad);
    });
    ReportImpression(ad);
}

void MediationSdk::WatchToEnd() {
    if (!active_) {
        Log::Warning("MediationSdk: WatchToEnd with no advert on screen");
        return;
    }
    EndAdvert(true);
}

void MediationSdk::CloseEarly() {
    if (!active_) {
        Log::Warning("MediationSdk: CloseEarly with no advert on screen");
        return;
    }
    EndAdvert(false);
}

void MediationSdk::PressClose() {
    // Pays the reward only if the countdown has run out; an earlier press closes without it.
    if (!active_) return;
    EndAdvert(active_->canClose);
}

void MediationSdk::ClickAdvert() {
    if (!active_) return;
    // A copy, as the advert may be over before the event is delivered. The click does not close
    // it.
    const AdInfo ad = activeAd_;
    Post([this, ad] {
        if (events_.onClicked) events_.onClicked(ad.adUnitId, ad);
    });
}

int MediationSdk::AddImpressionListener(ImpressionListener listener) {
    const int token = nextListenerToken_++;
    impressionListeners_.emplace_back(token, std::move(listener));
    return token;
}

void MediationSdk::RemoveImpressionListener(int token) {
    std::erase_if(impressionListeners_,
                  [token](const auto& entry) { return entry.first == token; });
}

void MediationSdk::Update(float unscaledDt) {
    const float dt = std::max(0.f, unscaledDt);
    AdvanceInit(dt);
    AdvanceLoads(dt);
    AdvanceAdvert(dt);
    // Delivery comes last, so results of this step reach the handlers in the same frame.
    DeliverQueued();
}

void MediationSdk::AdvanceInit(float dt) {
    for (auto& pending : pendingInits_) pending.secondsLeft -= dt;
    // Due entries move to the back in their calling order and leave the list before being
    // reported, since the message hook runs at once and may call Initialize. With a delay of 0.5
    // and steps of 0.2, the third update reports.
    auto due = std::stable_partition(pendingInits_.begin(), pendingInits_.end(),
                                     [](const PendingInit& p) { return p.secondsLeft > 0; });
    std::vector<PendingInit> reports(std::make_move_iterator(due),
                                     std::make_move_iterator(pendingInits_.end()));
    pendingInits_.erase(due, pendingInits_.end());
    for (auto& report : reports) {
        // Set before the callback is delivered, so the callback can already load ads.
        initialized_ = true;
        if (isTestMode()) AnnounceTestModeOnce();
        Post([callback = std::move(report.callback), config = SdkConfiguration{isTestMode()}] {
            if (callback) callback(config);
        });
    }
}

void MediationSdk::AdvanceLoads(float dt) {
    for (auto& [adUnitId, unit] : units_) {
        if (unit.state != Unit::State::Loading) continue;
        unit.secondsLeft -= dt;
        if (unit.secondsLeft <= 0) FinishLoad(adUnitId, unit);
    }
}

void MediationSdk::FinishLoad(const std::string& adUnitId, Unit& unit) {
    std::uniform_real_distribution<float> chance(0.f, 1.f);
    // The draw lies from 0 up to but not including 1, so fill 0 cannot succeed; with 0.8, a draw
    // of 0.79 loads and 0.85 fails.
    if (chance(rng_) < options_.fill) {
        unit.state = Unit::State::Ready;
        unit.ad = MakeAd(adUnitId);
        Verbose(fmt::format("loaded {}", unit.ad.ToString()));
        Post([this, adUnitId, ad = unit.ad] {
            if (events_.onLoaded) events_.onLoaded(adUnitId, ad);
        });
        return;
    }
    unit.state = Unit::State::Idle;
    const int code = AdLoadFailureCode(options_.fail);
    const std::string message = AdLoadFailureMessage(options_.fail);
    Verbose(fmt::format("load of {} failed: {} {}", adUnitId, code, message));
    Post([this, adUnitId, code, message] {
        if (events_.onLoadFailed) events_.onLoadFailed(adUnitId, code, message);
    });
}

void MediationSdk::AdvanceAdvert(float dt) {
    if (!active_) return;
    // A prepared answer skips the countdown and ends the advert in the first update after the
    // show, so that update delivers displayed, revenue, any reward and hidden together.
    if (activeAnswer_) {
        EndAdvert(*activeAnswer_ == Answer::Watch);
        return;
    }
    active_->secondsLeft = std::max(0.f, active_->secondsLeft - dt);
    if (active_->secondsLeft > 0) return;
    // With AdAutoAnswer::Wait the advert stays here, closable, until PressClose or another call
    // ends it.
    active_->canClose = true;
    if (options_.autoAnswer == AdAutoAnswer::Watch)
        EndAdvert(true);
    else if (options_.autoAnswer == AdAutoAnswer::Close)
        EndAdvert(false);
}

void MediationSdk::EndAdvert(bool rewarded) {
    const AdInfo ad = activeAd_;
    // Cleared before the handlers run, so onHidden may show the next advert.
    active_.reset();
    activeAnswer_.reset();
    Verbose(fmt::format("advert closed {} reward", rewarded ? "with" : "without"));
    if (rewarded) {
        Post([this, ad] {
            if (events_.onRewardReceived)
                events_.onRewardReceived(ad.adUnitId, kRewardLabel, 1, ad);
        });
    }
    Post([this, ad] {
        if (events_.onHidden) events_.onHidden(ad.adUnitId, ad);
    });
}

// Listeners are looked up at delivery, so one added after the show but before then is told too.
void MediationSdk::ReportImpression(const AdInfo& ad) {
    Post([this, ad] {
        if (events_.onRevenuePaid) events_.onRevenuePaid(ad.adUnitId, ad);
        // A listener may remove itself while being told.
        const auto listeners = impressionListeners_;
        for (const auto& [token, listener] : listeners)
            if (listener) listener(ad);
    });
}

void MediationSdk::DeliverQueued() {
    // Handlers may call back into the SDK; what they cause is delivered next frame.
    auto due = std::exchange(queue_, {});
    for (auto& event : due) event();
}

// Told once per object and regardless of verbose_, however many Initialize calls complete.
void MediationSdk::AnnounceTestModeOnce() {
    if (testModeAnnounced_) return;
    testModeAnnounced_ = true;
    const std::string text =
        "MediationSdk: no SDK key set, running in test mode: every advert is a test advert";
    if (messageHook_)
        messageHook_(text);
    else
        Log::Warning(text);
}

void MediationSdk::Verbose(const std::string& text) const {
    if (!verbose_) return;
    const std::string line = "MediationSdk: " + text;
    if (messageHook_)
        messageHook_(line);
    else
        Log::Info(line);
}

// Revenue and test flag are fixed at load time; the placement is left for ShowRewardedAd to fill
// in.
AdInfo MediationSdk::MakeAd(const std::string& adUnitId) {
    AdInfo ad;
    ad.adUnitId = adUnitId;
    ad.isTest = isTestMode();
    if (ad.isTest) {
        ad.networkName = kTestNetwork;
    } else {
        // Both bounds are included, hence size() - 1. This draw shares rng_ with the fill chance,
        // so test mode, which skips it, can give other load results for the same seed.
        std::uniform_int_distribution<size_t> pick(0, kNetworks.size() - 1);
        ad.networkName = kNetworks[pick(rng_)];
    }
    ad.networkPlacement = fmt::format("{}-slot", adUnitId);
    ad.revenue = options_.revenue;
    return ad;
}

}  // namespace engine::sdk
