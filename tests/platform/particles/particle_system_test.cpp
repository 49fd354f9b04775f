/*
 * Exercises a ParticleSystem component by ticking a real engine and reading back the particles it
 * reports. The fixture adds the component to an object, sets small round values and ticks once, so
 * the component has started before a test calls Play. Tests then move time on with Run or Tick and
 * compare position, alpha and count with values worked out from a particle's age. GoogleTest
 * builds the fixture anew for each test, so changed settings do not carry over.
 */
#include "platform/particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"

namespace engine {
namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    ParticleSystemTest() : object_(engine_.CreateObject("Sparks")) {
        ps_ = &object_.AddComponent<ParticleSystem>();
        ps_->duration = 1.0f;
        ps_->burstCount = 12;
        ps_->lifetime = 0.5f;
        ps_->startSpeed = 2.0f;
        ps_->startSize = 0.3f;
        ps_->startColor = {1.0f, 0.5f, 0.0f, 0.8f};
        engine_.Tick(0.25f);  // started
    }
    // Steps in quarter seconds, which a float holds exactly, so t gathers no rounding error:
    // Run(0.75f) is three ticks. Other lengths round up, so 0.3 would give two.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 0.25f) engine_.Tick(0.25f);
    }

    // Must stay declared above object_, whose initialiser calls CreateObject on it; members are
    // built in declaration order.
    Engine engine_;
    GameObject& object_;
    ParticleSystem* ps_ = nullptr;
};

TEST_F(ParticleSystemTest, PlayFiresABurstAtTheObject) {
    object_.transform().SetPosition({1, 2, 3});
    ps_->Play();

    EXPECT_TRUE(ps_->isPlaying());
    EXPECT_EQ(ps_->playCount(), 1);
    const auto particles = ps_->particles();
    ASSERT_EQ(particles.size(), 12u);
    for (const Particle& p : particles) {
        EXPECT_EQ(p.position, glm::vec3(1, 2, 3));
        EXPECT_EQ(p.color, ps_->startColor);
        EXPECT_FLOAT_EQ(p.size, 0.3f);
    }
}

TEST_F(ParticleSystemTest, ParticlesFlyOutAndFadeOverTheirLifetime) {
    ps_->Play();
    Run(0.25f);
    // At age 0.25 a particle has flown 2 * 0.25 = 0.5 units, and its alpha is 0.8 * (1 - 0.25 /
    // 0.5) = 0.4.
    for (const Particle& p : ps_->particles()) {
        EXPECT_NEAR(glm::length(p.position), 0.5f, 1e-5f);
        EXPECT_FLOAT_EQ(p.color.w, 0.4f);
        EXPECT_FLOAT_EQ(p.color.x, 1.0f);
    }
    Run(0.25f);
    EXPECT_TRUE(ps_->particles().empty());
    EXPECT_TRUE(ps_->isPlaying()) << "still within its main duration";
}

struct PlayingCase {
    bool loop;
    float run;
    bool playing;
    int particles;
};

TEST_F(ParticleSystemTest, ANonLoopingSystemStopsAfterItsDurationALoopingOneBurstsAgain) {
    // Particles live 0.5 s and the duration is 1 s. After 0.75 s the burst is gone but the system
    // still plays; a looping one fires again at exactly 1 s, and at 3.25 s shows just the burst
    // from 3 s. The rows share one system, so Play must also revive one that has stopped.
    const PlayingCase cases[] = {
        {false, 0.75f, true, 0}, {false, 1.0f, false, 0}, {false, 3.0f, false, 0},
        {true, 1.0f, true, 12},  {true, 3.25f, true, 12},
    };
    for (const PlayingCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "loop " << c.loop << " after " << c.run);
        ps_->loop = c.loop;
        ps_->Play();
        Run(c.run);
        EXPECT_EQ(ps_->isPlaying(), c.playing);
        EXPECT_EQ(ps_->particleCount(), c.particles);
    }
}

