#include "game/traffic/PathCreator.h"

void PathCreator::SetPath(const engine::BezierPath& bezier, float spacing) {
    bezier_ = bezier;
    path_.emplace(bezier_, spacing);
}
