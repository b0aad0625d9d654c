#pragma once
// The client side of calls to another process (used by CoCreateInstance): creates an object in
// the server that serves `clsid` and returns the proxy's IDispatch reference.

#include "platform/com/ComObject.h"

namespace corvane::com::detail {

// Sets the thread's error info on failure.
HRESULT CreateRemoteInstance(const CLSID& clsid, const IID& iid, void** out);

} // namespace corvane::com::detail
