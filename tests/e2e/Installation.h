#pragma once
// A whole installation in a temporary folder for the end-to-end tests: the service, the
// converter module, the launcher and the tools beside a data.dat, the installed data, and
// private registry, bus, spool and home folders. Nothing of the caller's session is reachable
// from it. `Convert` runs `corvane convert` in it.

#include "HostTestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::test::e2e {

struct Result {
    int status = -1;
    std::string out, err;
};

class Installation {
public:
    Installation();

    std::filesystem::path Bin(const char* name) const;
    // Adds profiles (Profile elements) to the installed profile file, before the service reads it.
    void AddProfiles(const std::string& profiles) const;
    const std::filesystem::path& Root() const { return host_.Root(); }
    // The conversion service's program, as its running processes show it.
    std::filesystem::path ServiceExecutable() const { return host_.Executable(); }

    // Registers the service, the converter classes and the printer, as a set-up does.
    void Register(bool service = true);
    // `corvane convert` with `arguments`.
    Result Convert(std::vector<std::string> arguments) const;
    // Runs `words` with the installation's environment; waits for it.
    Result Run(std::vector<std::string> words) const;
    // The environment programs run with in the installation.
    std::vector<std::string> Environment() const { return host_.Environment(); }
    // Points this process at the installation's folders, as a launcher started in it would be.
    void ApplyToThisProcess() { host_.ApplyToThisProcess(); }

private:
    serv::testing::HostInstallation host_;
};

// Whether a session bus can be started for the service (dbus-daemon is installed).
bool HaveBus();

} // namespace corvane::test::e2e
