#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace engine::sdk {

// How a failed load reports itself; each kind has the code and message a network gives.
enum class AdLoadFailure { NoFill, Timeout, NetworkError };

// What the player (or a headless run) does once an advert's countdown has run out.
enum class AdAutoAnswer { Wait, Watch, Close };

// Behaviour of the simulated advert mediation, from "--ads fill=0.8,latency=1.5,fail=Timeout".
struct AdsOptions {
    float fill = 1.f;     // chance that a load succeeds, 0..1
    float latency = 1.f;  // seconds from a load request to its answer
    AdLoadFailure fail = AdLoadFailure::NoFill;
    float initDelay = 0.5f;  // seconds from Initialize to its report
    float countdown = 5.f;   // seconds an advert runs before it can be closed with a reward
    AdAutoAnswer autoAnswer = AdAutoAnswer::Watch;
    double revenue = 0.012;  // paid per impression, in dollars
    std::uint32_t seed = 1;
    bool seedGiven = false;  // the text named a seed (a game's own seed must not replace it)

    // Keys: fill, latency, fail (NoFill|Timeout|NetworkError), init, countdown,
    // answer (wait|watch|close), revenue, seed. An empty text gives the defaults.
    static std::optional<AdsOptions> Parse(const std::string& text, std::string* error);
};

int AdLoadFailureCode(AdLoadFailure failure);
const char* AdLoadFailureMessage(AdLoadFailure failure);

}  // namespace engine::sdk
