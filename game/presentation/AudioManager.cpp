/*
 * Fills the clip pointers from one shared sound bank and plays them through two sources, looped
 * music on one and one-shot effects on the other. Start applies the saved switches as mutes.
 * PlaySFX looks its clip up at each call, while StartGame hands the music over only when it starts
 * the loop, so the clips should be loaded before StartGame.
 */
#include "game/presentation/AudioManager.h"

#include "game/presentation/SoundBank.h"
#include "game/state/SaveSystem.h"
#include "game/state/Singleton.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

AudioManager* AudioManager::Instance = nullptr;

void AudioManager::LoadSynthesisedClips() {
    // A copy from a reloaded scene removes itself as it wakes; spare it the synthesis.
    if (Instance && Instance != this) return;
    UseClips(std::make_shared<const SoundBank::Clips>(SoundBank::MakeAll()));
}

void AudioManager::UseClips(std::shared_ptr<const SoundBank::Clips> clips) {
    if (Instance && Instance != this) return;
    if (!clips) return;
    // Uses shared_ptr's aliasing constructor: each result points at one clip but shares ownership
    // of the whole bank, so the bank lives until the last such pointer is gone. The enum value is
    // the array index, so the order of SFX must match the order of `effects`.
    auto effect = [&clips](SFX sfx) {
        return std::shared_ptr<const engine::AudioClip>(clips,
                                                        &clips->effects[static_cast<int>(sfx)]);
    };
    BGMusic = std::shared_ptr<const engine::AudioClip>(clips, &clips->music);
    ButtonClick = effect(SFX::ButtonClick);
    CarMerge = effect(SFX::CarMerge);
    ClockTick = effect(SFX::ClockTick);
    NewMergeCar = effect(SFX::NewMergeCar);
    NewCar = effect(SFX::NewCar);
    EnterStation = effect(SFX::EnterStation);
    CameraShift = effect(SFX::CameraShift);
    CameraBack = effect(SFX::CameraBack);
    TapTap = effect(SFX::TapTap);
    StationUnlock = effect(SFX::StationUnlock);
    RoadUnlock = effect(SFX::RoadUnlock);
}

void AudioManager::Awake() {
    if (!ClaimInstance(Instance, *this, Lifetime::KeptAcrossLoads)) return;
}

void AudioManager::Start() {
    if (Instance != this) return;
    SaveSystem* save = SaveSystem::Instance;
    if (!save) {
        // With no save to read, both sources keep the mute state they already had.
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
    // Returning here keeps a repeated call from restarting the track. It also means that music
    // replaced through UseClips is not picked up while the old loop plays.
    if (BGSource->isPlaying()) return;
    BGSource->clip = BGMusic;
    BGSource->loop = true;
    BGSource->Play();
}

void AudioManager::SetMusicSetting(bool Toggle) {
    // The setting means "sound on", so the mute flag takes its opposite.
    if (BGSource) BGSource->mute = !Toggle;
}

void AudioManager::SetSFXSetting(bool Toggle) {
    if (SFXSource) SFXSource->mute = !Toggle;
}

void AudioManager::PlaySFX(SFX sfx, float volume) {
    const auto* clip = ClipOf(sfx);
    // ClipOf gives the address of a member, so null means an unknown effect value, not a clip that
    // has yet to be loaded.
    if (!clip) return;
    if (!SFXSource) {
        engine::Log::Warning("AudioManager: no effects source for " + std::string(SFXName(sfx)));
        return;
    }
    SFXSource->PlayOneShot(*clip, volume);
}

void AudioManager::GameEnd() {
    // Cuts off the effects only; the music source is left alone.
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
    // Reached only by a value cast from outside the enum. Leaving out a default case lets
    // compilers warn when a new SFX has no clip here.
    return nullptr;
}
