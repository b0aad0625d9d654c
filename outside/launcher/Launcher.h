#pragma once
// The launcher's two runs: the wizard for one file (the file manager's start) and the unattended
// conversion of several files. Each returns the exit status.

#include "outside/launcher/CommandLine.h"

namespace corvane::launcher {

// Exit statuses.
inline constexpr int kExitConverted = 0;
inline constexpr int kExitConversionFailed = 1;
inline constexpr int kExitBadInput = 2;

int RunWizard(const CommandLine& line);
int RunUnattended(const CommandLine& line);

// The converter class's ProgID for a host kind.
const char16_t* ConverterProgId(int kind);

} // namespace corvane::launcher
