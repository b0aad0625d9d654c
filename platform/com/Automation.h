#pragma once
// Late-bound calls: a member of an IDispatch by name or DISPID, its failures raised as ComError
// carrying the HRESULT and the error text the callee left.

#include "platform/com/Variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace corvane::com {

// Throws ComError(DISP_E_UNKNOWNNAME) naming the member when there is none.
DISPID GetDispId(IDispatch* object, std::u16string_view name);

Variant InvokeById(IDispatch* object, DISPID id, uint16_t flags, std::vector<Variant> args = {});
Variant CallMethod(IDispatch* object, std::u16string_view name, std::vector<Variant> args = {});
Variant GetProperty(IDispatch* object, std::u16string_view name, std::vector<Variant> args = {});
void PutProperty(IDispatch* object, std::u16string_view name, Variant value);

// An argument passed by its parameter's name (Documents.Open FileName:=...).
struct NamedArg {
    std::u16string name;
    Variant value;
};

// A method call with positional arguments followed by named ones.
Variant CallMethod(IDispatch* object, std::u16string_view name, std::vector<Variant> args,
                   std::vector<NamedArg> named);

// As the above, for a call whose by-reference arguments the caller reads back from `args`.
Variant CallMethodRef(IDispatch* object, std::u16string_view name, std::vector<Variant>& args);

} // namespace corvane::com
