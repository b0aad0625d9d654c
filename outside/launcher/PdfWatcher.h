#pragma once
// Waits for the conversion service to write one PDF. The service replaces the file atomically
// (a new file renamed into place), so the PDF is complete once a new file stands at the path.
// Watching starts when the object is made, before the document is printed, so a PDF written
// at once is not missed; an older PDF at the path does not count.

#include "platform/paths/FileDescriptor.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace corvane::launcher {

class PdfWatcher {
public:
    // Throws std::runtime_error when the folder of `pdf` cannot be watched.
    explicit PdfWatcher(std::filesystem::path pdf);

    // True once a new file stands at the path; false when `timeout` passed first or `goOn`
    // answered false. `goOn` is asked a few times a second while waiting.
    bool Wait(std::chrono::milliseconds timeout, const std::function<bool()>& goOn = {});

    const std::filesystem::path& Path() const { return pdf_; }

private:
    bool Written() const;

    std::filesystem::path pdf_;
    platform::FileDescriptor inotify_;
    bool existed_ = false;
    struct stat before_ {};
};

} // namespace corvane::launcher
