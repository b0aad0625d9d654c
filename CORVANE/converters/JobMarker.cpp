/*
 * Builds the job marker: creates a GUID, requires its text form to be the 38-character braced
 * form, and returns that text between "$#guid" and "#$" as UTF-16.
 */
#include "CORVANE/converters/JobMarker.h"

#include "platform/guid/Guid.h"
#include "platform/text/Utf16.h"
#include "shared/xml/XmlDocument.h"

#include <stdexcept>

namespace corvane::converters {

std::u16string CreateJobMarker() {
    platform::Guid guid;
    try {
        guid = platform::Guid::create();
    } catch (const std::exception&) {
        throw std::runtime_error(MakeErrorText("Can't create new GUID", 6));
    }
    const std::string text = guid.toString();
    if (text.size() != 38) throw std::runtime_error(MakeErrorText("Can't convert GUID to a string", 7));
    return platform::toUtf16("$#guid" + text + "#$");
}

} // namespace corvane::converters
