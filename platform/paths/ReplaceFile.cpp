#include "platform/paths/ReplaceFile.h"

#include "platform/paths/FileDescriptor.h"
#include "platform/paths/WriteAll.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::platform {

namespace {

// How many links a path may pass through, as the kernel allows.
constexpr int kMaxLinks = 40;
// A staging file's name keeps this much of the target's, so that it stays a valid name.
constexpr size_t kNameKept = 200;
constexpr const char* kStagingMark = ".new-";

bool fail(std::string& error, const std::string& what) {
    const int err = errno;
    error = what + ": " + std::strerror(err);
    errno = err;
    return false;
}

bool refuse(std::string& error, int err, const std::string& text) {
    error = text;
    errno = err;
    return false;
}

mode_t currentUmask() {
    // The umask can only be read by setting it; this is done once, before any thread needs it.
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    return mask;
}

std::string folderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// The file a path stands for once its links are followed, named so that it may not exist yet
// (the end of a dangling link). False on a loop of links or an unreadable one.
bool followLinks(const std::string& path, std::string& resolved, std::string& error) {
    std::string current = path;
    for (int hop = 0;; ++hop) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno == ENOENT) break;
            return fail(error, "cannot look at " + current);
        }
        if (!S_ISLNK(st.st_mode)) break;
        if (hop == kMaxLinks) return refuse(error, ELOOP, path + ": too many symbolic links");
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buffer, sizeof buffer);
        if (n < 0) return fail(error, "cannot read the link " + current);
        if (n == 0) return refuse(error, ENOENT, current + ": an empty link");
        if (static_cast<size_t>(n) >= sizeof buffer)
            return refuse(error, ENAMETOOLONG, current + ": the link's target is too long");
        const std::string link(buffer, static_cast<size_t>(n));
        current = link.front() == '/' ? link : folderOf(current) + "/" + link;
    }
    resolved = current;
    return true;
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string keptName(const std::string& target) {
    return std::filesystem::path(target).filename().string().substr(0, kNameKept);
}

// The target name and the process of a staging file's name ("." name ".new-" pid "-" n); no
// process when the name is not one.
std::pair<std::string, pid_t> stagingNameParts(const std::string& name) {
    const size_t mark = name.rfind(kStagingMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 1) return {};
    const std::string rest = name.substr(mark + std::strlen(kStagingMark));
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 9 || dash + 1 == rest.size() ||
        rest.find_first_not_of("0123456789-") != std::string::npos ||
        rest.find('-', dash + 1) != std::string::npos)
        return {};
    return {name.substr(1, mark - 1), static_cast<pid_t>(std::stol(rest.substr(0, dash)))};
}

// Whether a process runs: one that has ended but is not yet reaped (a zombie) does not.
bool processRuns(pid_t pid) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true; // no /proc to ask: assume it runs
    const size_t close = line.rfind(") ");
    return close == std::string::npos || close + 2 >= line.size() ||
           (line[close + 2] != 'Z' && line[close + 2] != 'X');
}

} // namespace

std::unique_ptr<FileReplacement> FileReplacement::Begin(const std::string& path, std::string& error,
                                                        const ReplaceFileOptions& options) {
    if (path.empty()) {
        refuse(error, ENOENT, "no file name given");
        return nullptr;
    }
    std::unique_ptr<FileReplacement> file(new FileReplacement);
    file->given_ = path;
    file->mode_ = options.mode;

    struct stat st;
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        fail(error, "cannot look at " + path);
        return nullptr;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        const bool stream = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
        if (!stream || !options.writeIntoDevices) {
            refuse(error, S_ISDIR(st.st_mode) ? EISDIR : EINVAL,
                   path + ": is " + kindOf(st.st_mode) + ", not a file that can be written");
            return nullptr;
        }
        // The content is staged away from the device, whose folder is rarely ours to write.
        file->device_ = true;
        file->target_ = path;
        std::error_code ec;
        auto folder = std::filesystem::temp_directory_path(ec);
        if (ec) folder = "/tmp";
        file->staging_ = (folder / "corvane-staging-XXXXXX").string();
        file->fd_ = ::mkostemp(file->staging_.data(), O_CLOEXEC);
        if (file->fd_ < 0) {
            fail(error, "cannot create a file in " + folder.string());
            return nullptr;
        }
        return file;
    }

    if (!followLinks(path, file->target_, error)) return nullptr;
    // Names that do not lead where the path does (a descriptor of /proc whose file is gone)
    // cannot be replaced by name.
    struct stat resolved;
    if (exists && (::stat(file->target_.c_str(), &resolved) != 0 || resolved.st_dev != st.st_dev ||
                   resolved.st_ino != st.st_ino)) {
        refuse(error, EINVAL, path + ": cannot tell which file this names");
        return nullptr;
    }

    static std::atomic<unsigned> counter{0};
    const std::string folder = folderOf(file->target_);
    const std::string prefix =
        folder + "/." + keptName(file->target_) + kStagingMark + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 16 && file->fd_ < 0; ++attempt) {
        file->staging_ = prefix + std::to_string(counter.fetch_add(1));
        // Owner-only until the final permissions are set, so private content never shows.
        file->fd_ = ::open(file->staging_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (file->fd_ < 0 && errno != EEXIST) break;
    }
    if (file->fd_ < 0) {
        fail(error, "cannot create a file in " + folder);
        file->staging_.clear();
        return nullptr;
    }
    return file;
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0) ::close(fd_);
    if (!staging_.empty() && (!done_ || device_)) ::unlink(staging_.c_str());
}

