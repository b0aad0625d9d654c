#pragma once
// Shorthands for the member tables of the hosts' automation objects: a property get, a property
// put and a method, each with a handler body that has `self`, the arguments `a` and the result `r`,
// and the helpers their handlers share.

#include "outside/office/common/OfficeErrors.h"
#include "platform/com/Dispatch.h"

#define OFFICE_GET(id, name, ...)                                                                   \
    {id, u##name, com::DISPATCH_PROPERTYGET, 0,                                                    \
     [](Self& self, com::DispatchArgs& a, com::Variant& r) -> com::HRESULT {                       \
         (void)self;                                                                               \
         (void)a;                                                                                  \
         (void)r;                                                                                  \
         __VA_ARGS__;                                                                              \
         return com::S_OK;                                                                         \
     }}
#define OFFICE_PUT(id, name, ...)                                                                   \
    {id, u##name, com::DISPATCH_PROPERTYPUT, 1,                                                    \
     [](Self& self, com::DispatchArgs& a, com::Variant& r) -> com::HRESULT {                       \
         (void)self;                                                                               \
         (void)a;                                                                                  \
         (void)r;                                                                                  \
         __VA_ARGS__;                                                                              \
         return com::S_OK;                                                                         \
     }}
// A method (or a property with arguments) taking at most `count` arguments, `required` of them
// needed, named as `params` lists them.
#define OFFICE_CALL(id, name, kinds, count, required, params, ...)                                  \
    {id, u##name, kinds, count,                                                                    \
     [](Self& self, com::DispatchArgs& a, com::Variant& r) -> com::HRESULT {                       \
         (void)self;                                                                               \
         (void)a;                                                                                  \
         (void)r;                                                                                  \
         __VA_ARGS__;                                                                              \
         return com::S_OK;                                                                         \
     },                                                                                            \
     params, required}

namespace corvane::office {

template <class T, class... A> com::Variant objectOf(A&&... args)
{
    return com::Variant(com::ComPtr<com::IDispatch>(new T(std::forward<A>(args)...)));
}

inline com::Variant nothing()
{
    return com::Variant(com::ComPtr<com::IDispatch>());
}

[[noreturn]] inline void badIndex()
{
    raiseOfficeError(kSubscriptOutOfRange, "Subscript out of range");
}

} // namespace corvane::office
