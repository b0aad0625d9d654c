#pragma once
// Where COM identities live on D-Bus. Every class served out of process has a well-known bus
// name of its own, so a client needs nothing but the CLSID to reach (and start) its server; the
// server's application also holds a name from its AppID.

#include "platform/com/Interfaces.h"

#include <string>

namespace corvane::com {

// "org.corvane.Class_C07A9305_A9A4_42F8_95F9_EC23F7254501"
std::string BusNameForClass(const CLSID& clsid);
// "org.corvane.App_157C2ACF_60B2_41E9_9A85_AAD78231F8B4"
std::string BusNameForApp(const IID& appId);

inline constexpr const char* kComObjectPath = "/org/corvane/Com";
inline constexpr const char* kComInterface = "org.corvane.Com";

} // namespace corvane::com
