#pragma once
#include <string>

#include "platform/core/Component.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

// Tells the player, over everything else and for as long as it lasts, that progress is not
// being saved and why: the store's own account (KeyValueStore::SaveProblem), read a few times
// a second. The store retries by itself; once its writes succeed the notice goes. It keeps
// itself across scene loads.
class SaveNotice : public engine::Component {
public:
    static constexpr float kCheckSeconds = 0.25f;  // real seconds between looks at the store

    void Awake() override;
    void Update() override;

    bool shown() const;
    const std::string& text() const { return problem_; }

private:
    void Show(const std::string& problem);

    engine::GameObject* panel_ = nullptr;
    engine::Label* reason_ = nullptr;
    std::string problem_;
    double nextCheck_ = 0;
};
