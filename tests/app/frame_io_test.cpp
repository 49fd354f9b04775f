// A frame must never wait on the system: what it needs of the network and of
// the store is read before, or on a thread of its own.
#include <gtest/gtest.h>

#include <map>

#include "app/GameSession.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/core/Log.h"
#include "platform/store/MemoryStore.h"

namespace {

// The store as it was, counting every read from now on.
class CountingStore : public engine::MemoryStore {
public:
    explicit CountingStore(const std::vector<Entry>& entries) {
        for (const Entry& e : entries) {
            if (e.kind == Entry::Kind::Int) MemoryStore::SetInt(e.key, e.i);
            if (e.kind == Entry::Kind::Float) MemoryStore::SetFloat(e.key, e.f);
            if (e.kind == Entry::Kind::String) MemoryStore::SetString(e.key, e.s);
        }
    }
    std::map<std::string, int> reads;
    int GetInt(const std::string& key, int defaultValue) override {
        ++reads[key];
        return MemoryStore::GetInt(key, defaultValue);
    }
    double GetFloat(const std::string& key, double defaultValue) override {
        ++reads[key];
        return MemoryStore::GetFloat(key, defaultValue);
    }
    std::string GetString(const std::string& key, const std::string& defaultValue) override {
        ++reads[key];
        return MemoryStore::GetString(key, defaultValue);
    }
    bool HasKey(const std::string& key) override {
        ++reads[key];
        return MemoryStore::HasKey(key);
    }
};

}  // namespace

TEST(FrameIo, AGameThatWaitsForTheAdvertQuestionReadsNothingFromTheStoreEachFrame) {
    engine::Log::SetEchoToStderr(false);
    GameOptions options;
    options.assetsDir = std::string(LOOPWAY_SOURCE_DIR) + "/assets";
    std::string error;
    auto session = GameSession::Start(options, &error);
    ASSERT_TRUE(session) << error;
    engine::Engine& e = session->engine();
    engine::HeadlessBackend backend;
    engine::RunSeconds(e, backend, 2.5);  // the splash, the game scene, its start
    ASSERT_EQ(e.activeSceneIndex(), GameSession::kGameScene);
    auto counting = std::make_unique<CountingStore>(e.store().AllEntries());
    CountingStore& store = *counting;
    e.SetStore(std::move(counting));
    engine::RunSeconds(e, backend, 5.0);  // the consent question stays up, nothing else happens
    std::string read;
    for (const auto& [key, count] : store.reads) read += key + " x" + std::to_string(count) + " ";
    EXPECT_TRUE(store.reads.empty()) << read;
}

#include "game/presentation/AudioManager.h"
#include "platform/audio/AudioSource.h"

namespace {

std::unique_ptr<GameSession> GameOpened(bool sound) {
    GameOptions options;
    options.assetsDir = std::string(LOOPWAY_SOURCE_DIR) + "/assets";
    options.sound = sound;
    std::string error;
    auto session = GameSession::Start(options, &error);
    EXPECT_TRUE(session) << error;
    if (!session) return session;
    engine::HeadlessBackend backend;
    engine::RunSeconds(session->engine(), backend, 2.5);
    return session;
}

}  // namespace

// The sounds are made on a thread while the splash shows, and not at all for a
// game nobody hears; either way the music plays and every effect has its name.
TEST(FrameIo, SoundsAreMadeBesideTheSplashAndNotAtAllForAGameNobodyHears) {
    engine::Log::SetEchoToStderr(false);
    for (const bool sound : {false, true}) {
        auto session = GameOpened(sound);
        ASSERT_TRUE(session);
        const AudioManager& audio = *AudioManager::Instance;
        ASSERT_TRUE(audio.BGMusic && audio.RoadUnlock) << sound;
        EXPECT_EQ(audio.BGMusic->name, "BGMusic");
        EXPECT_EQ(audio.RoadUnlock->name, SFXName(SFX::RoadUnlock));
        EXPECT_EQ(audio.BGMusic->empty(), !sound);
        EXPECT_EQ(audio.RoadUnlock->empty(), !sound);
        EXPECT_TRUE(audio.BGSource->isPlaying()) << sound;
        if (sound) {
            EXPECT_EQ(audio.BGMusic->samples, SoundBank::MakeMusicLoop().samples);
        }
    }
}