bool FileReplacement::Commit(std::string& error) {
    if (done_ || fd_ < 0)
        return refuse(error, EINVAL, "the file " + given_ + " is written already");
    const bool ok = device_ ? CommitIntoDevice(error) : CommitByRename(error);
    done_ = ok;
    return ok;
}

bool FileReplacement::CommitIntoDevice(std::string& error) {
    // No O_CREAT: if the node went away meanwhile, nothing new is made in its place.
    FileDescriptor out(::open(given_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (out.get() < 0) return fail(error, "cannot open " + given_);
    struct stat st;
    if (::fstat(out.get(), &st) != 0) return fail(error, "cannot look at " + given_);
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
        return refuse(error, EINVAL, given_ + ": is no longer a device or a pipe");
    if (!CopyAll(fd_, out.get())) return fail(error, "cannot write " + given_);
    if (::close(out.release()) != 0) return fail(error, "cannot write " + given_);
    return true;
}

bool FileReplacement::CommitByRename(std::string& error) {
    struct stat old;
    const bool hadOld = ::lstat(target_.c_str(), &old) == 0;
    // The one check that keeps anything but a file from being renamed over, made last.
    if (hadOld && !S_ISREG(old.st_mode))
        return refuse(error, S_ISDIR(old.st_mode) ? EISDIR : EINVAL,
                      target_ + ": is " + kindOf(old.st_mode) + ", not a file that can be written");
    const mode_t mode = mode_ >= 0 ? static_cast<mode_t>(mode_)
                        : hadOld   ? (old.st_mode & 07777)
                                   : (0666 & ~currentUmask());
    if (::fchmod(fd_, mode) != 0) return fail(error, "cannot set the permissions of " + staging_);
    if (::fsync(fd_) != 0) return fail(error, "cannot flush " + staging_);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail(error, "cannot write " + staging_);
    if (::rename(staging_.c_str(), target_.c_str()) != 0)
        return fail(error, "cannot replace " + target_);
    const FileDescriptor dir(::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return true;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view content, std::string& error,
                           const ReplaceFileOptions& options) {
    auto file = FileReplacement::Begin(path, error, options);
    if (!file) return false;
    if (!WriteAll(file->Descriptor(), content))
        return fail(error, "cannot write " + file->StagingPath());
    return file->Commit(error);
}

std::vector<std::string> RemoveAbandonedStagingFiles(const std::vector<std::string>& targets) {
    std::map<std::string, std::set<std::string>> namesByFolder;
    for (const std::string& target : targets) {
        std::string resolved, ignored;
        if (!target.empty() && followLinks(target, resolved, ignored))
            namesByFolder[folderOf(resolved)].insert(keptName(resolved));
    }
    std::vector<std::string> removed;
    for (const auto& [folder, names] : namesByFolder) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) continue;
        while (const dirent* entry = ::readdir(dir)) {
            const auto [name, owner] = stagingNameParts(entry->d_name);
            if (owner <= 0 || owner == ::getpid() || !names.count(name) || processRuns(owner))
                continue;
            const std::string path = folder + "/" + entry->d_name;
            struct stat st;
            if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
                continue;
            if (::unlink(path.c_str()) == 0) removed.push_back(path);
        }
        ::closedir(dir);
    }
    return removed;
}

} // namespace corvane::platform
