#pragma once
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/path/BezierPath.h"
#include "platform/path/VertexPath.h"

class Traffic;

// A one-way bezier path on its own scene object. Cars read their position and
// rotation along it; whether it may be driven depends on its object's own
// active flag.
class PathCreator : public engine::Component {
public:
    void SetPath(const engine::BezierPath& bezier, float spacing = 0.1f);
    bool hasPath() const { return path_.has_value(); }
    const engine::VertexPath& path() const { return *path_; }
    const engine::BezierPath& bezier() const { return bezier_; }

    void OnDestroy() override;

private:
    friend class Traffic;

    engine::BezierPath bezier_;
    std::optional<engine::VertexPath> path_;
    // The traffic's lane for this path, once a car has driven it.
    Traffic* traffic_ = nullptr;
    int lane_ = -1;
};
