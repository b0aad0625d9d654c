// Any bytes opened as an Office file: the container, content types, relationships, properties and
// every part's markup and relationships. Legacy files are never converted here (no converter is
// run); encrypted files are tried with one password.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "outside/office/package/Package.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("CORVANE_SOFFICE", "/nonexistent/soffice", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace corvane::office;
    try {
        OpenOptions options;
        options.password = u"password";
        options.limits.maxTotalSize = 64 << 20;
        options.limits.maxEntrySize = 16 << 20;
        Package p = Package::fromBytes(std::vector<uint8_t>(data, data + size), options);
        for (const std::string& part : p.partNames()) {
            try {
                p.relationships(part);
                if (p.contentType(part).find("xml") != std::string::npos)
                    p.partXml(part);
            } catch (const PackageError&) {
            }
        }
    } catch (const PackageError&) {
    }
    return 0;
}
