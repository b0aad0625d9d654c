// corvane-regsvr: registers or unregisters an in-process COM server module by calling its
// DllRegisterServer or DllUnregisterServer entry.

#include "platform/com/HResult.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <dlfcn.h>

namespace {

// Printed to stdout for -h or --help with status 0, and to stderr with status 2 for bad usage.
constexpr const char* kUsage = R"(Usage: corvane-regsvr [-u] MODULE

Registers the in-process COM server MODULE (a shared library exporting DllRegisterServer and
DllUnregisterServer) in the registry, or with -u removes its registration.

Options:
  -u          unregister instead of register
  -h, --help  show this text

Environment:
  CORVANE_REGISTRY_DIR  folder of the registration files
                        (default: corvane/registry in $XDG_CONFIG_HOME, else ~/.config)

Exit status: 0 on success, 1 when the module cannot be loaded or its entry fails, 2 for bad usage.
)";

} // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    const char* module = nullptr;
    // Options and the module may come in any order; -h returns as soon as it is reached, so a
    // second module name earlier on still ends with status 2.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "-u") || !std::strcmp(argv[i], "/u")) {
            unregister = true;
        } else if (!module) {
            module = argv[i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (!module) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::string path = module;
    // dlopen searches the library path for a name without a slash; the "./" prefix makes a bare
    // name a file in the current directory.
    if (path.find('/') == std::string::npos) path = "./" + path; // a file here, not a search
    // RTLD_NOW resolves every symbol at load, so a module with unresolved symbols fails here
    // rather than inside its entry; RTLD_LOCAL keeps its symbols from serving later loads.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "corvane-regsvr: %s cannot be loaded: %s\n", module, dlerror());
        return 1;
    }
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    // The entry is called as a function with no arguments returning HRESULT.
    auto entry = reinterpret_cast<corvane::com::HRESULT (*)()>(dlsym(handle, entryName));
    if (!entry) {
        std::fprintf(stderr, "corvane-regsvr: %s has no %s\n", module, entryName);
        return 1;
    }
    const corvane::com::HRESULT hr = entry();
    if (corvane::com::Failed(hr)) {
        // The failing HRESULT is printed as eight hex digits.
        std::fprintf(stderr, "corvane-regsvr: %s of %s failed with 0x%08X\n", entryName, module,
                     static_cast<unsigned>(hr));
        return 1;
    }
    return 0;
}
