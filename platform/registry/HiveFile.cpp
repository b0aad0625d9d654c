/*
 * Finds the registry folder and reads and rewrites the hive files in it, turning errno failures
 * into LSTATUS codes. Each failure also leaves a text for lastErrorDetail in a per-thread string,
 * which loadHive and updateHive clear when they start. loadHive reads a hive with no lock.
 * updateHive creates the folder, then holds a lock file next to the hive for the whole read,
 * change and write. It then parses the current file, runs the caller's change and, only when that
 * succeeds and reports a change, serializes the tree and replaces the file through
 * ReplaceFileAtomically with owner-only permissions.
 */
#include "platform/registry/HiveFile.h"

#include "platform/paths/FileDescriptor.h"
#include "platform/paths/FileLock.h"
#include "platform/paths/ReplaceFile.h"
#include "platform/registry/HiveFormat.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace corvane::registry {
namespace {

using platform::FileDescriptor;

// thread_local, so a failure on one thread never shows in another thread's lastErrorDetail.
thread_local std::string tLastError;

LSTATUS fail(LSTATUS status, const std::string& detail) {
    tLastError = detail;
    return status;
}

// Permission and read-only errors become ERROR_ACCESS_DENIED and ENOMEM becomes ERROR_OUTOFMEMORY.
// Any other errno gets the caller's fallback, so ENOSPC while writing gives ERROR_CANTWRITE.
LSTATUS statusFromErrno(int err, LSTATUS otherwise) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
        return ERROR_OUTOFMEMORY;
    default:
        return otherwise;
    }
}

std::string errnoText(const std::string& what, int err) {
    return what + ": " + std::strerror(err);
}

// Creates the folder and its parents (owner-only for the ones created here).
bool makeFolders(const std::string& folder) {
    std::string partial;
    size_t pos = 0;
    // Tries every prefix that ends before a '/', and then the whole path. For "/a/b" the prefixes
    // are "" (skipped), "/a" and "/a/b". EEXIST is accepted, so folders that already exist keep
    // their permissions.
    while (pos <= folder.size()) {
        size_t next = folder.find('/', pos);
        if (next == std::string::npos) next = folder.size();
        partial = folder.substr(0, next);
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        pos = next + 1;
    }
    struct stat st {};
    // Needed because EEXIST is also returned when a prefix is an existing file, not a folder.
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

LSTATUS readHiveFile(const std::string& path, KeyNode& root) {
    root = KeyNode{};
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // A missing hive is an empty tree, not an error.
        if (errno == ENOENT) return ERROR_SUCCESS;
        const int err = errno;
        return fail(statusFromErrno(err, ERROR_CANTREAD), errnoText(path, err));
    }
    std::string text;
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            return fail(statusFromErrno(err, ERROR_CANTREAD), errnoText(path, err));
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    std::string why;
    // A file that does not parse gives ERROR_BADDB. updateHive returns this before calling
    // `change`, so a damaged file is never replaced.
    if (!parseHive(text, root, why)) return fail(ERROR_BADDB, path + ": " + why);
    return ERROR_SUCCESS;
}

// Replaces the hive file with the text, never leaving it half written; hives are owner-only.
LSTATUS replaceHiveFile(const std::string& path, const std::string& text) {
    platform::ReplaceFileOptions ownerOnly;
    ownerOnly.mode = 0600;
    std::string why;
    if (platform::ReplaceFileAtomically(path, text, why, ownerOnly)) return ERROR_SUCCESS;
    // errno is as ReplaceFileAtomically left it, so the status reflects the call that failed.
    return fail(statusFromErrno(errno, ERROR_CANTWRITE), why);
}

const char* hiveFileName(Hive hive) {
    return hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE.hive" : "HKEY_CURRENT_USER.hive";
}

} // namespace

std::string registryFolder() {
    if (const char* dir = std::getenv(kRegistryFolderVariable); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/corvane/registry";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/corvane/registry";
    return {};
}

std::string hiveFilePath(Hive hive) {
    const auto folder = registryFolder();
    return folder.empty() ? std::string() : folder + "/" + hiveFileName(hive);
}

LSTATUS loadHive(Hive hive, KeyNode& root) {
    tLastError.clear();
    const auto path = hiveFilePath(hive);
    if (path.empty()) {
        root = KeyNode{};
        return fail(ERROR_CANTREAD, "no registry folder: neither " +
                                        std::string(kRegistryFolderVariable) +
                                        ", XDG_CONFIG_HOME nor HOME is set");
    }
    return readHiveFile(path, root);
}

LSTATUS updateHive(Hive hive, const std::function<LSTATUS(KeyNode& root, bool& changed)>& change) {
    tLastError.clear();
    const auto folder = registryFolder();
    if (folder.empty())
        return fail(ERROR_CANTWRITE, "no registry folder: neither " +
                                         std::string(kRegistryFolderVariable) +
                                         ", XDG_CONFIG_HOME nor HOME is set");
    if (!makeFolders(folder)) {
        const int err = errno;
        return fail(statusFromErrno(err, ERROR_CANTWRITE), errnoText(folder, err));
    }
    const auto path = folder + "/" + hiveFileName(hive);
    // The lock lives in a file of its own: the hive file is replaced on every change, so a lock
    // on it would be a lock on a file nobody opens any more.
    std::string lockError;
    const auto lock = platform::FileLock::Acquire(path + ".lock", std::nullopt, lockError);
    if (!lock) return fail(statusFromErrno(errno, ERROR_CANTWRITE), lockError);
    KeyNode root;
    // The hive is read only after the lock is held, so a change that another process committed
    // meanwhile is part of what this change starts from.
    if (const LSTATUS status = readHiveFile(path, root); status != ERROR_SUCCESS) return status;
    bool changed = false;
    // Nothing is written when `change` fails or leaves `changed` false; its status is returned
    // unchanged.
    if (const LSTATUS status = change(root, changed); status != ERROR_SUCCESS || !changed)
        return status;
    return replaceHiveFile(path, serializeHive(root));
    // The lock is released when `lock` closes.
}

const std::string& lastErrorDetail() {
    return tLastError;
}

} // namespace corvane::registry
