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
// The folder is read back with emscripten's IDBFS. Copies out are our own, in IDBFS's
// record format (one record a path: its time, mode and bytes): every file whose time
// changed since the last copy is read in one pass between frames and written in one
// transaction, so a copy is a consistent snapshot and lands whole or not at all. IDBFS's
// own sync would first list the whole database in a transaction of its own, several times
// the cost. The answers come later, from the browser's event loop: each passes its text
// on a stack frame of its own.
EM_JS(void, loopway_idbfs_mount, (const char* path), {
    var folder = UTF8ToString(path);
    var answer = function(ok, text) {
        var top = stackSave();
        _loopway_persist_loaded(ok, allocateUTF8OnStack(text));
        stackRestore(top);
    };
    Module["loopwayFolder"] = {path: folder, copied: {}};
    try {
        FS.mkdirTree(folder);
        FS.mount(IDBFS, {}, folder);
    } catch (e) {
        setTimeout(function() { answer(0, "cannot mount " + folder + ": " + e); }, 0);
        return;
    }
    FS.syncfs(true, function(error) {
        if (error) {
            answer(0, "cannot read " + folder + " back from IndexedDB: " + error);
            return;
        }
        // What is here now is what IndexedDB holds.
        var copied = Module["loopwayFolder"].copied;
        var walk = function(dir) {
            FS.readdir(dir).forEach(function(name) {
                if (name === "." || name === "..") return;
                var item = dir + "/" + name;
                var stat = FS.stat(item);
                copied[item] = stat.mtime.getTime();
                if (FS.isDir(stat.mode)) walk(item);
            });
        };
        walk(folder);
        answer(1, "");
    });
});

EM_JS(void, loopway_idbfs_flush, (), {
    var answer = function(ok, text) {
        var top = stackSave();
        _loopway_persist_flushed(ok, allocateUTF8OnStack(text));
        stackRestore(top);
    };
    var state = Module["loopwayFolder"];
    var changed = {};
    var present = {};
    var any = false;
    try {
        var walk = function(dir) {
            FS.readdir(dir).forEach(function(name) {
                if (name === "." || name === "..") return;
                var item = dir + "/" + name;
                var stat = FS.stat(item);
                present[item] = true;
                var time = stat.mtime.getTime();
                if (state.copied[item] !== time) {
                    var record = {timestamp: stat.mtime, mode: stat.mode};
                    if (FS.isFile(stat.mode)) record.contents = FS.readFile(item);
                    changed[item] = record;
                    any = true;
                }
                if (FS.isDir(stat.mode)) walk(item);
            });
        };
        walk(state.path);
    } catch (e) {
        setTimeout(function() { answer(0, "cannot read the data folder: " + e); }, 0);
        return;
    }
    var gone = Object.keys(state.copied).filter(function(item) { return !present[item]; });
    if (!any && gone.length === 0) {
        setTimeout(function() { answer(1, ""); }, 0);
        return;
    }
    IDBFS.getDB(state.path, function(error, db) {
        if (error) {
            answer(0, "cannot open IndexedDB: " + error);
            return;
        }
        var transaction;
        try {
            transaction = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
            var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
            Object.keys(changed).forEach(function(item) { store.put(changed[item], item); });
            gone.forEach(function(item) { store.delete(item); });
        } catch (e) {
            answer(0, "cannot copy the data folder to IndexedDB: " + e);
            return;
        }
        transaction.oncomplete = function() {
            Object.keys(changed).forEach(function(item) {
                state.copied[item] = changed[item].timestamp.getTime();
            });
            gone.forEach(function(item) { delete state.copied[item]; });
            answer(1, "");
        };
        var failed = function() {
            answer(0, "cannot copy the data folder to IndexedDB: " + transaction.error);
        };
        transaction.onabort = failed;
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
