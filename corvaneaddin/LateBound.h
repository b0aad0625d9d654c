#pragma once
// The add-in's late-bound calls into the host, each allowed to fail: a host that refuses a step
// (an older application, a bar the user deleted) leaves the add-in working with what it has.

#include "platform/com/Automation.h"

#include <functional>
#include <optional>

namespace corvane::addin {

// One step: its result, or none when the host refused it.
inline std::optional<com::Variant> Try(const std::function<com::Variant()>& step) {
    try {
        return step();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The object a step gave, or none.
inline com::IDispatch* AsObject(const std::optional<com::Variant>& v) {
    return v && v->vt() == com::VT_DISPATCH ? v->dispatch() : nullptr;
}

// Sets a property; a refusal is ignored.
inline void Put(com::IDispatch* object, std::u16string_view name, com::Variant value) {
    Try([&] {
        com::PutProperty(object, name, std::move(value));
        return com::Variant();
    });
}

} // namespace corvane::addin
