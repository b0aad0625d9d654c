#pragma once
// The bytes of a job's page streams (content, pictures) kept in an anonymous temporary file
// until the document is saved, so memory holds no more than the pages being drawn.

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace pdf::detail {

class Spool {
public:
    struct Ref {
        uint64_t offset = 0;
        uint64_t length = 0;
    };

    Spool();
    ~Spool();
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    // Safe to call from several threads.
    Ref append(std::string_view bytes);
    // Up to `size` bytes of `ref` from `from` on; how many. Throws std::runtime_error when the
    // file cannot be read.
    size_t read(const Ref& ref, uint64_t from, char* buffer, size_t size) const;
    std::string read(const Ref& ref) const;

private:
    int fd_ = -1;
    uint64_t end_ = 0;
    std::mutex mutex_;
};

} // namespace pdf::detail
