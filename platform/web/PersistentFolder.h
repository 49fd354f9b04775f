#pragma once
#include <functional>
#include <string>

#include "platform/store/FlushPacer.h"

namespace engine::web {

// A folder of the page's in-memory file system kept in the browser's IndexedDB, so that
// what the game writes there outlives a reload, a closed tab and a browser restart.
// The folder is read back before the game opens anything in it; afterwards each
// committed write is copied out by the frame loop (Pump), paced by a FlushPacer.
class PersistentFolder {
public:
    using Loaded = std::function<void(bool ok, const std::string& problem)>;

    explicit PersistentFolder(std::string path) : path_(std::move(path)) {}

    // Mounts the folder and starts reading it back; `loaded` runs once that is done.
    // A folder that cannot be read back still works, for this page's life only.
    void Mount(Loaded loaded);
    bool loaded() const { return loaded_; }
    const std::string& path() const { return path_; }

    // A write to `file` (in the folder) was committed. Its modification time is moved on
    // past any earlier one: the copy out compares times in whole milliseconds, and two
    // writes in one millisecond must not look like one.
    void Committed(const std::string& file);
    // The page is being hidden: copy out now rather than after the gap.
    void Urgent() { pacer_.Urgent(); }
    // Starts a copy out when one is due; call once a frame.
    void Pump();

    // The page has finished starting the game: waits from now on are those of play.
    void EndStartUp() { pacer_.EndStartUp(); }
    const FlushPacer& pacer() const { return pacer_; }
    // The last copy-out failure, or empty.
    const std::string& lastProblem() const { return lastProblem_; }

    // Called from the page's script.
    void OnLoaded(bool ok, const std::string& problem);
    void OnFlushed(bool ok, const std::string& problem);

private:
    std::string path_;
    Loaded onLoaded_;
    bool loaded_ = false;
    double lastTimestamp_ = 0;
    FlushPacer pacer_;
    std::string lastProblem_;
};

// Milliseconds on the page's steady clock.
double NowMs();

}  // namespace engine::web
