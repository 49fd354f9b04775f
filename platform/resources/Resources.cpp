/*
 * Finds one assets folder and serves text, JSON and prefabs by name from it. LoadJson goes through
 * LoadText, which answers from registered texts first and otherwise asks Resolve for a path under
 * root_. File contents are not cached, so a repeated load reads the disk again. Failures come back
 * as nullopt, with the reason written to error when the caller passed one.
 */
#include "platform/resources/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

Resources::Resources() : Resources(FirstExisting(CandidateRoots())) {}
Resources::Resources(fs::path root) : root_(std::move(root)) {}

Resources Resources::FirstExisting(std::vector<fs::path> candidates) {
    // The error_code overload does not throw, so an unreadable candidate just counts as not being
    // a folder.
    std::error_code ec;
    for (const fs::path& dir : candidates)
        if (fs::is_directory(dir, ec)) return Resources(dir);
    // An empty root marks the failed search, and Resolve tests for it before touching the disk.
    Resources none{fs::path()};
    none.searched_ = std::move(candidates);
    return none;
}

std::vector<fs::path> Resources::CandidateRoots() {
    std::vector<fs::path> roots;
    if (const char* env = std::getenv("LOOPWAY_ASSETS"); env && *env) roots.emplace_back(env);
    std::error_code ec;
    // This path exists on Linux; where it cannot be read, ec is set and the installed folder is
    // left out.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
#ifdef LOOPWAY_INSTALLED_ASSETS
    // Where `cmake --install` puts them, relative to the installed executable.
    if (!ec) roots.push_back((exe.parent_path() / LOOPWAY_INSTALLED_ASSETS).lexically_normal());
#endif
#ifdef LOOPWAY_SOURCE_ASSETS
    // The source tree this build was configured from.
    roots.emplace_back(LOOPWAY_SOURCE_ASSETS);
#endif
    return roots;
}

fs::path Resources::DefaultRoot() {
    return FirstExisting(CandidateRoots()).root();
}

std::string Resources::NotFoundReason() const {
    std::string places;
    for (const fs::path& dir : searched_) places += (places.empty() ? "" : ", ") + dir.string();
    if (places.empty()) places = "nowhere (set LOOPWAY_ASSETS)";
    return "no assets folder found; looked in " + places;
}

std::optional<fs::path> Resources::Resolve(const std::string& name, std::string* error) const {
    const fs::path rel(name);
    bool plain = !name.empty() && rel.is_relative();
    // Compares whole path parts, so "a/../b" is refused while "a..b" passes.
    for (const auto& part : rel)
        if (part == "..") plain = false;
    if (!plain) {
        if (error) *error = "resource name \"" + name + "\" is not a plain name inside assets/";
        return std::nullopt;
    }
    if (root_.empty()) {
        if (error) *error = NotFoundReason();
        return std::nullopt;
    }
    std::error_code ec;
    // Extensions are appended, not replaced, and the first hit wins: "Levels/Level1" tries
    // Level1.json, then Level1.txt, then Level1.
    for (const char* ext : {".json", ".txt", ""}) {
        fs::path candidate = root_ / (name + ext);
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    if (error) *error = "resource \"" + name + "\" not found in " + root_.string();
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(const std::string& name, std::string* error) const {
    // Registered text needs neither a plain name nor an assets folder, because it is found before
    // Resolve runs.
    if (auto it = texts_.find(name); it != texts_.end()) return it->second;
    auto path = Resolve(name, error);
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path->string();
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<Json> Resources::LoadJson(const std::string& name, std::string* error) const {
    auto text = LoadText(name, error);
    if (!text) return std::nullopt;
    // With exceptions turned off, bad input gives a discarded value instead of a throw.
    Json parsed = Json::parse(*text, nullptr, false);
    if (parsed.is_discarded()) {
        if (error) *error = "resource \"" + name + "\" is not valid JSON";
        return std::nullopt;
    }
    return parsed;
}

// A second prefab of the same name overwrites the first in its map node, so pointers from
// FindPrefab stay valid but show the new content.
void Resources::AddPrefab(Prefab prefab) {
    std::string key = prefab.name;
    prefabs_[key] = std::move(prefab);
}

const Prefab* Resources::FindPrefab(const std::string& name) const {
    auto it = prefabs_.find(name);
    return it == prefabs_.end() ? nullptr : &it->second;
}

}  // namespace engine
