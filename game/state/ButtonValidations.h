#pragma once
#include <functional>
#include <vector>

// The purchase buttons' checks, run together whenever something a button
// shows may have changed. Each purchase manager registers its own check.
class ButtonValidations {
public:
    // The four buttons re-validate in this order: merge, road, station, car.
    // Checks of the same rank run in the order they were registered.
    enum Rank { kMergeRank = 0, kRoadRank = 1, kStationRank = 2, kCarRank = 3, kLastRank = 100 };

    void Register(const void* owner, std::function<void()> validate, int rank = kLastRank);
    void Unregister(const void* owner);
    void CheckAll();

    int count = 0;  // calls of CheckAll

private:
    struct Validator {
        const void* owner;
        int rank;
        std::function<void()> validate;
    };
    std::vector<Validator> validators_;
};
