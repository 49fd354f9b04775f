/*
 * Checks that AudioManager survives scene reloads, applies the stored sound settings and turns
 * effect requests into playback. Results are read in two places: the audio system's history shows
 * what was requested, and the headless device shows which voices sound and how loud. Most tests
 * store any settings first, then enter a game scene whose builder makes a fresh set of managers on
 * each load, then call StartGame. Loading the scene again therefore tests both the handling of
 * duplicates and a repeated start.
 */
#include "game/presentation/AudioManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/presentation/SFX.h"
#include "game/state/SaveSystem.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "tests/game/state/StateFixture.h"

namespace {

using loopway::testing::StateFixture;
using Kind = engine::PlayRecord::Kind;

// Builds a clip of constant level at 100 samples per second, so 0.2 seconds becomes 20 samples. A
// fraction of a sample is cut off.
std::shared_ptr<const engine::AudioClip> TestClip(const std::string& name, float seconds) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = name;
    clip->sampleRate = 100;
    clip->samples.assign(static_cast<size_t>(seconds * 100.f), 0.1f);
    return clip;
}

// The persistent managers as the game scene builds them, with short test clips.
void BuildPersistentManagers(engine::Engine& e) {
    // Goes ahead of the AudioManager, whose start logs a line when there is no save system, as the
    // last test shows.
    e.CreateObject("SaveSystem").AddComponent<SaveSystem>();
    engine::GameObject& object = e.CreateObject("AudioManager");
    auto& audio = object.AddComponent<AudioManager>();
    // Parented to the manager's object, so the source lives on with it when the scene is loaded
    // again.
    audio.BGSource =
        &e.CreateObject("BGSource", &object.transform()).AddComponent<engine::AudioSource>();
    audio.SFXSource =
        &e.CreateObject("SFXSource", &object.transform()).AddComponent<engine::AudioSource>();
    // Longer than any test runs, so the playback position never wraps and can be compared
    // directly.
    audio.BGMusic = TestClip("BGMusic", 30.f);
    audio.ButtonClick = TestClip("ButtonClick", 0.2f);
    audio.CarMerge = TestClip("CarMerge", 0.5f);
    audio.NewCar = TestClip("NewCar", 0.5f);
}

class AudioManagerTest : public StateFixture {
protected:
    // The builder runs on every load of scene 1, so a second load brings a second SaveSystem and
    // AudioManager that have to give way.
    AudioManagerTest() { engine_.RegisterScene(1, "Game", BuildPersistentManagers); }

    // Loads the game scene and runs its start, as the car spawner would.
    void EnterGameScene() {
        engine_.LoadScene(1);
        Frames(1);
        ASSERT_NE(AudioManager::Instance, nullptr);
        AudioManager::Instance->StartGame();
        Frames(1);
    }

    // Keeps the order of the history and returns copies, so a result stays usable while more
    // sounds are played.
    std::vector<engine::PlayRecord> Records(Kind kind, const std::string& source) {
        std::vector<engine::PlayRecord> found;
        for (const auto& r : engine_.audio().history())
            if (r.kind == kind && r.source == source) found.push_back(r);
        return found;
    }
    engine::HeadlessAudioDevice& Device() {
        // A cast to a reference throws if the device is of another type, so a wrong setup fails
        // here and not in a later check.
        return dynamic_cast<engine::HeadlessAudioDevice&>(engine_.audio().device());
    }
    const engine::HeadlessAudioDevice::Event& LastStart() {
        const auto& events = Device().events();
        // Searches from the newest event backwards. With no start at all the caller gets the
        // static empty event, so the returned reference is still valid.
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->kind == engine::HeadlessAudioDevice::Event::Kind::Start) return *it;
        static const engine::HeadlessAudioDevice::Event none{};
        return none;
    }
};

