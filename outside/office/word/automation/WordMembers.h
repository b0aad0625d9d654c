#pragma once
// What the member tables of Word's automation objects are written with: the dispatch names they
// use unqualified and the kinds of member. For the objects' sources only.

#include <cstdint>

#include "platform/com/Dispatch.h"

namespace corvane::office::word {

using com::DispatchArgs;
using com::DispatchMember;
using com::HRESULT;
using com::S_OK;
using com::Variant;

inline constexpr uint16_t kGet = com::DISPATCH_PROPERTYGET;
inline constexpr uint16_t kPut = com::DISPATCH_PROPERTYPUT;
inline constexpr uint16_t kCall = com::DISPATCH_METHOD;

} // namespace corvane::office::word
