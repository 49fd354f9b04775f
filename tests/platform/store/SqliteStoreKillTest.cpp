// A player can kill the game at any moment. A child process writes a burst of numbered keys
// and reports each write through a pipe once its setter has returned; it is killed with
// SIGKILL in the middle of the burst. Every reported write must be in the store afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/SqliteStore.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

using testing_support::TempDir;

std::string BurstKey(int n) {
    return "burst" + std::to_string(n);
}

// Numbered writes cycle through the three kinds, so each kind is cut off mid-write sometimes.
void WriteNumbered(KeyValueStore& store, int n) {
    switch (n % 3) {
        case 0:
            store.SetInt(BurstKey(n), n);
            break;
        case 1:
            store.SetFloat(BurstKey(n), static_cast<float>(n) + 0.5f);
            break;
        default:
            store.SetString(BurstKey(n), "value " + std::to_string(n));
            break;
    }
}

bool HoldsNumbered(KeyValueStore& store, int n) {
    switch (n % 3) {
        case 0:
            return store.GetInt(BurstKey(n), -1) == n;
        case 1:
            return store.GetFloat(BurstKey(n), -1.f) == static_cast<float>(n) + 0.5f;
        default:
            return store.GetString(BurstKey(n)) == "value " + std::to_string(n);
    }
}

SqliteStoreOptions Journal(bool wal) {
    SqliteStoreOptions options;
    options.wal = wal;
    return options;
}

[[noreturn]] void WriteUntilKilled(const std::filesystem::path& file, int first, int reportFd,
                                   bool wal) {
    std::unique_ptr<SqliteStore> store = SqliteStore::Open(file, nullptr, Journal(wal));
    if (!store) _exit(3);
    for (int n = first;; ++n) {
        WriteNumbered(*store, n);
        if (write(reportFd, &n, sizeof n) != sizeof n) _exit(4);
    }
}

// The writer's process; killed and reaped however the test ends.
class Writer {
public:
    Writer(const std::filesystem::path& file, int first, bool wal) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            WriteUntilKilled(file, first, fds[1], wal);
        }
        close(fds[1]);
        reportFd_ = fds[0];
    }
    ~Writer() {
        Kill();
        if (reportFd_ >= 0) close(reportFd_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool started() const { return pid_ > 0 && reportFd_ >= 0; }

    // The next number the child reported, or -1 once the pipe is closed.
    int NextReport() {
        int n = 0;
        size_t got = 0;
        while (got < sizeof n) {
            const ssize_t r = read(reportFd_, reinterpret_cast<char*>(&n) + got, sizeof n - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return -1;
            got += static_cast<size_t>(r);
        }
        return n;
    }

    // Kills the child and returns how it ended.
    int Kill() {
        if (pid_ <= 0) return status_;
        kill(pid_, SIGKILL);
        while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status_;
    }

private:
    pid_t pid_ = -1;
    int reportFd_ = -1;
    int status_ = 0;
};

// Kills the writer after each count of reported writes in turn, reopening the store between.
void KillAfterEach(const std::vector<int>& killAfter, bool wal) {
    TempDir dir;
    const std::filesystem::path file = dir / "progress.db";
    int first = 0;
    for (int round = 0; round < static_cast<int>(killAfter.size()); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int lastReported = first - 1;
        {
            Writer writer(file, first, wal);
            ASSERT_TRUE(writer.started());
            for (int seen = 0; seen < killAfter[round]; ++seen) {
                const int n = writer.NextReport();
                ASSERT_EQ(n, lastReported + 1) << "the writer stopped by itself";
                lastReported = n;
            }
            const int status = writer.Kill();
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            // Reports still in the pipe were written before the kill.
            for (int n; (n = writer.NextReport()) >= 0;) lastReported = n;
        }

        std::string message;
        std::unique_ptr<SqliteStore> store = SqliteStore::Open(file, &message, Journal(wal));
        ASSERT_TRUE(store) << message;
        EXPECT_EQ(message, "");
        std::vector<std::string> errors;
        store->onError = [&errors](const std::string& e) { errors.push_back(e); };
        int missing = 0;
        for (int n = 0; n <= lastReported; ++n) missing += HoldsNumbered(*store, n) ? 0 : 1;
        EXPECT_EQ(missing, 0) << "of " << lastReported + 1 << " reported writes";
        EXPECT_TRUE(errors.empty()) << errors.front();
        first = lastReported + 1;
    }
}

TEST(SqliteStoreKillTest, EveryReportedWriteSurvivesSigkillMidBurst) {
    // Kill points on both sides of the store's checkpoints, so some kills land during one.
    KillAfterEach(
        {1, 97, SqliteStore::kCommitsPerCheckpoint, SqliteStore::kCommitsPerCheckpoint + 3,
         5 * SqliteStore::kCommitsPerCheckpoint + 50},
        /*wal=*/true);
}

TEST(SqliteStoreKillTest, WithoutAWalEveryReportedWriteSurvivesSigkillMidBurst) {
    KillAfterEach({1, 97, 300}, /*wal=*/false);
}

}  // namespace
}  // namespace engine
