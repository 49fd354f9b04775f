#pragma once
// Stands in for the SDK facade's rewarded videos in tests: records each
// request and keeps its success callback until the test finishes the video.
// With `available` off every request is dropped, as when no video is ready.
#include <gtest/gtest.h>

#include <vector>

#include "game/state/UIManager.h"
#include "services/ZorbelSdkManager.h"

namespace loopway::testing {

struct RewardedVideos {
    using Placement = ZorbelSdkManager::RewardedPlacementName;

    std::vector<Placement> videos;
    std::vector<ZorbelSdkManager::CallBack> pending;
    bool available = true;

    void Attach(UIManager& ui) {
        ui.rewardedVideoRequest = [this](Placement p, ZorbelSdkManager::CallBack done) {
            videos.push_back(p);
            if (available) pending.push_back(std::move(done));
        };
    }
    // Finishes the oldest video still playing.
    void FinishVideo() {
        ASSERT_FALSE(pending.empty()) << "no video is playing";
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done();
    }
};

}  // namespace loopway::testing