TEST_F(AudioManagerTest, TheGameStartPlaysTheMusicLoopOnce) {
    EnterGameScene();
    // The second start finds the music already running and must add no further Play record.
    AudioManager::Instance->StartGame();
    Frames(1);

    const auto plays = Records(Kind::Play, "BGSource");
    // Stops the test before plays[0] could be read from an empty list.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "BGMusic");
    EXPECT_TRUE(plays[0].loop);
    EXPECT_FALSE(plays[0].muted);
    EXPECT_TRUE(AudioManager::Instance->BGSource->isPlaying());
}

TEST_F(AudioManagerTest, ReloadingTheGameSceneNeitherRestartsNorDuplicatesTheMusic) {
    EnterGameScene();
    AudioManager* first = AudioManager::Instance;
    SaveSystem* save = SaveSystem::Instance;
    // Half a second of music gives a position that a restart would visibly throw back.
    Frames(30);
    const float before = first->BGSource->time();

    // Each call loads the scene and calls StartGame again, so the music survives two duplicate
    // managers and two more start requests.
    EnterGameScene();
    EnterGameScene();

    EXPECT_EQ(AudioManager::Instance, first);
    EXPECT_EQ(SaveSystem::Instance, save);
    EXPECT_EQ(engine_.FindObjectsOfType<AudioManager>().size(), 1u);
    EXPECT_EQ(engine_.FindObjectsOfType<SaveSystem>().size(), 1u);
    EXPECT_EQ(Records(Kind::Play, "BGSource").size(), 1u);
    EXPECT_EQ(Device().PlayingCount(), 1);
    // Each entry runs only two frames, so music restarted by a load would stand far below the 30
    // or more frames seen before.
    EXPECT_GT(first->BGSource->time(), before) << "the music ran on through the loads";
}

TEST_F(AudioManagerTest, StoredMusicOffPlaysMutedUntilSwitchedOnWithoutARestart) {
    // Must be stored before the scene loads, since the setting is applied at the start.
    store().SetInt("music", 0);
    EnterGameScene();
    AudioManager& audio = *AudioManager::Instance;

    ASSERT_EQ(Records(Kind::Play, "BGSource").size(), 1u);
    EXPECT_TRUE(Records(Kind::Play, "BGSource")[0].muted);
    // Muted music still holds a voice that runs at volume 0, which is why it can be switched on
    // without a restart.
    EXPECT_FLOAT_EQ(Device().VoiceVolume(LastStart().voice), 0.f);
    // Copied out so that the later check looks at this same voice and not at whichever started
    // last.
    const int voice = LastStart().voice;
    Frames(10);
    const float before = audio.BGSource->time();

    // Changes the running manager only; the stored 0 is checked again at the end.
    audio.SetMusicSetting(true);
    Frames(1);

    EXPECT_GT(Device().VoiceVolume(voice), 0.f);
    EXPECT_EQ(Records(Kind::Play, "BGSource").size(), 1u);
    EXPECT_GT(audio.BGSource->time(), before);
    EXPECT_EQ(store().GetInt("music", -1), 0) << "the setting is not persisted here";
}

TEST_F(AudioManagerTest, StoredEffectsOffMutesOnlyTheEffects) {
    store().SetInt("sfx", 0);
    EnterGameScene();

    // No frame is needed after this, because the history records the request at once.
    AudioManager::Instance->PlaySFX(SFX::ButtonClick, 1.f);

    const auto shots = Records(Kind::OneShot, "SFXSource");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shots[0].muted);
    EXPECT_FALSE(Records(Kind::Play, "BGSource")[0].muted);
}

