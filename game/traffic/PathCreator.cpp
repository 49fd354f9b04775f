#include "game/traffic/PathCreator.h"

#include "game/traffic/Traffic.h"

void PathCreator::SetPath(const engine::BezierPath& bezier, float spacing) {
    // Cars standing on the old path are placed before it goes.
    if (traffic_) traffic_->PathChanging(*this);
    bezier_ = bezier;
    path_.emplace(bezier_, spacing);
    if (traffic_) traffic_->PathChanged(*this);
}

void PathCreator::OnDestroy() {
    if (traffic_) traffic_->PathChanging(*this);
}
