/*
 * Owns the scene objects and services and drives them one frame at a time through Tick. Creation
 * goes through CreateObject; inside a BuildScope, activation waits until the outermost scope
 * closes, then Awake and OnEnable run and Start is queued. Destroy and LoadScene only record a
 * request, carried out at fixed points of a tick, while DestroyImmediate acts at once. Hooks may
 * create, disable or destroy things midway, so lists are moved out before being walked, references
 * are weak, and tick slots are nulled and compacted later.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <unordered_set>

#include "platform/audio/AudioSystem.h"
#include "platform/backend/Backend.h"
#include "platform/camera/CameraBrain.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/network/Network.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/resources/Resources.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/store/MemoryStore.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/UISystem.h"

namespace engine {

namespace {
Engine* gCurrent = nullptr;
// Starts that create objects whose components need a start too run in
// further passes of the same frame; this bounds a runaway chain.
constexpr int kMaxStartPasses = 32;
}  // namespace

Engine* Engine::Current() {
    return gCurrent;
}

Engine::Engine()
    : routines_(std::make_unique<RoutineScheduler>(clock_)),
      tweens_(std::make_unique<TweenManager>()),
      physics_(std::make_unique<PhysicsWorld>()),
      input_(std::make_unique<Input>()),
      ui_(std::make_unique<UISystem>()),
      cameras_(std::make_unique<CameraBrain>()),
      audio_(std::make_unique<AudioSystem>()),
      resources_(std::make_unique<Resources>()),
      network_(std::make_unique<Network>()),
      store_(std::make_unique<MemoryStore>()) {
    tweens_->SetClock(&clock_);
    // Engines nest: the newest becomes current and its destructor hands the role back to the one
    // before it.
    previous_ = gCurrent;
    gCurrent = this;
}

Engine::~Engine() {
    // Tear everything down with the usual callbacks so singletons clear themselves.
    std::vector<GameObject*> all;
    for (auto& o : objects_)
        if (o) all.push_back(o.get());
    // Hooks run while all the objects still exist, so an OnDestroy can reach other objects; memory
    // is released only afterwards.
    TearDown(all);
    objects_.clear();
    routines_->Clear();
    tweens_->Clear();
    if (gCurrent == this) gCurrent = previous_;
}

void Engine::SetStore(std::unique_ptr<KeyValueStore> store) {
    // Null is ignored, so there is no moment without a store.
    if (store) store_ = std::move(store);
}

void Engine::SetResources(std::unique_ptr<Resources> resources) {
    if (resources) resources_ = std::move(resources);
}

// ---------------------------------------------------------------- objects

GameObject& Engine::CreateObject(const std::string& name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, name));
    GameObject& object = *objects_.back();
    object.sceneIndex_ = activeScene_;
    // Set before the object joins the hierarchy, so activation triggered by parenting can be told
    // apart from a finished object.
    object.building_ = buildDepth_ > 0;
    if (object.building_) building_.emplace_back(&object);
    if (parent) {
        object.transform().SetParent(parent, false);
    } else {
        object.RefreshHierarchyActive();
    }
    return object;
}

GameObject& Engine::Instantiate(const Prefab& prefab, Transform* parent) {
    // Declared before the object is created, so its destructor runs after prefab.build has
    // returned and the components wake up fully configured.
    BuildScope scope(*this);
    GameObject& object = CreateObject(prefab.name, parent);
    if (prefab.build) prefab.build(object);
    return object;
}

Engine::BuildScope::BuildScope(Engine& engine) : engine_(engine) {
    ++engine_.buildDepth_;
}

Engine::BuildScope::~BuildScope() {
    // Nested prefabs share one activation: only the outermost scope, where the depth returns to 0,
    // triggers it.
    if (--engine_.buildDepth_ == 0) engine_.EndBuild();
}

void Engine::EndBuild() {
    // Moved out because a hook below may instantiate a prefab, which fills building_ again and
    // runs its own EndBuild.
    auto built = std::move(building_);
    building_.clear();
    // All flags are cleared before the first hook runs, so an Awake that touches a sibling from
    // the same build finds it usable. The weak references skip objects destroyed in the meantime.
    for (auto& ref : built)
        if (GameObject* o = ref.get()) o->building_ = false;
    for (auto& ref : built) {
        GameObject* o = ref.get();
        if (o && o->activeInHierarchy() && !o->isDestroyPending()) ActivateComponents(*o);
    }
}

void Engine::NotifyCreated(GameObject&) {}

void Engine::AwakeAndEnable(GameObject& object) {
    ActivateComponents(object);
}

void Engine::ActivateComponents(GameObject& object) {
    auto& comps = object.components_;
    // Indexing with a fresh size each round also reaches components that a hook adds to the object
    // during the loop.
    for (size_t i = 0; i < comps.size(); ++i) {
        if (!object.activeInHierarchy()) return;  // a hook deactivated it
        Component& c = *comps[i];
        if (!c.awoken_) {
            // Set before the call so that reactivation from inside Awake cannot run it twice.
            c.awoken_ = true;
            c.Awake();
            if (!object.activeInHierarchy()) return;
        }
        // Checked after Awake, so a component that disables itself there gets no OnEnable.
        if (c.enabled_ && !c.enabledCalled_) EnableComponent(c);
    }
}

void Engine::DeactivateComponents(GameObject& object) {
    for (auto& c : object.components_) DisableComponent(*c);
    // Routines end with deactivation, but delayed calls are left alone; TearDown cancels those.
    routines_->StopAllOf(object);
}

void Engine::EnableComponent(Component& c) {
    if (c.enabledCalled_) return;
    // Set before the hook, which makes OnEnable and OnDisable strictly alternate even when a hook
    // toggles the component again.
    c.enabledCalled_ = true;
    Register(c);
    // Start happens once in a lifetime, and the queued flag prevents a second entry when a
    // component is toggled before its first start.
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStart_.emplace_back(&c);
    }
    c.OnEnable();
}

void Engine::DisableComponent(Component& c) {
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    Unregister(c);
    c.OnDisable();
}

void Engine::Register(Component& c) {
    for (int k = 0; k < 3; ++k) {
        // Skips lists whose base hook has already run for this component, and lists it is already
        // in.
        if (c.tickDefault_[k] || c.tickSlot_[k] >= 0) continue;
        c.tickSlot_[k] = static_cast<int>(ticks_[k].size());
        ticks_[k].push_back(&c);
    }
}

void Engine::Unregister(Component& c) {
    for (int k = 0; k < 3; ++k) {
        if (c.tickSlot_[k] < 0) continue;
        // Leaves a hole instead of erasing, because RunTick may be walking this list by index and
        // other components remember their slots.
        ticks_[k][static_cast<size_t>(c.tickSlot_[k])] = nullptr;
        c.tickSlot_[k] = -1;
    }
}

void Engine::Destroy(GameObject& object) {
    if (object.destroyPending_) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    // The whole subtree is marked at once so Find and ObjectCount stop seeing it, but only the
    // root is queued. Until the flush the objects still exist and keep ticking.
    for (GameObject* o : subtree) o->destroyPending_ = true;
    pendingDestroy_.emplace_back(&object);
}

void Engine::DestroyImmediate(GameObject& object) {
    DestroyNow(object);
}

void Engine::CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform().children()) CollectSubtree(child->gameObject(), out);
}

// Works in two passes so that OnDisable has run across the whole group before the first OnDestroy.
// Nothing is freed here; the caller does that.
void Engine::TearDown(const std::vector<GameObject*>& subtree) {
    for (GameObject* o : subtree) {
        o->destroyPending_ = true;
        // An object still being built never had its components enabled, so there is nothing to
        // disable.
        if (o->activeInHierarchy() && !o->building_) DeactivateComponents(*o);
    }
    for (GameObject* o : subtree) {
        for (auto& c : o->components_) {
            Unregister(*c);
            routines_->StopAllOf(*c);
            routines_->CancelAllInvokes(*c);
            // A component that never woke up gets no OnDestroy, which keeps the two hooks paired.
            if (c->awoken_) c->OnDestroy();
        }
        routines_->StopAllOf(*o);
    }
}

void Engine::DestroyNow(GameObject& object) {
    DestroyBatch({&object});
}

void Engine::DestroyBatch(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> collected, doomed;
    for (GameObject* root : roots)
        if (root) CollectSubtree(*root, collected);
    // A root may lie inside another root's subtree: tear each object down once.
    std::unordered_set<const GameObject*> gone;
    for (GameObject* o : collected)
        if (gone.insert(o).second) doomed.push_back(o);
    TearDown(doomed);
    // Detaches the roots so that a surviving parent does not keep a child that is about to be
    // freed.
    for (GameObject* root : roots)
        if (root) root->transform().SetParent(nullptr, true);
    // One pass over the objects, however many were destroyed.
    std::erase_if(objects_, [&gone](const std::unique_ptr<GameObject>& o) {
        return !o || gone.contains(o.get());
    });
}

void Engine::FlushDestroyed() {
    // Repeats because OnDestroy may queue further objects; those go in the same flush. Weak
    // references drop objects that DestroyImmediate has already removed.
    while (!pendingDestroy_.empty()) {
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        std::vector<GameObject*> roots;
        for (auto& ref : batch)
            if (GameObject* o = ref.get()) roots.push_back(o);
        DestroyBatch(roots);
    }
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    // Marks the topmost ancestor, whichever object was passed, since LoadSceneNow looks only at
    // roots. The rest of that tree survives with it.
    object.transform().root().gameObject().sceneIndex_ = -1;
}

GameObject* Engine::Find(const std::string& name) const {
    // A linear search in creation order: among equal names the oldest active object wins.
    for (const auto& o : objects_)
        if (o && o->activeInHierarchy() && !o->isDestroyPending() && o->name == name)
            return o.get();
    return nullptr;
}

size_t Engine::ObjectCount() const {
    size_t n = 0;
    for (const auto& o : objects_) n += (o && !o->isDestroyPending()) ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(int buildIndex, const std::string& name, SceneBuilder builder) {
    scenes_[buildIndex] = {name, std::move(builder)};
}

void Engine::LoadScene(int buildIndex) {
    if (!scenes_.contains(buildIndex)) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it has not been added to the build settings");
        return;
    }
    // Takes effect at the start of the next tick that is not suspended; of several requests before
    // then, the last wins.
    pendingLoad_ = buildIndex;
}

std::string Engine::activeSceneName() const {
    auto it = scenes_.find(activeScene_);
    return it == scenes_.end() ? std::string() : it->second.name;
}

void Engine::ApplyPendingLoad() {
    if (pendingLoad_ < 0) return;
    const int index = pendingLoad_;
    // Cleared before loading, so a LoadScene call made by the new scene's builder or hooks is kept
    // for the next tick.
    pendingLoad_ = -1;
    LoadSceneNow(index);
}

void Engine::LoadSceneNow(int buildIndex) {
    auto it = scenes_.find(buildIndex);
    if (it == scenes_.end()) return;
    std::vector<GameObject*> doomed;
    // Collects parentless objects only, as destroying a root takes its children along.
    for (auto& o : objects_)
        if (o && !o->transform().parent() && o->sceneIndex_ != -1) doomed.push_back(o.get());
    DestroyBatch(doomed);
    // Must precede the builder, because CreateObject stamps new objects with the active scene.
    activeScene_ = buildIndex;
    ++sceneLoads_;
    {
        // The inner block closes this scope before onSceneLoaded, so the new objects have had
        // Awake and OnEnable by then, though not yet Start.
        BuildScope scope(*this);
        if (it->second.builder) it->second.builder(*this);
    }
    if (onSceneLoaded) onSceneLoaded(buildIndex);
}

// ---------------------------------------------------------------- frame

void Engine::RunStarts() {
    for (int pass = 0; pass < kMaxStartPasses && !pendingStart_.empty(); ++pass) {
        // A Start that creates objects fills the emptied queue, and the next pass handles them
        // this same frame. After 32 passes the remainder waits for the next frame.
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& ref : batch) {
            Component* c = ref.get();
            if (!c) continue;
            // Cleared before the checks below, so a component found disabled can be queued again.
            c->startQueued_ = false;
            if (c->started_) continue;
            if (!c->isActiveAndEnabled()) continue;  // queued again when next enabled
            c->started_ = true;
            c->Start();
        }
    }
}

void Engine::RunTick(int which) {
    auto& list = ticks_[which];
    // Fixed up front: components registered during the pass are appended past n and wait for the
    // next frame.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Empty slots belong to components removed since the last compaction; unstarted ones wait
        // for RunStarts.
        if (!c || !c->started_) continue;
        switch (which) {
            case kUpdate:
                c->Update();
                break;
            case kLateUpdate:
                c->LateUpdate();
                break;
            default:
                c->OnGUI();
                break;
        }
        if (c->tickDefault_[which] && c->tickSlot_[which] >= 0) {
            // Uses the component's own slot, not i, since the hook may have changed its
            // registration.
            list[static_cast<size_t>(c->tickSlot_[which])] = nullptr;
            c->tickSlot_[which] = -1;
        }
    }
}

// Closes the holes while keeping order: [A, null, C] becomes [A, C] and C's slot goes from 2 to 1.
// It moves entries, so it must not run while RunTick is walking a list.
void Engine::CompactTicks() {
    for (int k = 0; k < 3; ++k) {
        auto& list = ticks_[k];
        size_t out = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) continue;
            list[out] = list[i];
            list[out]->tickSlot_[k] = static_cast<int>(out);
            ++out;
        }
        list.resize(out);
    }
}

void Engine::SetFocused(bool focused) {
    focused_ = focused;
    // The flag is stored first because suspended() is evaluated again here.
    audio_->SetPaused(suspended());
}

void Engine::SetRunInBackground(bool run) {
    runInBackground_ = run;
    audio_->SetPaused(suspended());
}

void Engine::Tick(float unscaledSeconds) {
    // While suspended the clock stands still, and pending loads, starts and destructions wait.
    if (suspended()) {
        // The frame as it stands, so an uncovered window still shows the game;
        // a press that came meanwhile is dropped rather than kept for later.
        if (backend_) backend_->Render(*this);
        input_->EndFrame();
        return;
    }
    // Comes before RunStarts, so a freshly loaded scene gets its Start and first Update in this
    // very frame.
    ApplyPendingLoad();
    clock_.Advance(unscaledSeconds);
    audio_->Update(clock_.unscaledDeltaTime());
    physics_->Step();
    ui_->ProcessPointer(*input_);
    // Runs ahead of Update because RunTick skips components that have not started.
    RunStarts();
    RunTick(kUpdate);
    tweens_->Update(clock_.deltaTime());
    routines_->Step();
    RunTick(kLateUpdate);
    // Follows LateUpdate so that cameras track where their targets ended up, and precedes GUI and
    // drawing so both see this frame's view. It takes unscaled time, so blends continue at time
    // scale 0.
    cameras_->Update(clock_.unscaledDeltaTime());
    ui_->BeginGuiPass();
    RunTick(kGUI);
    if (backend_) backend_->Render(*this);
    store_->Poll();
    // After drawing, so an object destroyed this frame is still present in its last picture.
    FlushDestroyed();
    // After the flush, so holes left by destroyed components are closed before the next frame.
    CompactTicks();
    // Last, so all the steps above see the same frame's input.
    input_->EndFrame();
}

}  // namespace engine
