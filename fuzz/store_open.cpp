// The store opening any file as its progress.db. Whatever the bytes, opening never crashes or
// hangs, and the store keeps its promise: a write made while it says it is saving reads back
// at once and after a reopen. A file moved aside must be kept byte for byte.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/store/SqliteStore.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "store contract broken: %s\n", what.c_str());
    std::abort();
}

// In memory where there is /dev/shm: every open and close syncs the file, and a disk's syncs
// would be most of the time spent. Removed at exit; its name is plain bytes, so that nothing
// it needs is destroyed before the removal runs.
char gFolder[4096];

const fs::path& Folder() {
    static const fs::path folder = [] {
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        const std::string pattern = (base / "loopway-fuzz-store-XXXXXX").string();
        if (pattern.size() >= sizeof gFolder) std::abort();
        std::strcpy(gFolder, pattern.c_str());
        if (!mkdtemp(gFolder)) std::abort();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(gFolder, ignored);
        });
        return fs::path(gFolder);
    }();
    return folder;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Quiet(engine::SqliteStore& store) {
    store.onError = [](const std::string&) {};
    store.onNotice = [](const std::string&) {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& folder = Folder();
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) fs::remove_all(item.path(), ec);
    const fs::path file = folder / "progress.db";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << bytes;

    std::string message;
    std::unique_ptr<engine::SqliteStore> store = engine::SqliteStore::Open(file, &message);
    if (!store) Broken("no store in a folder that can be written: " + message);
    Quiet(*store);
    for (const auto& item : fs::directory_iterator(folder)) {
        const std::string name = item.path().filename().string();
        if (name.starts_with("progress.db.corrupt-") && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos && ReadBytes(item.path()) != bytes)
            Broken("the file moved aside is not the file that was there");
    }
    (void)store->AllEntries();  // every value decoded, bad ones reported

    store->SetInt("car1x", 3);
    store->SetFloat("Money", 1234.5f);
    store->SetString("isRewardActive", "true");
    const bool saving = store->SaveProblem().empty();
    if (store->GetInt("car1x", -1) != 3 || store->GetFloat("Money", -1) != 1234.5f ||
        store->GetString("isRewardActive") != "true")
        Broken("a write does not read back at once");
    store.reset();
    if (!saving) return 0;

    store = engine::SqliteStore::Open(file, &message);
    if (!store) Broken("the store does not open again: " + message);
    Quiet(*store);
    if (store->GetInt("car1x", -1) != 3 || store->GetFloat("Money", -1) != 1234.5f ||
        store->GetString("isRewardActive") != "true")
        Broken("a write that was saved is gone after a reopen (" + message + ")");
    return 0;
}
