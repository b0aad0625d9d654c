/*
 * Wraps the automation calls the importers make so that each object-valued answer is checked and
 * held in a ComPtr. An answer that is no object becomes a ComError with DISP_E_TYPEMISMATCH.
 * HeldProperty and CollectionItem both go through HeldObject, while CollectionCount and
 * ApplicationVersion read plain values.
 */
#include "CORVANE/converters/AutomationObjects.h"

#include "platform/com/ComError.h"
#include "platform/text/Utf16.h"

#include <cstdlib>

namespace corvane::converters {

com::ComPtr<com::IDispatch> HeldObject(const com::Variant& value) {
    // A non-dispatch type and a null dispatch both count as no object, so HeldObject never returns
    // an empty pointer.
    if (value.vt() != com::VT_DISPATCH || !value.dispatch())
        throw com::ComError(com::DISP_E_TYPEMISMATCH, "The application answered no object");
    return com::ComPtr<com::IDispatch>(value.dispatch());
}

com::ComPtr<com::IDispatch> HeldProperty(com::IDispatch* object, std::u16string_view name,
                                         std::vector<com::Variant> args) {
    return HeldObject(com::GetProperty(object, name, std::move(args)));
}

int CollectionCount(com::IDispatch* collection) {
    return com::GetProperty(collection, u"Count").ToI4();
}

com::ComPtr<com::IDispatch> CollectionItem(com::IDispatch* collection, int index) {
    return HeldObject(com::CallMethod(collection, u"Item", {com::Variant(index)}));
}

double ApplicationVersion(com::IDispatch* application) {
    // Any exception from the property read or the text conversion ends in 0 instead of reaching
    // the caller.
    try {
        const std::string text = platform::toUtf8(com::GetProperty(application, u"Version").ToString());
        // strtod reads the leading number and stops at the first character it cannot use, so
        // "16.0" gives 16 and text without a leading number gives 0.
        return std::strtod(text.c_str(), nullptr);
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace corvane::converters
