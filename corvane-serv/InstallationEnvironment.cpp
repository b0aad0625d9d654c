/*
 * Builds the name and value pairs of the installation's folder variables, each path made absolute
 * and normalised as this process sees it, plus the event-log file when one is named.
 */
#include "corvane-serv/InstallationEnvironment.h"

#include "outside/vesk/SpoolFolder.h"
#include "platform/paths/Paths.h"
#include "platform/registry/HiveFile.h"
#include "platform/service/EventLog.h"

#include <cstdlib>
#include <filesystem>

namespace corvane::serv {

service::EnvironmentList InstallationEnvironment() {
    service::EnvironmentList environment;
    auto add = [&](const char* name, const std::string& value) {
        if (value.empty()) return;
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(value, ec);
        // When absolute() fails the value goes in as given; otherwise a relative data/../spool
        // becomes the working folder's spool.
        environment.emplace_back(name, ec ? value : absolute.lexically_normal().string());
    };
    add(platform::kCommonAppDataVariable, platform::commonAppDataFolder());
    add(registry::kRegistryFolderVariable, registry::registryFolder());
    // The spool's default lies in the application-data folder.
    const char* spool = std::getenv(vesk::kSpoolFolderVariable);
    // The spool folder is written only when its variable is set or when the application-data
    // folder, which holds its default, is known.
    if ((spool && *spool) || !platform::commonAppDataFolder().empty())
        add(vesk::kSpoolFolderVariable, vesk::SpoolFolder::Default().root().string());
    if (const char* log = std::getenv(service::kEventLogFileVariable); log && *log)
        add(service::kEventLogFileVariable, log);
    return environment;
}

} // namespace corvane::serv
