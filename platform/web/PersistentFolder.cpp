#include "platform/web/PersistentFolder.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace {

engine::web::PersistentFolder* mounted = nullptr;
// Waits beyond this are worth a line in the log: a tab killed then loses that much.
constexpr double kSlowWaitMs = 100;

// clang-format off
// The answers come later, from the browser's event loop: each passes its text on a stack
// frame of its own.
EM_JS(void, loopway_idbfs_mount, (const char* path), {
    var folder = UTF8ToString(path);
    var answer = function(ok, text) {
        var top = stackSave();
        _loopway_persist_loaded(ok, allocateUTF8OnStack(text));
        stackRestore(top);
    };
    try {
        FS.mkdirTree(folder);
        FS.mount(IDBFS, {}, folder);
    } catch (e) {
        setTimeout(function() { answer(0, "cannot mount " + folder + ": " + e); }, 0);
        return;
    }
    FS.syncfs(true, function(error) {
        answer(error ? 0 : 1, error ? "cannot read " + folder + " back from IndexedDB: " + error : "");
    });
});

EM_JS(void, loopway_idbfs_flush, (), {
    FS.syncfs(false, function(error) {
        var top = stackSave();
        var text = error ? "cannot copy the data folder to IndexedDB: " + error : "";
        _loopway_persist_flushed(error ? 0 : 1, allocateUTF8OnStack(text));
        stackRestore(top);
    });
});

EM_JS(double, loopway_file_time, (const char* file), {
    try {
        return FS.stat(UTF8ToString(file)).mtime.getTime();
    } catch (e) {
        return -1;
    }
});

EM_JS(void, loopway_set_file_time, (const char* file, double ms), {
    try {
        FS.utime(UTF8ToString(file), ms, ms);
    } catch (e) {
    }
});
// clang-format on

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void loopway_persist_loaded(int ok, const char* problem) {
    if (mounted) mounted->OnLoaded(ok != 0, problem ? problem : "");
}

EMSCRIPTEN_KEEPALIVE void loopway_persist_flushed(int ok, const char* problem) {
    if (mounted) mounted->OnFlushed(ok != 0, problem ? problem : "");
}

}  // extern "C"

namespace engine::web {

double NowMs() {
    return emscripten_get_now();
}

void PersistentFolder::Mount(Loaded loaded) {
    mounted = this;
    onLoaded_ = std::move(loaded);
    loopway_idbfs_mount(path_.c_str());
}

void PersistentFolder::OnLoaded(bool ok, const std::string& problem) {
    loaded_ = true;
    if (onLoaded_) onLoaded_(ok, problem);
}

void PersistentFolder::Committed(const std::string& file) {
    const double written = loopway_file_time(file.c_str());
    if (written >= 0) {
        lastTimestamp_ = std::max(std::floor(written), lastTimestamp_ + 1);
        loopway_set_file_time(file.c_str(), lastTimestamp_);
    }
    pacer_.Committed(NowMs());
}

void PersistentFolder::Pump() {
    if (!loaded_) return;
    const double now = NowMs();
    if (!pacer_.ShouldStart(now)) return;
    pacer_.Started(now);
    loopway_idbfs_flush();
}

void PersistentFolder::OnFlushed(bool ok, const std::string& problem) {
    const double worstBefore = pacer_.stats().worstWaitMs;
    pacer_.Finished(NowMs(), ok);
    const FlushPacer::Stats& stats = pacer_.stats();
    if (ok && stats.worstWaitMs > worstBefore && stats.worstWaitMs > kSlowWaitMs) {
        Log::Warning("a committed write waited " + std::to_string(std::lround(stats.worstWaitMs)) +
                     " ms for the browser's storage, the longest yet");
    }
    if (ok) {
        if (!lastProblem_.empty()) Log::Info("progress is saved to the browser's storage again");
        lastProblem_.clear();
        return;
    }
    // Once per kind of failure, so a storage that keeps failing is not a flood.
    if (problem != lastProblem_) Log::Error("Progress is not being saved: " + problem);
    lastProblem_ = problem;
}

}  // namespace engine::web
