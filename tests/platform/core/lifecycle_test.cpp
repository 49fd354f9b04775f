/*
 * Drives a real Engine through scene loads, activation, destruction, prefab copies and transforms,
 * and checks hook order and object lifetime. A Recorder component appends "tag.Hook" strings to a
 * vector owned by the test, which is then compared with the expected sequence. Hooks run at once
 * for objects created directly, but are held back inside a scene builder, a prefab builder or a
 * BuildScope. Time moves only when a test calls Tick, so whatever is observed between two ticks
 * happened inside the engine call just made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

using namespace engine;

namespace {

// Records every hook it receives into a shared journal.
struct Recorder : Component {
    // While this is null, hooks are dropped silently. A test that sets it after AddComponent
    // outside a build therefore has no Awake or OnEnable in its journal.
    std::vector<std::string>* journal = nullptr;
    std::string tagName;
    void Note(const char* what) {
        if (journal) journal->push_back(tagName + "." + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

constexpr float kFrame = 1.f / 60.f;

}  // namespace

TEST(EngineLifecycle, SceneStartEnablesEveryObjectBeforeAnyStartAndStartsBeforeFirstUpdate) {
    std::vector<std::string> journal;  // outlives the engine, which logs OnDestroy into it
    Engine engine;
    engine.RegisterScene(0, "Game", [&](Engine& e) {
        for (const char* n : {"a", "b"}) {
            auto& r = e.CreateObject(n).AddComponent<Recorder>();
            r.journal = &journal;  // set before Awake: the scene build defers hooks
            r.tagName = n;
        }
    });
    engine.LoadScene(0);
    engine.Tick(kFrame);
    // Awake and OnEnable run as a pair for each object, while Start, Update and LateUpdate each
    // pass over both objects before the next phase begins. One Tick gives ten entries, five hooks
    // for each of two objects; a second would append more updates.
    const std::vector<std::string> expected = {
        "a.Awake", "a.OnEnable", "b.Awake",  "b.OnEnable",   "a.Start",
        "b.Start", "a.Update",   "b.Update", "a.LateUpdate", "b.LateUpdate"};
    EXPECT_EQ(journal, expected);
}

TEST(EngineLifecycle, InactiveObjectIsNotAwokenUntilActivated) {
    std::vector<std::string> journal;  // outlives the engine, which logs OnDestroy into it
    Engine engine;
    GameObject* obj = nullptr;
    {
        // The scope holds the hooks back until it closes. Without it AddComponent would run Awake
        // immediately, while the object is still active and the journal is unset.
        Engine::BuildScope scope(engine);
        obj = &engine.CreateObject("late");
        auto& r = obj->AddComponent<Recorder>();
        r.journal = &journal;
        r.tagName = "late";
        obj->SetActive(false);
    }
    engine.Tick(kFrame);
    EXPECT_TRUE(journal.empty());
    obj->SetActive(true);
    // Activation runs both hooks inside SetActive, with no Tick in between. Start has to wait for
    // the next frame, which makes it the third entry, index 2.
    EXPECT_EQ(journal, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    engine.Tick(kFrame);
    EXPECT_EQ(journal[2], "late.Start");
}

TEST(EngineLifecycle, DeactivatingAParentDisablesChildrenAndDestroyIsDeferredToFrameEnd) {
    std::vector<std::string> journal;  // outlives the engine, which logs OnDestroy into it
    Engine engine;
    auto& parent = engine.CreateObject("parent");
    auto& child = engine.CreateObject("child", &parent.transform());
    auto& r = child.AddComponent<Recorder>();
    r.journal = &journal;  // set after Awake: created outside a build, hooks run at once
    r.tagName = "child";
    parent.SetActive(false);
    // The child's own flag stays true, and only the state derived from its ancestors turns false.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ(journal.back(), "child.OnDisable");

    parent.SetActive(true);
    // A Ref turns false once its target is gone, so it can still be tested after the Tick, when
    // the plain reference to the child would dangle.
    Ref<GameObject> childRef(&child);
    engine.Destroy(parent);
    EXPECT_TRUE(childRef);  // still there until the frame ends
    engine.Tick(kFrame);
    EXPECT_FALSE(childRef);
    // Only the parent was passed to Destroy; the child goes with it.
    EXPECT_EQ(journal.back(), "child.OnDestroy");
}

TEST(EngineLifecycle, DisabledComponentIsNeitherEnabledNorStartedAndDoesNotTick) {
    std::vector<std::string> journal;  // outlives the engine, which logs OnDestroy into it
    Engine engine;
    Recorder* r = nullptr;
    {
        Engine::BuildScope scope(engine);
        r = &engine.CreateObject("x").AddComponent<Recorder>();
        r->journal = &journal;
        r->tagName = "x";
        // This switches off the component and leaves its object active. Awake depends on the
        // object alone, so it still runs, while OnEnable and Start wait for the component to be
        // enabled.
        r->SetEnabled(false);
    }
    engine.Tick(kFrame);
    EXPECT_EQ(journal, (std::vector<std::string>{"x.Awake"}));
    r->SetEnabled(true);
    engine.Tick(kFrame);
    EXPECT_EQ(journal, (std::vector<std::string>{"x.Awake", "x.OnEnable", "x.Start", "x.Update",
                                                 "x.LateUpdate"}));
}

TEST(EngineScenes, ObjectKeptAcrossALoadSurvivesWhileTheRestAreDestroyed) {
    Engine engine;
    Ref<GameObject> kept, dropped, keptChild;
    engine.RegisterScene(0, "Boot", [&](Engine& e) {
        auto& k = e.CreateObject("kept");
        keptChild = &e.CreateObject("keptChild", &k.transform());
        // Only the root is marked; keptChild survives because it hangs below it.
        e.DontDestroyOnLoad(k);
        kept = &k;
        dropped = &e.CreateObject("dropped");
    });
    engine.RegisterScene(1, "Game", [](Engine& e) { e.CreateObject("fresh"); });
    // The immediate load runs the builder before returning, so the three refs are already filled
    // when the second load is requested.
    engine.LoadSceneNow(0);
    engine.LoadScene(1);
    EXPECT_EQ(engine.activeSceneIndex(), 0);  // deferred to the next frame
    engine.Tick(kFrame);
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(keptChild);
    EXPECT_FALSE(dropped);
    EXPECT_NE(engine.Find("fresh"), nullptr);
}

TEST(EngineScenes, FindObjectOfTypeSeesActiveObjectsOnly) {
    Engine engine;
    auto& hidden = engine.CreateObject("hidden");
    hidden.AddComponent<Recorder>().journal = nullptr;
    // The component still exists on the object, so the null result below comes from the object
    // being inactive.
    hidden.SetActive(false);
    EXPECT_EQ(engine.FindObjectOfType<Recorder>(), nullptr);
    hidden.SetActive(true);
    EXPECT_NE(engine.FindObjectOfType<Recorder>(), nullptr);
}

TEST(EngineObjects, PrefabCopiesAreBuiltBeforeTheyWake) {
    std::vector<std::string> journal;  // outlives the engine, which logs OnDestroy into it
    Engine engine;
    // The builder reads o.name, which already holds the prefab's name, hence the tag "car". Had
    // the hooks run inside AddComponent, the journal would still have been null and both expected
    // entries lost.
    Prefab prefab{"car", [&](GameObject& o) {
                      auto& r = o.AddComponent<Recorder>();
                      r.journal = &journal;
                      r.tagName = o.name;
                      engine.CreateObject("wheel", &o.transform());
                  }};
    GameObject& copy = engine.Instantiate(prefab);
    EXPECT_EQ(journal, (std::vector<std::string>{"car.Awake", "car.OnEnable"}));
    EXPECT_NE(copy.transform().Find("wheel"), nullptr);
}

TEST(EngineObjects, RefsClearWhenTheirTargetIsDestroyed) {
    Engine engine;
    auto& obj = engine.CreateObject("x");
    // Refs are tried on a Transform and on a component held through its base type. Both must clear
    // without a Tick, since DestroyImmediate does not wait for the frame end.
    Ref<Transform> t(&obj.transform());
    Ref<Component> c(&obj.AddComponent<Recorder>());
    static_cast<Recorder*>(c.get())->journal = nullptr;
    engine.DestroyImmediate(obj);
    EXPECT_FALSE(t);
    EXPECT_FALSE(c);
}

TEST(EngineObjects, SetParentKeepsWorldPlacementUnlessAskedNot) {
    Engine engine;
    auto& parent = engine.CreateObject("p");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    auto& child = engine.CreateObject("c");
    child.transform().SetPosition({12, 4, 0});
    // Keeping the world position means solving for the local one: x is (12 - 10) / 2 = 1 and y is
    // (4 - 0) / 2 = 2.
    child.transform().SetParent(&parent.transform());
    EXPECT_NEAR(child.transform().position().x, 12, 1e-5);
    EXPECT_NEAR(child.transform().localPosition().x, 1, 1e-5);
    EXPECT_NEAR(child.transform().localPosition().y, 2, 1e-5);
    // With false the local values are kept instead, so local x 1 becomes world x 1 and the object
    // jumps from 12.
    child.transform().SetParent(nullptr, false);
    EXPECT_NEAR(child.transform().position().x, 1, 1e-5);
}

TEST(EngineTransform, EulerAnglesRoundTripInDegrees) {
    // Angles must come back in the 0 to 360 range: 350 may not return as -10, nor 0 as 360.
    const glm::vec3 cases[] = {{0, 90, 0}, {30, 45, 10}, {10, 200, 350}, {0, 0, 0}};
    for (const auto& e : cases) {
        const glm::vec3 back = QuatToEuler(EulerToQuat(e));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], e[i], 1e-3) << e.x << "," << e.y;
    }
    // Yaw of 90 degrees turns forward (+Z) to +X.
    const glm::vec3 f = EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
}

TEST(EngineObjects, DestroyingAChildAndThenItsParentInOneFrameDestroysEachOnce) {
    std::vector<std::string> journal;
    Engine engine;
    auto& parent = engine.CreateObject("parent");
    auto& child = engine.CreateObject("child", &parent.transform());
    auto& r = child.AddComponent<Recorder>();
    r.journal = &journal;
    r.tagName = "child";
    // The child is now reachable twice, by its own request and through its parent's subtree, yet
    // OnDestroy must run once.
    engine.Destroy(child);
    engine.Destroy(parent);
    engine.Tick(kFrame);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "child.OnDestroy"), 1);
    EXPECT_EQ(engine.ObjectCount(), 0u);
}
