#include "platform/resources/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {

namespace fs = std::filesystem;

Resources::Resources() : root_(DefaultRoot()) {}
Resources::Resources(fs::path root) : root_(std::move(root)) {}

fs::path Resources::DefaultRoot() {
    if (const char* env = std::getenv("LOOPWAY_ASSETS"); env && *env) return env;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            if (fs::is_directory(dir / "assets", ec)) return dir / "assets";
        }
    }
    return fs::current_path(ec) / "assets";
}

std::optional<fs::path> Resources::Resolve(const std::string& name, std::string* error) const {
    const fs::path rel(name);
    bool plain = !name.empty() && rel.is_relative();
    for (const auto& part : rel)
        if (part == "..") plain = false;
    if (!plain) {
        if (error) *error = "resource name \"" + name + "\" is not a plain name inside assets/";
        return std::nullopt;
    }
    std::error_code ec;
    for (const char* ext : {".json", ".txt", ""}) {
        fs::path candidate = root_ / (name + ext);
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    if (error) *error = "resource \"" + name + "\" not found in " + root_.string();
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(const std::string& name, std::string* error) const {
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
    Json parsed = Json::parse(*text, nullptr, false);
    if (parsed.is_discarded()) {
        if (error) *error = "resource \"" + name + "\" is not valid JSON";
        return std::nullopt;
    }
    return parsed;
}

void Resources::AddPrefab(Prefab prefab) {
    std::string key = prefab.name;
    prefabs_[key] = std::move(prefab);
}

const Prefab* Resources::FindPrefab(const std::string& name) const {
    auto it = prefabs_.find(name);
    return it == prefabs_.end() ? nullptr : &it->second;
}

}  // namespace engine
