/*
 * Keeps the checks sorted by rank on insertion, so CheckAll only has to walk the list from front
 * to back.
 */
#include "game/state/ButtonValidations.h"

#include <algorithm>

#include "platform/core/Log.h"

void ButtonValidations::Register(const void* owner, std::function<void()> validate, int rank) {
    if (!owner || !validate) {
        engine::Log::Warning("UIManager: ignored a button validator without owner or check");
        return;
    }
    // Inserting before the first higher rank keeps equal ranks in registration order: with ranks
    // 0, 2, 3 present, another 2 lands just before the 3.
    auto after = std::find_if(validators_.begin(), validators_.end(),
                              [rank](const Validator& v) { return v.rank > rank; });
    validators_.insert(after, {owner, rank, std::move(validate)});
}

void ButtonValidations::Unregister(const void* owner) {
    std::erase_if(validators_, [owner](const Validator& v) { return v.owner == owner; });
}

void ButtonValidations::CheckAll() {
    ++count;
    const auto validators = validators_;  // a check may register or unregister others
    for (const auto& v : validators) v.validate();
}
