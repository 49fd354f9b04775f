/*
 * Picks the per-user data folder from the environment and creates it, reporting a failure through
 * an empty path and an optional reason.
 */
#include "platform/store/DataDir.h"

#include <cstdlib>

namespace engine {

std::filesystem::path DefaultDataDir(const std::string& org, const std::string& app,
                                     std::string* error) {
    namespace fs = std::filesystem;
    fs::path base;
    // Set but empty counts as unset, so HOME is tried next.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        if (error) *error = "neither XDG_DATA_HOME nor HOME is set";
        return {};
    }
    fs::path dir = base / org / app;
    std::error_code ec;
    // With an error_code, file system failures land in ec instead of throwing.
    fs::create_directories(dir, ec);
    if (ec) {
        if (error) *error = "cannot create " + dir.string() + ": " + ec.message();
        return {};
    }
    return dir;
}

}  // namespace engine
