/*
 * Shared fixture for physics tests: it owns an engine and offers short calls that place box or
 * sphere objects, record trigger events and advance a frame. AddBox and AddSphere both go through
 * Build, which differs only in the collider it is told to add. Objects passed to Logged append to
 * one list, which a test reads with TakeLog after calling Frame.
 */
#pragma once
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"

namespace engine::physics_test {

struct Placement {
    glm::vec3 position{0.f};
    glm::vec3 euler{0.f};
    glm::vec3 scale{1.f};
    int layer = 0;
    bool trigger = false;
};

// Writes "receiver enter other" / "receiver exit other" into a shared list.
class TriggerLog : public Component {
public:
    explicit TriggerLog(std::vector<std::string>& lines) : lines_(lines) {}
    void OnTriggerEnter(Collider& other) override {
        lines_.push_back(name() + " enter " + other.name());
    }
    void OnTriggerExit(Collider& other) override {
        lines_.push_back(name() + " exit " + other.name());
    }

private:
    // A reference, not a copy: the components of one scene write to the same list, which keeps
    // events in the order they arrive.
    std::vector<std::string>& lines_;
};

// An engine with helpers that place collider objects fully set up before they
// are enabled, so the world sees their final shape at once.
class PhysicsScene : public ::testing::Test {
protected:
    Engine engine;
    std::vector<std::string> log;

    PhysicsWorld& physics() { return engine.physics(); }

    GameObject& AddBox(const std::string& name, const Placement& at,
                       glm::vec3 size = glm::vec3(1.f)) {
        return Build(name, at, [&](GameObject& o) { o.AddComponent<BoxCollider>().size = size; });
    }
    GameObject& AddSphere(const std::string& name, const Placement& at, float radius = 0.5f) {
        return Build(name, at,
                     [&](GameObject& o) { o.AddComponent<SphereCollider>().radius = radius; });
    }
    // Adds a TriggerLog to the object.
    GameObject& Logged(GameObject& o) {
        o.AddComponent<TriggerLog>(log);
        return o;
    }
    // Leaves the list empty, so each call returns just the lines added since the previous one.
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }
    void Frame() { engine.Tick(1.f / 60.f); }

private:
    template <class F>
    GameObject& Build(const std::string& name, const Placement& at, F&& addCollider) {
        Engine::BuildScope scope(engine);
        GameObject& o = engine.CreateObject(name);
        o.layer = at.layer;
        o.transform().SetPosition(at.position);
        o.transform().SetEulerAngles(at.euler);
        o.transform().SetLocalScale(at.scale);
        addCollider(o);
        // Looks the collider up by its base type, so one line serves both kinds; it must come
        // after addCollider, which puts it there.
        o.GetComponent<Collider>()->isTrigger = at.trigger;
        return o;
    }
};

}  // namespace engine::physics_test
