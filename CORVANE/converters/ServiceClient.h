#pragma once
// The converters' calls into the conversion service (corvane-serv): handing in a meta-job, and
// the preferences manager's settings, profiles, colours and printer. Each call creates the
// service's object with CoCreateInstance (all server contexts) and OleRun, which starts the
// service through activation when it is not running.

#include "platform/com/Interfaces.h"
#include "platform/com/RefCounted.h"

#include <cstdint>
#include <string>

namespace corvane::converters {

// Hands a meta-job to the service's CorvaneDocManager (AddMetaJob). Throws std::runtime_error
// "Can't get ICorvaneDocManager interface" with the cause nested (std::throw_with_nested) when
// the object cannot be created or lacks the interface, and the call's ComError when the service
// refuses the job.
void SubmitMetaJob(const std::u16string& guid, const std::u16string& xml);

// The service's PreferencesManager, created on construction. Every method throws ComError (with
// the service's error text) when the call fails.
class ServicePreferences {
public:
    // Throws std::runtime_error "Can't get IPreferencesManager interface" with the cause nested.
    ServicePreferences();

    std::u16string GetProfiles();
    void ChangeProfiles(const std::u16string& profiles);
    void AddProfile(const std::u16string& profile);
    std::u16string GetFNSettings();
    void SetFNSettings(const std::u16string& settings);
    // A colour as 0x00BBGGRR, by its method: "GetDefColor", "GetRevInsertColor",
    // "GetRevDeleteColor", "GetRevReplaceColor", "GetRevFormatColor", "GetFootnotesColor".
    uint32_t Colour(std::u16string_view method);
    std::u16string GetDataPath();
    std::u16string GetModulePath();
    void SetPrinterDPI(uint32_t dpi);
    std::u16string GetPrinterName();

    com::IDispatch* Dispatch() const { return manager_.get(); }

private:
    com::ComPtr<com::IDispatch> manager_;
};

// The virtual printer's name, asked from the service once per process and kept (an empty answer
// is not kept, so a printer installed later is found).
std::u16string VirtualPrinterName();

} // namespace corvane::converters
