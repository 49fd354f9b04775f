/*
 * Picks a timestamped name that is free for the main file and its companions alike, then renames
 * the main file first and each existing companion after it, with the same suffix.
 */
#include "platform/store/MoveAside.h"

#include <ctime>
#include <system_error>

namespace engine {

namespace {

namespace fs = std::filesystem;

const char* const kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

std::string LocalTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
    fs::path named = file;
    named += suffix;
    return named;
}

// Does not follow links, so a dangling link counts as existing. So does a path whose status cannot
// be read, which keeps NameIsFree from offering a doubtful name.
bool Exists(const fs::path& file) {
    std::error_code ec;
    return fs::symlink_status(file, ec).type() != fs::file_type::not_found;
}

// On POSIX a rename silently replaces an existing file, so a leftover companion alone is enough to
// rule a name out.
bool NameIsFree(const fs::path& target) {
    if (Exists(target)) return false;
    for (const char* suffix : kCompanionSuffixes) {
        if (Exists(WithSuffix(target, suffix))) return false;
    }
    return true;
}

std::optional<fs::path> FreeName(const fs::path& file) {
    const std::string base = ".corrupt-" + LocalTimestamp();
    for (int n = 1; n < 1000; ++n) {
        // The first try has no number, the second ends in "-2", and the last in "-999".
        const fs::path candidate = WithSuffix(file, n == 1 ? base : base + "-" + std::to_string(n));
        if (NameIsFree(candidate)) return candidate;
    }
    return std::nullopt;
}

bool Rename(const fs::path& from, const fs::path& to, std::string* reason) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    if (reason)
        *reason = "cannot rename " + from.string() + " to " + to.string() + ": " + ec.message();
    return false;
}

}  // namespace

std::optional<fs::path> MoveAside(const fs::path& file, std::string* reason) {
    const std::optional<fs::path> target = FreeName(file);
    if (!target) {
        if (reason) *reason = "no free name to move " + file.string() + " aside";
        return std::nullopt;
    }
    if (!Rename(file, *target, reason)) return std::nullopt;
    for (const char* suffix : kCompanionSuffixes) {
        const fs::path companion = WithSuffix(file, suffix);
        // A companion that is not there is normal, not a failure.
        if (!Exists(companion)) continue;
        if (!Rename(companion, WithSuffix(*target, suffix), reason)) return std::nullopt;
    }
    return target;
}

}  // namespace engine
