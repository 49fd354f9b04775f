#pragma once
#include <filesystem>
#include <string>

namespace engine {

// The per-user folder where a game keeps its data, made if missing:
// $XDG_DATA_HOME/<org>/<app>/ or ~/.local/share/<org>/<app>/ on Linux (the
// same place SDL's pref path points to). Empty with a reason on failure.
std::filesystem::path DefaultDataDir(const std::string& org, const std::string& app,
                                     std::string* error = nullptr);

}  // namespace engine
