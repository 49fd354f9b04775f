/*
 * Lends out inactive copies of templates from named first-in first-out queues. Start fills the
 * queues once; a request then looks its pool up by name and takes the front copy, and an empty
 * queue refuses the request instead of growing. Effects come back through a coroutine that waits
 * out their duration, and money texts start that same coroutine themselves. Nothing here starts a
 * return for a car.
 */
#include "game/traffic/PoolManager.h"

#include "game/presentation/TransformUtility.h"
#include "game/state/Singleton.h"
#include "game/traffic/CarMechanics.h"
#include "game/traffic/MergeBookkeeping.h"
#include "game/traffic/PathCreator.h"
#include "game/traffic/PopUpText.h"
#include "platform/core/Log.h"
#include "platform/particles/ParticleSystem.h"

PoolManager* PoolManager::Instance = nullptr;

void PoolManager::Awake() {
    if (!ClaimInstance(Instance, *this, Lifetime::KeptAcrossLoads)) return;
}

void PoolManager::OnDestroy() {
    ReleaseInstance(Instance, *this);
}

void PoolManager::Start() {
    for (Pool& pool : Pools) BuildPool(pool);
}

void PoolManager::BuildPool(Pool& pool) {
    if (!pool.Prefab) return;  // no template: no holder and no copies
    // The holder hangs under the manager, so resting copies live as long as it does.
    pool.PoolParent = &engine().CreateObject(pool.PoolName, &transform());
    for (int i = 0; i < pool.PoolSize; ++i) {
        // Deactivated inside the copy's build, so it first wakes when it is
        // handed out: a money text must not start its rise in the pool.
        engine::Engine::BuildScope scope(engine());
        engine::GameObject& copy = engine().Instantiate(pool.Prefab, &pool.PoolParent->transform());
        copy.SetActive(false);
        pool.PoolQueue.push_back(&copy);
    }
}

// With duplicate names the first pool wins. The pointer leads into Pools, so it holds only while
// that vector is not resized.
Pool* PoolManager::FindPool(const std::string& name) {
    for (Pool& pool : Pools)
        if (pool.PoolName == name) return &pool;
    return nullptr;
}

int PoolManager::Available(const std::string& name) {
    Pool* pool = FindPool(name);
    return pool ? static_cast<int>(pool->PoolQueue.size()) : 0;
}

// An unknown pool and an empty one both give null, so callers need one check. The copy comes out
// still inactive.
engine::GameObject* PoolManager::TakeOldest(Pool* pool) {
    if (!pool || pool->PoolQueue.empty()) return nullptr;
    engine::GameObject* obj = pool->PoolQueue.front();
    pool->PoolQueue.pop_front();
    return obj;
}

std::pair<bool, CarMechanics*> PoolManager::AddCar(const std::string& CarName, PathCreator* _path) {
    Pool* pool = FindPool(CarName);
    // An unknown name still goes on to SetPath, which answers it as it answers an empty queue.
    if (!pool) engine::Log::Error("No pool named \"" + CarName + "\"");
    return SetPath(pool, _path);
}

std::pair<bool, CarMechanics*> PoolManager::SetPath(Pool* pool, PathCreator* path) {
    if (!pool || pool->PoolQueue.empty()) {
        engine::Log::Info("Queue is empty");
        // Made once and shared by every refused request, so callers must read the bool before
        // using the car.
        if (!placeholder_) {
            // A bare car record in no scene, as callers expect a car back.
            placeholderObject_ = std::make_unique<engine::GameObject>(engine(), "placeholder");
            placeholder_ = &placeholderObject_->AddComponent<CarMechanics>();
        }
        return {false, placeholder_};
    }
    engine::GameObject* obj = TakeOldest(pool);
    auto* car = obj->GetComponent<CarMechanics>();
    // Place and path are set before activation, so code that runs on waking finds both.
    if (path && path->hasPath()) obj->transform().SetPosition(path->path().FirstPoint());
    car->_pathCreator = path;
    obj->SetActive(true);
    if (MergeBookkeeping::Current) MergeBookkeeping::Current->CheckMergeValidation();
    return {true, car};
}

CarMechanics* PoolManager::MergeCar(const std::string& carName) {
    Pool* pool = FindPool(carName);
    return GetNewCar(pool);
}

// Unlike SetPath, this returns null when nothing is left, and the car stays inactive with no path
// assigned: the caller does both.
CarMechanics* PoolManager::GetNewCar(Pool* pool) {
    engine::GameObject* obj = TakeOldest(pool);
    if (!obj) {
        engine::Log::Info("Queue is empty");
        return nullptr;
    }
    obj->SetActive(false);
    return obj->GetComponent<CarMechanics>();
}

void PoolManager::PlayParticle(const std::string& ParticleName, const glm::vec3& Pos) {
    Play(FindPool(ParticleName), &Pos, nullptr, nullptr);
}

void PoolManager::PlayParticle(const std::string& ParticleName, const glm::vec3& Pos,
                               const glm::vec4& mat) {
    Play(FindPool(ParticleName), &Pos, nullptr, &mat);
}

void PoolManager::PlayParticle(const std::string& ParticleName, engine::Transform& Parent) {
    Play(FindPool(ParticleName), nullptr, &Parent, nullptr);
}

void PoolManager::Play(Pool* pool, const glm::vec3* pos, engine::Transform* parent,
                       const glm::vec4* mat) {
    engine::GameObject* obj = TakeOldest(pool);
    if (!obj) return;
    auto* particles = obj->GetComponent<engine::ParticleSystem>();
    if (mat && particles) particles->startColor = *mat;
    if (pos) obj->transform().SetPosition(*pos);
    if (parent) {
        obj->transform().SetParent(parent, true);
        TransformUtility::ResetLocalPos(obj->transform());
    }
    obj->SetActive(true);
    // A copy was taken, so pool cannot be null here. Without a particle system the duration is 0
    // and the copy returns on the next frame.
    StartReturn(*pool, *obj, particles ? particles->duration : 0.f);
    if (particles) particles->Play();
}

void PoolManager::PlayPopUpScore(const std::string& ParticleName, const glm::vec3& Pos,
                                 float money) {
    engine::GameObject* obj = TakeOldest(FindPool(ParticleName));
    if (!obj) return;
    obj->transform().SetPosition(Pos);
    // The text is written before activation, which starts the rise; PopUpText queues its own
    // return when that ends.
    if (auto* text = obj->GetComponent<PopUpText>()) text->SetText(money);
    obj->SetActive(true);
}

void PoolManager::StartReturn(Pool& pool, engine::GameObject& obj, float duration) {
    StartCoroutine(PutBackInQueue(pool.PoolName, &obj, duration));
}

// The name is taken by value because the coroutine outlives the caller's string.
engine::Routine PoolManager::PutBackInQueue(std::string poolName, engine::GameObject* obj,
                                            float Duration) {
    Pool* pool = FindPool(poolName);
    // The object may be destroyed during the wait, for instance along with the parent it was
    // attached to; the reference then gives null and the copy is dropped.
    engine::Ref<engine::GameObject> ref(obj);
    if (Duration > 0)
        co_await engine::WaitForSeconds(Duration);
    else
        co_await engine::NextFrame();
    engine::GameObject* o = ref.get();
    if (!o || !pool) co_return;
    o->SetActive(false);
    if (pool->PoolParent) o->transform().SetParent(&pool->PoolParent->transform(), true);
    // Joining at the back makes the copy just used the last to be reused: from A, B, C, taking and
    // returning A leaves B, C, A.
    pool->PoolQueue.push_back(o);
}
