#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Renames a damaged database, and its -wal, -shm and -journal files when present, to
// "<file>.corrupt-YYYYMMDD-HHMMSS" (plus "-2", "-3"... if that name is taken), keeping the
// three names paired so the moved copy can still be opened as it was. Nothing is deleted.
// Returns the new name of the main file, or nothing with the reason.
std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file,
                                               std::string* reason);

}  // namespace engine
