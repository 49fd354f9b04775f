#pragma once
#include <array>
#include <future>
#include <memory>

#include "game/presentation/SFX.h"
#include "platform/audio/AudioClip.h"

// Makes every sound the game plays, in code, at start-up: no sound files ship.
// The same call always returns the same samples.
class SoundBank {
public:
    static constexpr int kSampleRate = 44100;

    // A gentle tune that loops without a seam; named "BGMusic".
    static engine::AudioClip MakeMusicLoop();
    // One effect, named like its SFX value; an empty clip for a value outside the enumeration.
    static engine::AudioClip MakeEffect(SFX sfx);
    // Every effect, indexed by the SFX value.
    static std::array<engine::AudioClip, kSFXCount> MakeAllEffects();

    // The music and every effect.
    struct Clips {
        engine::AudioClip music;
        std::array<engine::AudioClip, kSFXCount> effects;
    };
    static Clips MakeAll();
    // Makes them on a thread of its own, for a game to take once it needs them.
    static std::shared_future<std::shared_ptr<const Clips>> MakeAllInBackground();
    // The same names with no samples, for a game nobody hears: the music still
    // plays (it loops), every effect is over as it starts.
    static Clips Silent();
};
