#pragma once
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace engine {

using Json = nlohmann::json;

// Text, JSON and templates by name. Names map to files under the assets
// folder ("Levels/Level1" -> assets/Levels/Level1.json); a name never leaves
// that folder. Templates are registered by code and copied by name.
class Resources {
public:
    Resources();
    explicit Resources(std::filesystem::path root);  // a fixed folder (tests, tools)

    const std::filesystem::path& root() const { return root_; }
    void SetRoot(std::filesystem::path root) { root_ = std::move(root); }

    // Text of "<name>.json", "<name>.txt" or "<name>" itself; nullopt with a
    // reason when missing or the name is not a plain relative name.
    std::optional<std::string> LoadText(const std::string& name,
                                        std::string* error = nullptr) const;
    // Parsed JSON; nullopt with the file name and the parser's reason on failure.
    std::optional<Json> LoadJson(const std::string& name, std::string* error = nullptr) const;
    // Registers text under a name, shadowing the file of that name (tests, embedded data).
    void AddText(const std::string& name, std::string text) { texts_[name] = std::move(text); }

    void AddPrefab(Prefab prefab);
    const Prefab* FindPrefab(const std::string& name) const;

    // Where the game looks for its assets, in order: $LOOPWAY_ASSETS, the
    // installed folder beside the executable (../share/loopway/assets), the
    // source tree the build was configured from.
    static std::vector<std::filesystem::path> CandidateRoots();
    // The first of those that exists; empty when none does.
    static std::filesystem::path DefaultRoot();
    // Resources from the first existing folder; with none, every load fails
    // with a message naming each folder looked in.
    static Resources FirstExisting(std::vector<std::filesystem::path> candidates);

private:
    std::string NotFoundReason() const;
    std::vector<std::filesystem::path> searched_;  // set when no candidate existed
    std::optional<std::filesystem::path> Resolve(const std::string& name, std::string* error) const;
    std::filesystem::path root_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, Prefab> prefabs_;
};

}  // namespace engine
