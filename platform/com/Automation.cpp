/*
 * Wraps IDispatch calls. Each call resolves a member name to a DISPID, clears the thread's error
 * info, invokes the member, and turns a failing HRESULT into a thrown ComError through
 * RaiseWithErrorInfo. InvokeRef takes its arguments by reference, so CallMethodRef can hand
 * through the caller's own vector and the caller sees by-reference arguments written back.
 */
#include "platform/com/Automation.h"

#include "platform/com/ComError.h"
#include "platform/com/ErrorInfo.h"
#include "platform/text/Utf16.h"

namespace corvane::com {

namespace {
void RequireObject(IDispatch* object) {
    if (!object) throw ComError(E_POINTER, "no object to call");
}

Variant InvokeRef(IDispatch* object, DISPID id, uint16_t flags, std::vector<Variant>& args) {
    RequireObject(object);
    Variant result;
    // Cleared first so that RaiseWithErrorInfo cannot pick up text left over from an earlier call.
    ClearErrorInfo();
    RaiseWithErrorInfo(object->Invoke(id, flags, args, &result));
    return result;
}
} // namespace

DISPID GetDispId(IDispatch* object, std::u16string_view name) {
    RequireObject(object);
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(name, &id);
    // Error info left by the name lookup is dropped; the thrown message names the member instead.
    ClearErrorInfo();
    if (Failed(hr)) throw ComError(hr, "unknown member " + platform::toUtf8(name));
    return id;
}

Variant InvokeById(IDispatch* object, DISPID id, uint16_t flags, std::vector<Variant> args) {
    return InvokeRef(object, id, flags, args);
}

Variant CallMethod(IDispatch* object, std::u16string_view name, std::vector<Variant> args) {
    return InvokeRef(object, GetDispId(object, name), DISPATCH_METHOD, args);
}

Variant CallMethod(IDispatch* object, std::u16string_view name, std::vector<Variant> args,
                   std::vector<NamedArg> named) {
    DISPID id = GetDispId(object, name);
    std::vector<std::u16string> names;
    for (auto& n : named) {
        names.push_back(std::move(n.name));
        // Named values are appended after the positional ones in the same order as names, so
        // names[i] belongs to args[positional count + i].
        args.push_back(std::move(n.value));
    }
    Variant result;
    ClearErrorInfo();
    RaiseWithErrorInfo(object->InvokeNamed(id, DISPATCH_METHOD, args, names, &result));
    return result;
}

Variant CallMethodRef(IDispatch* object, std::u16string_view name, std::vector<Variant>& args) {
    return InvokeRef(object, GetDispId(object, name), DISPATCH_METHOD, args);
}

Variant GetProperty(IDispatch* object, std::u16string_view name, std::vector<Variant> args) {
    return InvokeRef(object, GetDispId(object, name), DISPATCH_PROPERTYGET, args);
}

void PutProperty(IDispatch* object, std::u16string_view name, Variant value) {
    std::vector<Variant> args{std::move(value)};
    InvokeRef(object, GetDispId(object, name), DISPATCH_PROPERTYPUT, args);
}

} // namespace corvane::com
