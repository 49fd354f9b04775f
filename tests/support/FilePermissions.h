#pragma once

// Read-only folders and files for tests that may run as root. File permissions do not bind a
// process that holds CAP_DAC_OVERRIDE (root in most containers and CI machines), so
// BindingPermissions takes it and CAP_DAC_READ_SEARCH out of this thread's effective set for
// its lifetime, which needs no privilege; threads started meanwhile (a store's own) inherit
// that. Whether chmod now stops a write is checked, not assumed: see PermissionsBind().
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace engine::testing_support {

class BindingPermissions {
public:
    BindingPermissions() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~BindingPermissions() {
        if (dropped_) syscall(SYS_capset, &header_, saved_);
    }
    BindingPermissions(const BindingPermissions&) = delete;
    BindingPermissions& operator=(const BindingPermissions&) = delete;

    // True when a folder without write permission refuses a new file here and now.
    static bool PermissionsBind(const std::filesystem::path& scratch) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path folder = scratch / "permission-check";
        fs::create_directory(folder, ec);
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec, ec);
        const bool refused = !std::ofstream(folder / "file").is_open();
        fs::permissions(folder, fs::perms::owner_all, ec);
        fs::remove_all(folder, ec);
        return refused;
    }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// Takes write permission from a file or folder for the life of the object.
class ReadOnly {
public:
    explicit ReadOnly(std::filesystem::path path) : path_(std::move(path)) {
        std::error_code ec;
        before_ = std::filesystem::status(path_, ec).permissions();
        std::filesystem::permissions(path_,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove, ec);
    }
    ~ReadOnly() { Restore(); }
    void Restore() {
        std::error_code ec;
        std::filesystem::permissions(path_, before_, ec);
    }
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;

private:
    std::filesystem::path path_;
    std::filesystem::perms before_{};
};

}  // namespace engine::testing_support