TEST_F(AudioManagerTest, TwoEffectsInOneFrameBothPlay) {
    EnterGameScene();
    AudioManager& audio = *AudioManager::Instance;

    // The same effect twice in a row: the second must neither replace the first nor be merged with
    // it.
    audio.PlaySFX(SFX::CarMerge, 1.f);
    audio.PlaySFX(SFX::CarMerge, 1.f);
    audio.PlaySFX(SFX::NewCar, 0.5f);
    Frames(1);

    const auto shots = Records(Kind::OneShot, "SFXSource");
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].clip, "CarMerge");
    EXPECT_EQ(shots[1].clip, "CarMerge");
    EXPECT_EQ(shots[2].clip, "NewCar");
    EXPECT_FLOAT_EQ(shots[2].volume, 0.5f);
    // The effects last half a second and only one frame has run, so 1 + 3 voices are still
    // sounding.
    EXPECT_EQ(Device().PlayingCount(), 4) << "the music and three effects";
}

TEST_F(AudioManagerTest, ValuesOutsideTheEffectsDoNothing) {
    EnterGameScene();
    // Drops what the scene start logged, so any line found below comes from the two calls.
    log_.Clear();

    // These two values lie beyond either end of the effects, so both sides of the range check are
    // tried.
    AudioManager::Instance->PlaySFX(static_cast<SFX>(kSFXCount), 1.f);
    AudioManager::Instance->PlaySFX(static_cast<SFX>(-1), 1.f);

    EXPECT_TRUE(Records(Kind::OneShot, "SFXSource").empty());
    EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(AudioManagerTest, GameEndStopsTheEffectsAndLeavesTheMusic) {
    EnterGameScene();
    AudioManager& audio = *AudioManager::Instance;
    // Lasts half a second, so one frame later it would still sound if GameEnd had not stopped it.
    audio.PlaySFX(SFX::CarMerge, 1.f);

    audio.GameEnd();
    Frames(1);

    EXPECT_EQ(Device().PlayingCount(), 1);
    EXPECT_TRUE(audio.BGSource->isPlaying());
}

TEST_F(AudioManagerTest, SynthesisedClipsAreNamedLikeTheirEffects) {
    engine::GameObject& object = engine_.CreateObject("AudioManager");
    auto& audio = object.AddComponent<AudioManager>();

    audio.LoadSynthesisedClips();

    ASSERT_TRUE(audio.BGMusic);
    EXPECT_EQ(audio.BGMusic->name, "BGMusic");
    // Built after the clips are loaded, because it copies the pointers as they are now. An effect
    // added to the manager needs its own row here to be checked.
    const std::vector<std::pair<SFX, std::shared_ptr<const engine::AudioClip>>> clips = {
        {SFX::ButtonClick, audio.ButtonClick}, {SFX::CarMerge, audio.CarMerge},
        {SFX::ClockTick, audio.ClockTick},     {SFX::NewMergeCar, audio.NewMergeCar},
        {SFX::NewCar, audio.NewCar},           {SFX::EnterStation, audio.EnterStation},
        {SFX::CameraShift, audio.CameraShift}, {SFX::CameraBack, audio.CameraBack},
        {SFX::TapTap, audio.TapTap},           {SFX::StationUnlock, audio.StationUnlock},
        {SFX::RoadUnlock, audio.RoadUnlock},
    };
    for (const auto& [sfx, clip] : clips) {
        // A null clip ends the test here, before the next line would read through it.
        ASSERT_TRUE(clip) << SFXName(sfx);
        EXPECT_EQ(clip->name, SFXName(sfx));
        EXPECT_FALSE(clip->empty()) << SFXName(sfx);
    }
}

TEST_F(AudioManagerTest, WithoutASaveSystemTheStartLogsAndKeepsTheSourcesAsTheyAre) {
    engine::GameObject& object = engine_.CreateObject("AudioManager");
    auto& audio = object.AddComponent<AudioManager>();
    audio.BGSource =
        &engine_.CreateObject("BGSource", &object.transform()).AddComponent<engine::AudioSource>();

    Frames(1);

    EXPECT_FALSE(audio.BGSource->mute);
    // The missing save system is reported once, not once per setting.
    EXPECT_EQ(log_.Lines().size(), 1u);
}

}  // namespace
