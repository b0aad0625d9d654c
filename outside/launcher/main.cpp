// corvane: the launcher. Starts the conversion wizard for a file (the file manager's entry) or
// converts files without dialogs (`corvane convert`).

#include "outside/launcher/CommandLine.h"
#include "outside/launcher/Launcher.h"

#include <cstdio>

using namespace corvane::launcher;

int main(int argc, char** argv) {
    CommandLine line;
    try {
        line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::fprintf(stderr, "corvane: %s\n", e.what());
        return kExitBadInput;
    }
    switch (line.mode) {
    case Mode::Help:
        std::fputs(UsageText(), stdout);
        return kExitConverted;
    case Mode::Version:
        std::printf("corvane %s\n", CORVANE_VERSION);
        return kExitConverted;
    case Mode::Wizard:
        return RunWizard(line);
    case Mode::Convert:
        return RunUnattended(line);
    }
    return kExitBadInput;
}
