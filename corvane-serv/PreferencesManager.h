#pragma once
// The service's settings as the other processes see them: the preferences, the profiles, the data
// paths and the virtual printer's name and resolution. Each method returns an HRESULT; a failure
// that carries a text leaves it in ErrorText() for the caller's error information.

#include "corvane-serv/ServiceState.h"

#include <cstdint>
#include <string>

namespace corvane::serv {

// The registry key below HKEY_LOCAL_MACHINE under which each printer has a sub-key.
inline constexpr const char* kPrintersKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";

class PreferencesManager {
public:
    explicit PreferencesManager(ServiceState& service) : service_(service) {}

    // 1–5: E_FAIL while the service is not ready.
    com::HRESULT AddBSTRAttribute(const std::u16string& path, const std::u16string& value);
    com::HRESULT GetBSTRAttribute(const std::u16string& path, std::u16string* value);
    com::HRESULT GetInterfaceDir(std::u16string* value);
    com::HRESULT GetInterfaceFile(std::u16string* value);
    com::HRESULT GetHelpPath(std::u16string* value);
    // 6–8: the profiles; 7 and 8 save the profile file at once.
    com::HRESULT GetProfiles(std::u16string* value);
    // E_INVALIDARG, the profiles unchanged, when the text is not an XML element. 7 and 8 give
    // E_FAIL when the profile file cannot be written (the service keeps the change).
    com::HRESULT AddProfile(const std::u16string& profile);
    com::HRESULT ChangeProfiles(const std::u16string& profiles);
    // 9–10: the file-name settings element; SetFNSettings gives E_INVALIDARG, the settings
    // unchanged, for a text that is not a FileNameSettings element.
    com::HRESULT SetFNSettings(const std::u16string& value);
    com::HRESULT GetFNSettings(std::u16string* value);
    // 11–16: colours as 0x00BBGGRR; 0 when missing.
    com::HRESULT GetDefColor(uint32_t* value);
    com::HRESULT GetRevInsertColor(uint32_t* value);
    com::HRESULT GetRevDeleteColor(uint32_t* value);
    com::HRESULT GetRevReplaceColor(uint32_t* value);
    com::HRESULT GetRevFormatColor(uint32_t* value);
    com::HRESULT GetFootnotesColor(uint32_t* value);
    // 17–18: the Data folder and this program's folder, each ending with a backslash.
    com::HRESULT GetDataPath(std::u16string* value);
    com::HRESULT GetModulePath(std::u16string* value);
    // 19: writes DpiX and DpiY of the product's printer; S_OK also when it has no key.
    com::HRESULT SetPrinterDPI(uint32_t dpi);
    // 20: the printer whose PrinterDriverData carries the product's printer GUID (ignoring case;
    // the last one listed when several do); empty when none.
    com::HRESULT GetPrinterName(std::u16string* value);
    // 21: 1 when programs can be started in the console user's session, otherwise 0.
    com::HRESULT GetInteractiveUser(int32_t* value);

    // The text of the last failure on this thread; empty when it carried none.
    static const std::string& ErrorText();

private:
    template <class Work> com::HRESULT ReadyGuarded(const char* unknownText, Work&& work);
    template <class Read> com::HRESULT ReadyText(std::u16string* value, Read&& read);
    template <class Work> com::HRESULT WithSettings(Work&& work);
    com::HRESULT Colour(uint32_t* value, const char* attribute);
    com::HRESULT ProfilesSaved();
    std::u16string FindPrinterName(const std::string& guid) const;

    ServiceState& service_;
};

} // namespace corvane::serv
