/*
 * Bridges the launcher to the Office host layer. It decides a file's host kind from its content
 * and creates that host's Application object. Package errors and COM errors are turned into the
 * launcher's own exception types, which RunUnattended maps to exit statuses.
 */
#include "outside/launcher/OfficeHosts.h"

#include "outside/office/OfficeHost.h"
#include "outside/office/package/Package.h"
#include "platform/com/ComError.h"

namespace corvane::launcher {

int HostKindOfFile(const std::filesystem::path& file) {
    std::error_code error;
    // The error_code overloads keep a filesystem error from throwing here; a path that cannot be
    // checked is reported as missing.
    if (!std::filesystem::exists(file, error)) throw UnreadableInput("no such file");
    if (std::filesystem::is_directory(file, error)) throw UnreadableInput("is a folder, not a document");
    try {
        // The content decides; an extension alone does not make a file a document.
        if (office::describeFile(file).container == office::FileDescription::Container::Unknown)
            throw UnreadableInput("not a Word, Excel or PowerPoint document");
        // The enum value is returned as 0, 1 or 2, matching the launcher's kind numbers.
        return static_cast<int>(office::hostKindOf(file));
    } catch (const office::PackageError& e) {
        throw UnreadableInput(e.what());
    }
}

com::ComPtr<com::IDispatch> CreateHostApplication(int kind) {
    try {
        auto application = office::CreateApplication(static_cast<office::DocumentKind>(kind));
        if (!application) throw std::runtime_error("the Office host gave no application");
        return application;
    } catch (const com::ComError& e) {
        // kind % 3 keeps the index in the table's range for any non-negative kind.
        static const char* const kNames[] = {"Word", "Excel", "PowerPoint"};
        throw std::runtime_error(std::string("the Office host cannot play ") + kNames[kind % 3] +
                                 " yet: " + (e.Description().empty() ? e.what() : e.Description()));
    }
}

} // namespace corvane::launcher
