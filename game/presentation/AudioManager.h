#pragma once
#include <memory>

#include "game/presentation/SFX.h"
#include "game/presentation/SoundBank.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace engine {
class AudioSource;
}

// Background music and one-shot effects on two sources, with the player's
// music and sound switches. Kept across scene loads so the music runs on
// without a break when the game scene is loaded again.
class AudioManager : public engine::Component {
public:
    static AudioManager* Instance;

    engine::AudioSource* BGSource = nullptr;
    engine::AudioSource* SFXSource = nullptr;

    std::shared_ptr<const engine::AudioClip> BGMusic;
    std::shared_ptr<const engine::AudioClip> ButtonClick;
    std::shared_ptr<const engine::AudioClip> CarMerge;
    std::shared_ptr<const engine::AudioClip> ClockTick;
    std::shared_ptr<const engine::AudioClip> NewMergeCar;
    std::shared_ptr<const engine::AudioClip> NewCar;
    std::shared_ptr<const engine::AudioClip> EnterStation;
    std::shared_ptr<const engine::AudioClip> CameraShift;
    std::shared_ptr<const engine::AudioClip> CameraBack;
    std::shared_ptr<const engine::AudioClip> TapTap;
    std::shared_ptr<const engine::AudioClip> StationUnlock;
    std::shared_ptr<const engine::AudioClip> RoadUnlock;

    // Fills the music and every effect with the synthesised sounds.
    void LoadSynthesisedClips();
    // Fills them with sounds made elsewhere (on another thread, or silent ones),
    // sharing them rather than copying.
    void UseClips(std::shared_ptr<const SoundBank::Clips> clips);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Starts the music loop unless it is already playing.
    void StartGame();
    // Mute switches of the two sources; neither persists the choice.
    void SetMusicSetting(bool Toggle);
    void SetSFXSetting(bool Toggle);
    // Plays an effect once over whatever plays already; values outside SFX do nothing.
    void PlaySFX(SFX sfx, float volume);
    void GameEnd();

private:
    const std::shared_ptr<const engine::AudioClip>* ClipOf(SFX sfx) const;
};
