#pragma once
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"

class CarMechanics;
class PathCreator;

// One kind of pooled object: a first-in first-out queue of inactive copies of
// one template, made once and never grown.
struct Pool {
    std::string PoolName = "Name";
    int PoolSize = 10;
    engine::Prefab Prefab;
    engine::GameObject* PoolParent = nullptr;
    std::deque<engine::GameObject*> PoolQueue;
};

// Hands out cars, particle effects and floating money texts, and takes them back.
class PoolManager : public engine::Component {
public:
    static PoolManager* Instance;
    std::vector<Pool> Pools;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    std::pair<bool, CarMechanics*> AddCar(const std::string& CarName, PathCreator* _path);
    CarMechanics* MergeCar(const std::string& carName);
    void PlayParticle(const std::string& ParticleName, const glm::vec3& Pos);
    void PlayParticle(const std::string& ParticleName, const glm::vec3& Pos, const glm::vec4& mat);
    void PlayParticle(const std::string& ParticleName, engine::Transform& Parent);
    void PlayPopUpScore(const std::string& ParticleName, const glm::vec3& Pos, float money);
    engine::Routine PutBackInQueue(std::string poolName, engine::GameObject* obj, float Duration);

    Pool* FindPool(const std::string& name);
    // Objects of a pool that are in its queue right now.
    int Available(const std::string& name);

private:
    void BuildPool(Pool& pool);
    std::pair<bool, CarMechanics*> SetPath(Pool* pool, PathCreator* path);
    CarMechanics* GetNewCar(Pool* pool);
    engine::GameObject* TakeOldest(Pool* pool);
    void Play(Pool* pool, const glm::vec3* pos, engine::Transform* parent, const glm::vec4* mat);
    void StartReturn(Pool& pool, engine::GameObject& obj, float duration);

    CarMechanics* placeholder_ = nullptr;
    std::unique_ptr<engine::GameObject> placeholderObject_;
};
