#pragma once
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/path/BezierPath.h"
#include "platform/path/VertexPath.h"

// A one-way bezier path on its own scene object. Cars read their position and
// rotation along it; whether it may be driven depends on its object's own
// active flag.
class PathCreator : public engine::Component {
public:
    void SetPath(const engine::BezierPath& bezier, float spacing = 0.1f);
    bool hasPath() const { return path_.has_value(); }
    const engine::VertexPath& path() const { return *path_; }
    const engine::BezierPath& bezier() const { return bezier_; }

private:
    engine::BezierPath bezier_;
    std::optional<engine::VertexPath> path_;
};
