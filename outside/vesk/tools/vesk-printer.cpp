// vesk-printer: installs or removes a virtual printer of the print engine (its registry entry).

#include "outside/vesk/PrinterRegistry.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

using namespace corvane::vesk;

namespace {

constexpr const char* kUsage = R"(Usage: vesk-printer add NAME --guid GUID [--dpi N] [--notify CLASS]
       vesk-printer remove NAME
       vesk-printer show NAME

Installs a virtual printer of the print engine under NAME (its entry in the registry), removes
it, or shows its entry. Applications print to the printer by its name; the printer spools each
job into its GUID's folder of the spool and tells the class CLASS (a braced CLSID or a ProgID).

Options:
  --guid GUID     the printer's identity, braced
  --dpi N         the resolution pages are printed at (72 to 4800, default 600)
  --notify CLASS  the class told of every finished job
  -h, --help      show this text

Environment:
  CORVANE_REGISTRY_DIR  folder of the registration files

Exit status: 0 on success, 1 when the registry cannot be written or the printer is not there,
2 for bad usage.
)";

// Prints the usage text to stderr and gives exit status 2, the status for bad usage.
int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Help is checked first, so "-h" works with fewer than three arguments.
    if (argc >= 2 && (!std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "--help"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    PrinterEntry entry;
    entry.name = argv[2];
    // remove and show take NAME alone; extra arguments fall through to the add check and end in
    // usage.
    if (command == "remove" && argc == 3) {
        if (unregisterPrinter(entry.name)) return 0;
        std::fprintf(stderr, "vesk-printer: %s cannot be removed\n", entry.name.c_str());
        return 1;
    }
    if (command == "show" && argc == 3) {
        const auto found = findPrinter(entry.name);
        if (!found) {
            std::fprintf(stderr, "vesk-printer: no printer %s\n", entry.name.c_str());
            return 1;
        }
        // Prints the entry's fields on one line as Key=Value pairs.
        std::printf("%s GUID=%s DpiX=%u DpiY=%u NotifyClass=%s\n", found->name.c_str(),
                    found->guid.c_str(), found->dpiX, found->dpiY, found->notifyClass.c_str());
        return 0;
    }
    if (command != "add") return Usage();
    // Options come in pairs: each name consumes the next argument as its value, so a final option
    // without a value is bad usage.
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        if (option == "--guid") {
            entry.guid = value;
        } else if (option == "--notify") {
            entry.notifyClass = value;
        } else if (option == "--dpi") {
            unsigned dpi = 0;
            // from_chars rejects a non-digit start, and the end check rejects trailing text.
            // Example: "600dpi" stops at "d", and "50" is below 72; both end in usage.
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), dpi);
            if (error != std::errc() || end != value.data() + value.size() || dpi < 72 || dpi > 4800)
                return Usage();
            // One value sets both the horizontal and vertical resolution.
            entry.dpiX = entry.dpiY = dpi;
        } else {
            return Usage();
        }
    }
    // Without --guid nothing is registered; any other option may be left out.
    if (entry.guid.empty()) return Usage();
    // A failed registration gives exit status 1, not the usage status.
    if (registerPrinter(entry)) return 0;
    std::fprintf(stderr, "vesk-printer: %s cannot be installed (the name may not hold a backslash)\n",
                 entry.name.c_str());
    return 1;
}
