#pragma once
// The launcher's use of the Office host: which application a file belongs to, told from its
// content, and a new Application object of that kind.

#include "platform/com/Interfaces.h"
#include "platform/com/RefCounted.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace corvane::launcher {

// The file is missing, unreadable or not an Office document: bad input (exit status 2).
struct UnreadableInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// 0 Word, 1 Excel, 2 PowerPoint. Throws UnreadableInput.
int HostKindOfFile(const std::filesystem::path& file);

// A new Application of the host kind; throws std::runtime_error when it cannot be made.
com::ComPtr<com::IDispatch> CreateHostApplication(int kind);

} // namespace corvane::launcher
