#pragma once
// A fresh folder under the system's temporary folder, removed with its content on destruction.

#include <filesystem>
#include <string>
#include <string_view>

namespace corvane::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Path of `name` inside the folder (not created).
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    // Writes `content` to `name` inside the folder, creating parent folders; returns the path.
    std::filesystem::path write(std::string_view name, std::string_view content) const;

private:
    std::filesystem::path path_;
};

// Sets an environment variable for the life of the object and restores the previous value after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string old_;
    bool hadOld_ = false;
};

std::string readFile(const std::filesystem::path& path);

} // namespace corvane::test
