#pragma once
// Objects the Office applications hand out, held while they are used: an application may make
// a new object on every property access, which lives only as long as someone holds it. The
// Excel and PowerPoint importers walk their documents through these.

#include "platform/com/Automation.h"
#include "platform/com/RefCounted.h"

#include <string_view>

namespace corvane::converters {

// The object a member answered, held. Throws ComError when the answer is no object.
com::ComPtr<com::IDispatch> HeldObject(const com::Variant& value);
// The object-valued property `name` of `object` (with `args`), held.
com::ComPtr<com::IDispatch> HeldProperty(com::IDispatch* object, std::u16string_view name,
                                         std::vector<com::Variant> args = {});
// A collection's Count, and its item `index` (1-based) through Item, held.
int CollectionCount(com::IDispatch* collection);
com::ComPtr<com::IDispatch> CollectionItem(com::IDispatch* collection, int index);

// Application.Version read as text and taken as a number ("12.0" is 12); 0 when unreadable.
double ApplicationVersion(com::IDispatch* application);

} // namespace corvane::converters
