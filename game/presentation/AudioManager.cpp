#include "game/presentation/AudioManager.h"

#include "game/presentation/SoundBank.h"
#include "game/state/SaveSystem.h"
#include "game/state/Singleton.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

AudioManager* AudioManager::Instance = nullptr;

namespace {
std::shared_ptr<const engine::AudioClip> Share(engine::AudioClip clip) {
    return std::make_shared<const engine::AudioClip>(std::move(clip));
}
}  // namespace

void AudioManager::LoadSynthesisedClips() {
    // A copy from a reloaded scene removes itself as it wakes; spare it the synthesis.
    if (Instance && Instance != this) return;
    BGMusic = Share(SoundBank::MakeMusicLoop());
    auto effects = SoundBank::MakeAllEffects();
    ButtonClick = Share(std::move(effects[static_cast<int>(SFX::ButtonClick)]));
    CarMerge = Share(std::move(effects[static_cast<int>(SFX::CarMerge)]));
    ClockTick = Share(std::move(effects[static_cast<int>(SFX::ClockTick)]));
    NewMergeCar = Share(std::move(effects[static_cast<int>(SFX::NewMergeCar)]));
    NewCar = Share(std::move(effects[static_cast<int>(SFX::NewCar)]));
    EnterStation = Share(std::move(effects[static_cast<int>(SFX::EnterStation)]));
    CameraShift = Share(std::move(effects[static_cast<int>(SFX::CameraShift)]));
    CameraBack = Share(std::move(effects[static_cast<int>(SFX::CameraBack)]));
    TapTap = Share(std::move(effects[static_cast<int>(SFX::TapTap)]));
    StationUnlock = Share(std::move(effects[static_cast<int>(SFX::StationUnlock)]));
    RoadUnlock = Share(std::move(effects[static_cast<int>(SFX::RoadUnlock)]));
}

void AudioManager::Awake() {
    if (!ClaimInstance(Instance, *this, Lifetime::KeptAcrossLoads)) return;
}

void AudioManager::Start() {
    if (Instance != this) return;
    SaveSystem* save = SaveSystem::Instance;
    if (!save) {
        engine::Log::Error("AudioManager: no SaveSystem to read the sound switches from");
        return;
    }
    SetMusicSetting(save->GetMusic());
    SetSFXSetting(save->GetSFX());
}

void AudioManager::OnDestroy() {
    ReleaseInstance(Instance, *this);
}

void AudioManager::StartGame() {
    if (!BGSource) {
        engine::Log::Warning("AudioManager: no music source");
        return;
    }
    if (BGSource->isPlaying()) return;
    BGSource->clip = BGMusic;
    BGSource->loop = true;
    BGSource->Play();
}

void AudioManager::SetMusicSetting(bool Toggle) {
    if (BGSource) BGSource->mute = !Toggle;
}

void AudioManager::SetSFXSetting(bool Toggle) {
    if (SFXSource) SFXSource->mute = !Toggle;
}

void AudioManager::PlaySFX(SFX sfx, float volume) {
    const auto* clip = ClipOf(sfx);
    if (!clip) return;
    if (!SFXSource) {
        engine::Log::Warning("AudioManager: no effects source for " + std::string(SFXName(sfx)));
        return;
    }
    SFXSource->PlayOneShot(*clip, volume);
}

void AudioManager::GameEnd() {
    if (SFXSource) SFXSource->Stop();
}

const std::shared_ptr<const engine::AudioClip>* AudioManager::ClipOf(SFX sfx) const {
    switch (sfx) {
        case SFX::ButtonClick:
            return &ButtonClick;
        case SFX::CarMerge:
            return &CarMerge;
        case SFX::ClockTick:
            return &ClockTick;
        case SFX::NewMergeCar:
            return &NewMergeCar;
        case SFX::NewCar:
            return &NewCar;
        case SFX::EnterStation:
            return &EnterStation;
        case SFX::CameraShift:
            return &CameraShift;
        case SFX::CameraBack:
            return &CameraBack;
        case SFX::TapTap:
            return &TapTap;
        case SFX::StationUnlock:
            return &StationUnlock;
        case SFX::RoadUnlock:
            return &RoadUnlock;
    }
    return nullptr;
}
