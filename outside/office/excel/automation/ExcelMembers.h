/*
 * Builds entries for the Excel objects' dispatch member tables, plus a few values and an error
 * their handlers share. Each macro expands to a brace initializer holding a dispatch id, a UTF-16
 * name, the invocation kinds, an argument count and a capture-less lambda over `self`, `a` and
 * `r`. A body may return its own HRESULT early or raise; otherwise it falls through to S_OK. The
 * macros name `Self`, so any scope that uses them must first declare it as the table's object
 * type.
 */
#pragma once
// Shorthands for the Excel objects' member tables: a property get, a property put and a method,
// each with a handler body that has `self`, the arguments `a` and the result `r`.

#include "outside/office/common/OfficeErrors.h"
#include "platform/com/Dispatch.h"

// Declares a count of zero. The void casts let a body that ignores self, the arguments or the
// result compile without unused-parameter warnings.
#define EXCEL_GET(id, name, ...)                                                                   \
    {id, u##name, com::DISPATCH_PROPERTYGET, 0,                                                    \
     [](Self& self, com::DispatchArgs& a, com::Variant& r) -> com::HRESULT {                       \
         (void)self;                                                                               \
         (void)a;                                                                                  \
         (void)r;                                                                                  \
         __VA_ARGS__;                                                                              \
         return com::S_OK;                                                                         \
     }}
// A put carries one argument, the new value, which the body reads from `a`, so only self and r get
// void casts.
#define EXCEL_PUT(id, name, ...)                                                                   \
    {id, u##name, com::DISPATCH_PROPERTYPUT, 1,                                                    \
     [](Self& self, com::DispatchArgs& a, com::Variant& r) -> com::HRESULT {                       \
         (void)self;                                                                               \
         (void)r;                                                                                  \
         __VA_ARGS__;                                                                              \
         return com::S_OK;                                                                         \
     }}
// A method (or a property with arguments) taking at most `count` arguments, `required` of them
// needed, named as `params` lists them.
#define EXCEL_CALL(id, name, kinds, count, required, params, ...)                                  \
    {id, u##name, kinds, count,                                                                    \
     [](Self& self, com::DispatchArgs& a, com::Variant& r) -> com::HRESULT {                       \
         (void)self;                                                                               \
         (void)a;                                                                                  \
         (void)r;                                                                                  \
         __VA_ARGS__;                                                                              \
         return com::S_OK;                                                                         \
     },                                                                                            \
     params, required}

namespace corvane::office::excel {

template <class T, class... A> com::Variant objectOf(A&&... args)
{
    // Builds T from the forwarded arguments and returns it as an IDispatch variant, so a member
    // can hand back a new child object in one expression.
    return com::Variant(com::ComPtr<com::IDispatch>(new T(std::forward<A>(args)...)));
}

inline com::Variant nothing()
{
    // A variant holding a null IDispatch, for members whose answer is no object.
    return com::Variant(com::ComPtr<com::IDispatch>());
}

[[noreturn]] inline void badIndex()
{
    // Marked noreturn, so a handler can end a path with it without producing a value.
    raiseOfficeError(kSubscriptOutOfRange, "Subscript out of range");
}

} // namespace corvane::office::excel
