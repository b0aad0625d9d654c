#include "corvane-conv/Preview.h"

#include "platform/shell/SessionLaunch.h"
#include "platform/shell/ShellOpen.h"
#include "platform/text/Utf16.h"

#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

namespace corvane::conv {

namespace {

constexpr const char* kRunner = "corvane-rundll";

// This library's own file.
std::string modulePath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void*>(&OpenPDF), &info) || !info.dli_fname) return {};
    std::error_code ec;
    auto path = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::string() : path.string();
}

} // namespace

std::vector<std::string> PreviewCommand(const std::string& pdfPath) {
    const std::string module = modulePath();
    const std::filesystem::path folder = std::filesystem::path(module).parent_path();
    // The runner installed beside the library, otherwise the one on the search path.
    std::string runner = (folder / kRunner).string();
    if (module.empty() || access(runner.c_str(), X_OK) != 0) runner = kRunner;
    return {runner, module, "OpenPDF", "\"" + pdfPath + "\""};
}

void StartPreview(const std::u16string& pdfPath) {
    try {
        const std::vector<std::string> command = PreviewCommand(platform::toUtf8(pdfPath));
        if (command[1].empty()) return;
        // Started in the library's folder, as the helper of a library expects.
        platform::launchInUserSession(command,
                                      std::filesystem::path(command[1]).parent_path().string());
    } catch (...) {
    }
}

} // namespace corvane::conv

extern "C" void OpenPDF(void* /*window*/, void* /*instance*/, const char* commandLine,
                        int /*show*/) {
    if (!commandLine) return;
    std::string path = commandLine;
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
        path = path.substr(1, path.size() - 2);
    if (path.empty()) return;
    corvane::platform::shellOpen(path);
}
