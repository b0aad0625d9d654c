#pragma once
// The documents' BuiltInDocumentProperties collection, shared by the three hosts: the built-in
// properties in Office's order (Title, Subject, Author, ... "Number of Characters (with
// spaces)"), each with its name, type and value, read live from the host each time the
// collection is asked, so figures that change (pages after layout) are current.
//
//     auto props = makeDocumentProperties([this] {
//         auto list = builtInProperties(package.properties(), u"Microsoft Word");
//         setProperty(list, u"Number of Pages", com::Variant(int32_t(layout.pageCount())));
//         return list;
//     });
//
// Collection: `Count`, `Item` (also the default member) by 1-based index or by name (letter case
// ignored); a bad index or an unknown name raises "Invalid procedure call or argument"
// (0x800A0005). Property: `Name`, `Type`, `Value`; reading the value of a property the document
// does not have raises E_FAIL, as Office does.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "outside/office/package/DocumentProperties.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Variant.h"

namespace corvane::office {

// MsoDocProperties.
inline constexpr int32_t msoPropertyTypeNumber = 1;
inline constexpr int32_t msoPropertyTypeBoolean = 2;
inline constexpr int32_t msoPropertyTypeDate = 3;
inline constexpr int32_t msoPropertyTypeString = 4;
inline constexpr int32_t msoPropertyTypeFloat = 5;

struct PropertyValue {
    std::u16string name;
    int32_t type = msoPropertyTypeString;
    std::optional<com::Variant> value; // none: the document has no value
};

// The thirty built-in properties from a package's core and application properties. Texts are
// always there (empty when the document has none); dates and numbers only when the document has
// them. "Application Name" is `applicationName`.
std::vector<PropertyValue> builtInProperties(const DocumentProperties& properties,
                                             std::u16string_view applicationName);

// Sets the value of the property called `name` (none: no value). False when there is none.
bool setProperty(std::vector<PropertyValue>& list, std::u16string_view name, std::optional<com::Variant> value);

// An OLE automation date (local time) of a moment.
double oleDateOf(std::chrono::sys_seconds moment);

using PropertySource = std::function<std::vector<PropertyValue>()>;
com::ComPtr<com::IDispatch> makeDocumentProperties(PropertySource source);

} // namespace corvane::office
