#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/GameObject.h"

namespace engine {

class AudioSystem;
class Backend;
class CameraBrain;
class Input;
class KeyValueStore;
class Network;
class PhysicsWorld;
class Resources;
class RoutineScheduler;
class TweenManager;
class UISystem;

// A template of a scene object: copying it runs `build` on a fresh object,
// which adds components and children and sets their fields. Nothing of the
// copy is awoken or enabled until the build has finished.
struct Prefab {
    std::string name;
    std::function<void(GameObject&)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

// Fills a scene with its objects when the scene is loaded.
using SceneBuilder = std::function<void(Engine&)>;

// The engine: owns every scene object and runs the frame loop. Frame order
// (Tick): pending scene load, the clock, audio voices, physics and triggers,
// UI pointer events, Start of new components, Update, tweens, routines and
// delayed calls, LateUpdate, camera blend, the GUI pass, drawing, the store's
// retry of failed writes, and last the destruction of objects destroyed
// during the frame. A suspended engine only draws.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The most recently constructed engine that is still alive.
    static Engine* Current();

    // --- objects ---
    GameObject& CreateObject(const std::string& name, Transform* parent = nullptr);
    GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);
    void Destroy(GameObject& object);  // at the end of the frame
    void DestroyImmediate(GameObject& object);
    void DontDestroyOnLoad(GameObject& object);
    GameObject* Find(const std::string& name) const;  // active objects only

    // Active objects only unless asked, in creation order.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_)
            if (o && (includeInactive || o->activeInHierarchy()) && !o->isDestroyPending())
                if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> found;
        for (const auto& o : objects_)
            if (o && o->activeInHierarchy() && !o->isDestroyPending())
                for (const auto& c : o->components())
                    if (auto* t = dynamic_cast<T*>(c.get())) found.push_back(t);
        return found;
    }
    size_t ObjectCount() const;

    // Defers the awakening of every object created inside it to its end, so a
    // builder can set fields before Awake and OnEnable run.
    class BuildScope {
    public:
        explicit BuildScope(Engine& engine);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Engine& engine_;
    };

    // --- scenes ---
    void RegisterScene(int buildIndex, const std::string& name, SceneBuilder builder);
    void LoadScene(int buildIndex);  // takes effect at the start of the next frame
    void LoadSceneNow(int buildIndex);
    int activeSceneIndex() const { return activeScene_; }
    std::string activeSceneName() const;
    int sceneLoadCount() const { return sceneLoads_; }
    std::function<void(int)> onSceneLoaded;

    // --- frame ---
    void Tick(float unscaledSeconds);
    Clock& time() { return clock_; }
    const Clock& time() const { return clock_; }
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // --- focus ---
    // The window says whether the player has it: not while it is in the
    // background or minimised. Without the focus the game is suspended, as a
    // phone suspends an app: a tick then only draws; game time, real time,
    // routines, tweens and sound stand still and nothing is written. (A
    // full-screen advert only pauses the clock: see Clock::SetPaused.) Unless
    // it runs in the background (scenario runs, --keep-running), which
    // ignores the focus.
    void SetFocused(bool focused);
    bool focused() const { return focused_; }
    void SetRunInBackground(bool run);
    bool runInBackground() const { return runInBackground_; }
    bool suspended() const { return !focused_ && !runInBackground_; }

    // --- subsystems ---
    RoutineScheduler& routines() { return *routines_; }
    TweenManager& tweens() { return *tweens_; }
    PhysicsWorld& physics() { return *physics_; }
    Input& input() { return *input_; }
    UISystem& ui() { return *ui_; }
    CameraBrain& cameras() { return *cameras_; }
    AudioSystem& audio() { return *audio_; }
    Resources& resources() { return *resources_; }
    Network& network() { return *network_; }
    KeyValueStore& store() { return *store_; }
    void SetStore(std::unique_ptr<KeyValueStore> store);
    void SetResources(std::unique_ptr<Resources> resources);

    // The window or headless backend that draws each frame; may be null.
    void SetBackend(Backend* backend) { backend_ = backend; }
    Backend* backend() const { return backend_; }

    // --- used by GameObject and Component ---
    void NotifyCreated(GameObject& object);
    void ActivateComponents(GameObject& object);
    void DeactivateComponents(GameObject& object);
    void EnableComponent(Component& component);
    void DisableComponent(Component& component);
    void AwakeAndEnable(GameObject& object);
    bool building() const { return buildDepth_ > 0; }

private:
    enum Tick { kUpdate = 0, kLateUpdate = 1, kGUI = 2 };
    void Register(Component& component);
    void Unregister(Component& component);
    void RunStarts();
    void RunTick(int which);
    void CompactTicks();
    void FlushDestroyed();
    void DestroyNow(GameObject& object);
    void DestroyBatch(const std::vector<GameObject*>& roots);
    // Disables and destroys the components of these objects, leaving the objects in place.
    void TearDown(const std::vector<GameObject*>& objects);
    void CollectSubtree(GameObject& root, std::vector<GameObject*>& out);
    void ApplyPendingLoad();
    void EndBuild();

    Clock clock_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> ticks_[3];
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<GameObject>> pendingDestroy_;
    std::vector<Ref<GameObject>> building_;
    int buildDepth_ = 0;

    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };
    std::map<int, SceneEntry> scenes_;
    int activeScene_ = 0;
    int pendingLoad_ = -1;
    int sceneLoads_ = 0;
    bool quitRequested_ = false;
    bool focused_ = true;
    bool runInBackground_ = false;

    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<UISystem> ui_;
    std::unique_ptr<CameraBrain> cameras_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<Network> network_;
    std::unique_ptr<KeyValueStore> store_;
    Backend* backend_ = nullptr;
    Engine* previous_ = nullptr;
};

}  // namespace engine
