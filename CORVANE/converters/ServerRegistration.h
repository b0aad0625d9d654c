#pragma once
// The module's entries in the registry (HKEY_CLASSES_ROOT): the three converter classes with
// InprocServer32 = the module (no threading model), Programmable, the AppID and the type
// library; their ProgIDs and version-independent ProgIDs; their interfaces; the type library
// CorvaneLib 1.0; the AppID "CORVANE" and its module entry "CORVANE.DLL".

#include "platform/com/Interfaces.h"

#include <string>

namespace corvane::converters {

inline constexpr com::IID kConverterAppId = com::GuidOf("{1F18F905-FAC4-4A88-A468-4317542CA092}");
inline constexpr const char* kConverterAppIdName = "CORVANE";
inline constexpr const char* kConverterModuleEntry = "CORVANE.DLL";
inline constexpr com::IID kConverterTypeLib = com::GuidOf("{A7EC86DD-B9A6-4682-94BB-04A07DDB82F1}");
inline constexpr const char* kConverterTypeLibName = "CorvaneLib";
inline constexpr const char* kConverterTypeLibVersion = "1.0";

// Writes every entry for the module at `modulePath`.
com::HRESULT RegisterConverterServer(const std::string& modulePath);
// Removes every entry; missing ones are no error.
com::HRESULT UnregisterConverterServer();

} // namespace corvane::converters
