/*
 * Puts a thin layer between SQLite and its default VFS that can refuse writes on command. Open
 * places a File header in front of the wrapped VFS's own file object, and each I/O method finds
 * the real file through that header and forwards the call. Write and Truncate first ask Refuses(),
 * which reads `full` and counts the refusals. An instance has to be created before the database is
 * opened and must outlive its connections, since open files point back to it.
 */
#pragma once

// A disk that can fill up on demand. SQLite reaches the disk through a VFS; this one wraps the
// default and, while `full` is set, fails every write and truncation of every database, WAL
// and journal file with SQLITE_FULL, which is what the default VFS reports when the disk has
// no room left (ENOSPC). It is the default VFS for as long as it lives, so a store opened
// meanwhile uses it without knowing. Reads are untouched.
#include <sqlite3.h>

#include <atomic>
#include <cstddef>

namespace engine::testing_support {

class FullDisk {
public:
    FullDisk() {
        // Looked up before the registration below, after which the default would be this object
        // itself.
        base_ = sqlite3_vfs_find(nullptr);
        // The copy keeps the entries not replaced here, such as xDelete and xAccess, as the
        // default VFS has them.
        vfs_ = *base_;
        vfs_.zName = "loopway-full-disk";
        // SQLite allocates this many bytes per file, so it has to cover the header, its padding
        // and the wrapped file object. With an offset of 32 and a base size of 120 that is 152.
        vfs_.szOsFile = static_cast<int>(RealOffset() + static_cast<size_t>(base_->szOsFile));
        vfs_.pAppData = this;
        vfs_.xOpen = &FullDisk::Open;
        vfs_.pNext = nullptr;
        // The 1 makes it the default. SQLite keeps the pointer, not a copy, which is why the
        // object can be neither copied nor assigned.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FullDisk() {
        sqlite3_vfs_unregister(&vfs_);
        // Registering the old VFS again with 1 makes it the default once more; unregistering alone
        // would not settle which one follows.
        sqlite3_vfs_register(base_, 1);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Atomic because a test may switch it while a store writes on another thread.
    std::atomic<bool> full{false};
    // Counts refused truncations as well as refused writes.
    std::atomic<int> refusedWrites{0};

private:
    struct File {
        sqlite3_file base;  // first, so SQLite's pointer is ours
        sqlite3_file* real;
        FullDisk* disk;
    };

    // Rounds the header size up to the strictest alignment, so that the real file object behind it
    // is aligned. With 8-byte pointers the header takes 24 bytes, and at an alignment of 16 this
    // gives (24 + 15) / 16 * 16 = 32.
    static size_t RealOffset() {
        const size_t align = alignof(std::max_align_t);
        return (sizeof(File) + align - 1) / align * align;
    }
    static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }
    static FullDisk* Disk(sqlite3_file* file) { return reinterpret_cast<File*>(file)->disk; }
    bool Refuses() {
        if (!full.load()) return false;
        ++refusedWrites;
        return true;
    }

    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* disk = static_cast<FullDisk*>(vfs->pAppData);
        auto* ours = reinterpret_cast<File*>(file);
        ours->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + RealOffset());
        ours->disk = disk;
        // SQLite calls xClose after a failed open if pMethods is set, so it stays null until the
        // real file has methods of its own.
        ours->base.pMethods = nullptr;
        // The wrapped xOpen gets its own VFS, not ours, because it may rely on its own pAppData.
        const int rc = disk->base_->xOpen(disk->base_, name, ours->real, flags, outFlags);
        if (ours->real->pMethods) ours->base.pMethods = &kMethods;
        return rc;
    }

    static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
    static int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
        return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
    }
    // A refused write passes nothing on, so the file keeps its old content and no part of the page
    // is written.
    static int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
        if (Disk(f)->Refuses()) return SQLITE_FULL;
        return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        if (Disk(f)->Refuses()) return SQLITE_FULL;
        return Real(f)->pMethods->xTruncate(Real(f), size);
    }
    static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
    }
    static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) {
        return Real(f)->pMethods->xUnlock(Real(f), level);
    }
    static int CheckReservedLock(sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    }
    static int FileControl(sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int DeviceCharacteristics(sqlite3_file* f) {
        return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    }
    // The shared-memory calls serve the WAL index and are forwarded even while `full` is set; only
    // Write and Truncate refuse.
    static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
    static int ShmUnmap(sqlite3_file* f, int deleteFlag) {
        return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
    }
    static int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
        return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
    }
    static int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
        return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
    }

    // Order follows sqlite3_io_methods. The leading 3 is iVersion, which tells SQLite that the
    // shared-memory methods and the Fetch pair are present.
    static constexpr sqlite3_io_methods kMethods = {
        3,
        &Close,
        &Read,
        &Write,
        &Truncate,
        &Sync,
        &FileSize,
        &Lock,
        &Unlock,
        &CheckReservedLock,
        &FileControl,
        &SectorSize,
        &DeviceCharacteristics,
        &ShmMap,
        &ShmLock,
        &ShmBarrier,
        &ShmUnmap,
        &Fetch,
        &Unfetch,
    };

    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
};

}  // namespace engine::testing_support
