// A purchase writes several keys that only make sense together (the station count, the balance,
// the camera rig's height). A child process writes such a batch one key at a time and stops
// after each step until it is told to go on; it is killed with SIGKILL after every step in
// turn. The batch must then be in the store either whole or not at all.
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

constexpr int kKeysPerBatch = 4;

std::string BatchKey(int k) {
    return "purchase" + std::to_string(k);
}

// Step k < kKeysPerBatch: key k written inside the open batch; step kKeysPerBatch: the batch
// has ended.
[[noreturn]] void WriteBatchStepByStep(const std::filesystem::path& file, int reportFd, int goFd) {
    std::unique_ptr<SqliteStore> store = SqliteStore::Open(file);
    if (!store) _exit(3);
    store->SetInt("before", 1);  // committed on its own before the batch
    auto step = [&](int n) {
        if (write(reportFd, &n, sizeof n) != sizeof n) _exit(4);
        char go = 0;
        if (read(goFd, &go, 1) != 1) _exit(5);
    };
    {
        StoreBatch batch(*store);
        for (int k = 0; k < kKeysPerBatch; ++k) {
            store->SetInt(BatchKey(k), 100 + k);
            step(k);
        }
    }
    step(kKeysPerBatch);
    for (;;) pause();
}

// The child, stepped through by the test; killed and reaped however the test ends.
class SteppedWriter {
public:
    explicit SteppedWriter(const std::filesystem::path& file) {
        int report[2], go[2];
        if (pipe(report) != 0) return;
        if (pipe(go) != 0) {
            close(report[0]);
            close(report[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(report[0]);
            close(go[1]);
            WriteBatchStepByStep(file, report[1], go[0]);
        }
        close(report[1]);
        close(go[0]);
        reportFd_ = report[0];
        goFd_ = go[1];
    }
    ~SteppedWriter() {
        Kill();
        if (reportFd_ >= 0) close(reportFd_);
        if (goFd_ >= 0) close(goFd_);
    }
    SteppedWriter(const SteppedWriter&) = delete;
    SteppedWriter& operator=(const SteppedWriter&) = delete;

    bool started() const { return pid_ > 0 && reportFd_ >= 0 && goFd_ >= 0; }

    // The step the child has stopped after, or -1 when it is gone.
    int NextStep() {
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
    bool GoOn() {
        const char go = 1;
        return write(goFd_, &go, 1) == 1;
    }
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
    int goFd_ = -1;
    int status_ = 0;
};

TEST(SqliteStoreBatchKillTest, AKillAtAnyStepLeavesTheWholeBatchOrNoneOfIt) {
    for (int killAfter = 0; killAfter <= kKeysPerBatch; ++killAfter) {
        SCOPED_TRACE("killed after step " + std::to_string(killAfter));
        TempDir dir;
        const std::filesystem::path file = dir / "progress.db";
        {
            SteppedWriter writer(file);
            ASSERT_TRUE(writer.started());
            for (int step = 0;; ++step) {
                ASSERT_EQ(writer.NextStep(), step) << "the writer stopped by itself";
                if (step == killAfter) break;
                ASSERT_TRUE(writer.GoOn());
            }
            const int status = writer.Kill();
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        }

        std::string message;
        std::unique_ptr<SqliteStore> store = SqliteStore::Open(file, &message);
        ASSERT_TRUE(store) << message;
        EXPECT_EQ(message, "");
        EXPECT_EQ(store->GetInt("before"), 1);
        const bool ended = killAfter == kKeysPerBatch;
        for (int k = 0; k < kKeysPerBatch; ++k) {
            EXPECT_EQ(store->HasKey(BatchKey(k)), ended) << BatchKey(k);
            if (ended) {
                EXPECT_EQ(store->GetInt(BatchKey(k)), 100 + k);
            }
        }
    }
}

TEST(SqliteStoreBatchKillTest, EndingABatchThatWasNeverBegunIsReportedAndChangesNothing) {
    TempDir dir;
    std::unique_ptr<SqliteStore> store = SqliteStore::Open(dir / "progress.db");
    ASSERT_TRUE(store);
    std::vector<std::string> errors;
    store->onError = [&errors](const std::string& e) { errors.push_back(e); };
    store->EndBatch();
    store->SetInt("after", 2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("ended without being begun"), std::string::npos) << errors[0];
    EXPECT_EQ(store->GetInt("after"), 2);
}

}  // namespace
}  // namespace engine
