/*
 * Helpers that turn Word's automation answers into held objects. Object throws a type-mismatch
 * ComError unless the answer is a non-null dispatch, and ObjectProperty and Item pass their
 * answers through it.
 */
#include "CORVANE/converters/word/WordAutomation.h"

#include "platform/com/ComError.h"

namespace corvane::converters::word {

com::ComPtr<com::IDispatch> Object(const com::Variant& value) {
    // An answer typed VT_DISPATCH whose pointer is null is refused too, so callers never receive
    // an empty pointer.
    if (value.vt() != com::VT_DISPATCH || !value.dispatch())
        throw com::ComError(com::DISP_E_TYPEMISMATCH, "Word answered no object");
    return com::ComPtr<com::IDispatch>(value.dispatch());
}

com::ComPtr<com::IDispatch> ObjectProperty(com::IDispatch* object, std::u16string_view name) {
    return Object(com::GetProperty(object, name));
}

int Count(com::IDispatch* collection) {
    return com::GetProperty(collection, u"Count").ToI4();
}

com::ComPtr<com::IDispatch> Item(com::IDispatch* collection, int index) {
    return Object(com::CallMethod(collection, u"Item", {com::Variant(index)}));
}

} // namespace corvane::converters::word