TEST_F(ParticleSystemTest, ALongFrameFiresTheMissedLoopsAlreadyAged) {
    ps_->loop = true;
    // Longer than the 2.25 s frame, so that even the burst due at 0 s is still alive to be
    // counted.
    ps_->lifetime = 2.5f;
    ps_->Play();
    engine_.Tick(2.25f);  // bursts due at 0, 1 and 2 s
    ASSERT_EQ(ps_->particleCount(), 36);
    float sum = 0;
    for (const Particle& p : ps_->particles()) sum += glm::length(p.position);
    EXPECT_NEAR(sum, 12 * 2.0f * (2.25f + 1.25f + 0.25f), 1e-3f);
    EXPECT_FLOAT_EQ(ps_->time(), 0.25f);
}

TEST_F(ParticleSystemTest, ParticlesStayInsideTheConeAroundTheObjectsUp) {
    ps_->spreadAngle = 30.0f;
    ps_->burstCount = 200;
    object_.transform().SetEulerAngles({0, 0, 90});  // up now points along -x
    ps_->Play();
    Run(0.25f);
    const glm::vec3 up = object_.transform().up();
    for (const Particle& p : ps_->particles()) {
        // The object stands at the origin, so a particle's normalised position is its direction of
        // flight.
        const float angle = glm::degrees(std::acos(glm::dot(glm::normalize(p.position), up)));
        EXPECT_LE(angle, 30.0f + 1e-3f);
    }
}

TEST_F(ParticleSystemTest, ParticlesMoveWithTheObject) {
    ps_->Play();
    Run(0.25f);
    const auto before = ps_->particles();
    object_.transform().SetPosition({0, 0, 10});
    const auto after = ps_->particles();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i].position - before[i].position, glm::vec3(0, 0, 10));
}

TEST_F(ParticleSystemTest, TheSpreadIsFixedBySeedAndDiffersBetweenPlays) {
    auto spread = [&](uint32_t seed, int plays) {
        GameObject& o = engine_.CreateObject("Copy");
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.randomSeed = seed;
        for (int i = 0; i < plays; ++i) ps.Play();
        engine_.Tick(0.25f);
        std::vector<glm::vec3> positions;
        for (const Particle& p : ps.particles()) positions.push_back(p.position);
        return positions;
    };
    EXPECT_EQ(spread(7, 1), spread(7, 1));
    EXPECT_NE(spread(7, 1), spread(8, 1));
    EXPECT_NE(spread(7, 1), spread(7, 2));
}

TEST_F(ParticleSystemTest, ABurstStartedDuringAFrameIsNotAgedByThatFrame) {
    struct Trigger : Component {
        ParticleSystem* target = nullptr;
        void Update() override {
            // Cleared right after use, so the system is played once.
            if (target) target->Play();
            target = nullptr;
        }
    };
    // The trigger updates before the system, so the system's update follows the Play.
    GameObject& o = engine_.CreateObject("Fuse");
    auto& trigger = o.AddComponent<Trigger>();
    auto& ps = o.AddComponent<ParticleSystem>();
    trigger.target = &ps;
    engine_.Tick(0.25f);
    ASSERT_EQ(ps.playCount(), 1);
    ASSERT_EQ(ps.particleCount(), ps.burstCount);
    // Alpha falls with age, so a full 1.0 shows that the frame's 0.25 s was not applied.
    for (const Particle& p : ps.particles()) EXPECT_FLOAT_EQ(p.color.w, 1.0f);
}

TEST_F(ParticleSystemTest, RunsOnScaledTime) {
    engine_.time().SetTimeScale(0.0f);
    ps_->Play();
    Run(5.0f);
    EXPECT_TRUE(ps_->isPlaying());
    EXPECT_EQ(ps_->particleCount(), 12);
}

TEST_F(ParticleSystemTest, StopClearsAndEndsPlaying) {
    // Looping makes the later check meaningful: a system that was merely emptied would burst again
    // within the 2 s run.
    ps_->loop = true;
    ps_->Play();
    ps_->Stop();
    EXPECT_FALSE(ps_->isPlaying());
    EXPECT_TRUE(ps_->particles().empty());
    Run(2.0f);
    EXPECT_EQ(ps_->particleCount(), 0);
}

}  // namespace
}  // namespace engine
