/*
 * Implements the preferences-manager calls over the ServiceState. Each call runs its work under
 * the service's settings lock, through ReadyGuarded (only while the service is ready) or
 * WithSettings (whenever settings exist). Both turn exceptions into HRESULTs and leave their text
 * in a thread-local string that ErrorText returns. The printer calls copy the printer GUID out of
 * the preferences, then search the registry's printers key outside the lock for the printer whose
 * driver data carries that GUID.
 */
#include "corvane-serv/PreferencesManager.h"

#include "platform/registry/RegKey.h"
#include "platform/shell/SessionLaunch.h"
#include "platform/text/Utf16.h"

#include <stdexcept>
#include <unistd.h>

namespace corvane::serv {

using platform::toUtf16;
using platform::toUtf8;

namespace {

// thread_local, so each call thread reads the text of its own last failure; every guard clears it
// before running the work.
thread_local std::string errorText;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // ASCII-only lowering: 'A' to 'Z' plus 32 gives 'a' to 'z', and every other byte, UTF-8
        // included, compares as it is.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A folder text ending with one backslash.
std::string WithTrailingBackslash(std::string folder) {
    // Every trailing slash or backslash is stripped before one backslash is added, so "C:\Data//"
    // and "C:\Data" both give "C:\Data\"; an empty folder gives a lone backslash.
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder + "\\";
}

} // namespace

const std::string& PreferencesManager::ErrorText() {
    return errorText;
}

// Methods 1 to 5: only while the service is ready; a failure with a text passes the text on.
template <class Work>
com::HRESULT PreferencesManager::ReadyGuarded(const char* unknownText, Work&& work) {
    // Cleared first, so ErrorText never reports an earlier call's failure after this one.
    errorText.clear();
    // The work runs inside WhileReady and under the settings lock, so no other thread changes the
    // preferences while it reads or writes them.
    return service_.WhileReady([&]() -> com::HRESULT {
        try {
            std::lock_guard lock(service_.SettingsLock());
            Preferences* prefs = service_.GetPreferences();
            // No preferences object gives E_FAIL without a text.
            if (!prefs) return com::E_FAIL;
            return work(*prefs);
        } catch (const std::exception& e) {
            // Unlike WithSettings, no exception type is singled out here: every exception becomes
            // E_FAIL, with its text or with unknownText.
            errorText = e.what();
        } catch (...) {
            errorText = unknownText;
        }
        return com::E_FAIL;
    });
}

// Methods 6 to 19: the settings as they are, E_FAIL when there are none (before start, after
// stop).
template <class Work> com::HRESULT PreferencesManager::WithSettings(Work&& work) {
    errorText.clear();
    try {
        std::lock_guard lock(service_.SettingsLock());
        Preferences* prefs = service_.GetPreferences();
        if (!prefs) return com::E_FAIL;
        return work(*prefs);
    } catch (const std::invalid_argument& e) {
        errorText = e.what();
        return com::E_INVALIDARG;
    } catch (const std::exception& e) {
        errorText = e.what();
    } catch (...) {
        errorText = "Unknown exception occured";
    }
    return com::E_FAIL;
}

com::HRESULT PreferencesManager::AddBSTRAttribute(const std::u16string& path,
                                                  const std::u16string& value) {
    return ReadyGuarded("Unknown error occured", [&](Preferences& prefs) {
        // Both the path and the value reach the preferences as UTF-8.
        prefs.Set(toUtf8(path), toUtf8(value));
        return com::S_OK;
    });
}

// Methods 2 to 5: a text read from the preferences.
template <class Read>
com::HRESULT PreferencesManager::ReadyText(std::u16string* value, Read&& read) {
    // A null out pointer is refused before the ready check, so it gives E_POINTER even while the
    // service is not ready.
    if (!value) return com::E_POINTER;
    return ReadyGuarded("Unknown exception occured", [&](Preferences& prefs) {
        *value = toUtf16(read(prefs));
        return com::S_OK;
    });
}

com::HRESULT PreferencesManager::GetBSTRAttribute(const std::u16string& path,
                                                  std::u16string* value) {
    return ReadyText(value, [&](Preferences& prefs) { return prefs.Get(toUtf8(path)); });
}

com::HRESULT PreferencesManager::GetInterfaceDir(std::u16string* value) {
    return ReadyText(value, [](Preferences& prefs) { return prefs.GetInterfaceDir(); });
}

com::HRESULT PreferencesManager::GetInterfaceFile(std::u16string* value) {
    return ReadyText(value, [](Preferences& prefs) { return prefs.GetInterfaceFile(); });
}

com::HRESULT PreferencesManager::GetHelpPath(std::u16string* value) {
    return ReadyText(value, [](Preferences& prefs) { return prefs.GetHelpPath(); });
}

com::HRESULT PreferencesManager::GetProfiles(std::u16string* value) {
    if (!value) return com::E_POINTER;
    // The Preferences argument goes unused, yet WithSettings still fails the call when there are
    // no settings, and it holds the settings lock while the profiles are read.
    return WithSettings([&](Preferences&) {
        *value = toUtf16(service_.Profiles().ToText());
        return com::S_OK;
    });
}

com::HRESULT PreferencesManager::AddProfile(const std::u16string& profile) {
    return WithSettings([&](Preferences&) {
        // A rejected text sets its own error text and returns E_INVALIDARG without reaching
        // ProfilesSaved.
        if (!service_.Profiles().AddOrReplace(toUtf8(profile))) {
            errorText = "The profile is not an XML element";
            return com::E_INVALIDARG;
        }
        // Both profile changes end here, so their result reflects whether the profile file was
        // written.
        return ProfilesSaved();
    });
}

com::HRESULT PreferencesManager::ChangeProfiles(const std::u16string& profiles) {
    return WithSettings([&](Preferences&) {
        if (!service_.Profiles().ReplaceAll(toUtf8(profiles))) {
            errorText = "The profiles are not a well-formed XML document; nothing was changed";
            return com::E_INVALIDARG;
        }
        return ProfilesSaved();
    });
}

// The service serves the changed profiles either way; a file that could not be written is the
// caller's to know.
com::HRESULT PreferencesManager::ProfilesSaved() {
    // SaveFailed is asked after the change has been made; a failure gives E_FAIL with the file's
    // path in the text and does not undo the change.
    if (!service_.Profiles().SaveFailed()) return com::S_OK;
    errorText = "The profiles could not be written to " + service_.Profiles().Path();
    return com::E_FAIL;
}

com::HRESULT PreferencesManager::SetFNSettings(const std::u16string& value) {
    return WithSettings([&](Preferences& prefs) {
        prefs.SetFileNameSettings(toUtf8(value));
        return com::S_OK;
    });
}

com::HRESULT PreferencesManager::GetFNSettings(std::u16string* value) {
    if (!value) return com::E_POINTER;
    return WithSettings([&](Preferences& prefs) {
        *value = toUtf16(prefs.GetFileNameSettings());
        return com::S_OK;
    });
}

// Methods 11 to 16 differ only in the attribute name passed through to GetDefaultColor.
com::HRESULT PreferencesManager::Colour(uint32_t* value, const char* attribute) {
    if (!value) return com::E_POINTER;
    return WithSettings([&](Preferences& prefs) {
        *value = prefs.GetDefaultColor(attribute);
        return com::S_OK;
    });
}

com::HRESULT PreferencesManager::GetDefColor(uint32_t* value) {
    return Colour(value, "Color");
}
com::HRESULT PreferencesManager::GetRevInsertColor(uint32_t* value) {
    return Colour(value, "RevisionsInsertColor");
}
com::HRESULT PreferencesManager::GetRevDeleteColor(uint32_t* value) {
    return Colour(value, "RevisionsDeleteColor");
}
com::HRESULT PreferencesManager::GetRevReplaceColor(uint32_t* value) {
    return Colour(value, "RevisionsReplaceColor");
}
com::HRESULT PreferencesManager::GetRevFormatColor(uint32_t* value) {
    return Colour(value, "RevisionsFormatColor");
}
com::HRESULT PreferencesManager::GetFootnotesColor(uint32_t* value) {
    return Colour(value, "FootnotesColor");
}

com::HRESULT PreferencesManager::GetDataPath(std::u16string* value) {
    if (!value) return com::E_FAIL;
    return WithSettings([&](Preferences&) {
        *value = toUtf16(service_.Paths().DataFolder());
        return com::S_OK;
    });
}

com::HRESULT PreferencesManager::GetModulePath(std::u16string* value) {
    if (!value) return com::E_FAIL;
    return WithSettings([&](Preferences&) {
        *value = toUtf16(WithTrailingBackslash(service_.Paths().ModuleFolder()));
        return com::S_OK;
    });
}

com::HRESULT PreferencesManager::SetPrinterDPI(uint32_t dpi) {
    std::string guid;
    // Only the GUID is copied out under the settings lock; the registry work that follows runs
    // without it.
    com::HRESULT hr = WithSettings([&](Preferences& prefs) {
        guid = prefs.GetPrinterGuid();
        return com::S_OK;
    });
    // When there are no settings, the failure is passed on before the registry is touched.
    if (com::Failed(hr)) return hr;
    const std::string name = toUtf8(FindPrinterName(guid));
    registry::RegKey key;
    // Opened for writing only; when the key cannot be opened nothing is written and the call still
    // returns S_OK.
    if (key.Open(registry::HKEY_LOCAL_MACHINE,
                 std::string(kPrintersKey) + "\\" + name + "\\PrinterDriverData",
                 registry::KEY_WRITE) == registry::ERROR_SUCCESS) {
        // The same dpi is written as both the horizontal and the vertical resolution.
        key.SetDWORDValue("DpiX", dpi);
        key.SetDWORDValue("DpiY", dpi);
    }
    return com::S_OK;
}

com::HRESULT PreferencesManager::GetPrinterName(std::u16string* value) {
    if (!value) return com::E_FAIL;
    std::string guid;
    com::HRESULT hr = WithSettings([&](Preferences& prefs) {
        guid = prefs.GetPrinterGuid();
        return com::S_OK;
    });
    if (com::Failed(hr)) return hr;
    *value = FindPrinterName(guid);
    return com::S_OK;
}

std::u16string PreferencesManager::FindPrinterName(const std::string& guid) const {
    registry::RegKey printers;
    if (printers.Open(registry::HKEY_LOCAL_MACHINE, kPrintersKey) != registry::ERROR_SUCCESS)
        return {};
    std::string found;
    std::string name;
    // Sub-keys are enumerated by index until EnumKey fails; a printer without a PrinterDriverData
    // key or a GUID value is skipped.
    for (registry::DWORD i = 0; printers.EnumKey(i, name) == registry::ERROR_SUCCESS; ++i) {
        registry::RegKey data;
        if (data.Open(printers, name + "\\PrinterDriverData") != registry::ERROR_SUCCESS) continue;
        std::string value;
        if (data.QueryStringValue("GUID", value) == registry::ERROR_SUCCESS &&
            SameIgnoringCase(value, guid))
            found = name;
    }
    return toUtf16(found);
}

com::HRESULT PreferencesManager::GetInteractiveUser(int32_t* value) {
    if (!value) return com::E_FAIL;
    // Programs reach the console user's session when there is such a user and this process may
    // start programs as that user: it is that user, or it may act for any.
    const std::optional<uid_t> user = platform::consoleUser();
    *value = user && (*user == ::geteuid() || ::geteuid() == 0) ? 1 : 0;
    return com::S_OK;
}

} // namespace corvane::serv
