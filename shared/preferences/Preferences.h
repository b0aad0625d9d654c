#pragma once
// The machine-wide settings file "preferences.dat" in the Data folder: loaded when the object is
// created and written back when it is destroyed. Values are addressed by value paths; the typed
// readers below know each key's kind (path, flag, number, text, colour).
//
// Every reader throws XmlLogicError ("Can’t get root node", code 9) when the file was missing or
// unparsable. A missing key reads as empty: no path, 0, false.

#include "shared/data/ApplicationPaths.h"
#include "shared/xml/XmlDocument.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// The keys of "preferences.dat".
namespace prefkeys {
inline constexpr std::string_view kDataBasePath = "DataBase\\Path";
inline constexpr std::string_view kDataBaseCache = "DataBase\\Cache";
inline constexpr std::string_view kPrinterGuid = "Printer\\GUID";
inline constexpr std::string_view kWaitTime = "WaitTime\\Value";
inline constexpr std::string_view kProfilesPath = "Profiles\\Path";
inline constexpr std::string_view kLocalization = "UserInterface\\Localization";
inline constexpr std::string_view kInterfaceDir = "UserInterface\\Dir";
inline constexpr std::string_view kInterfaceFile = "UserInterface\\File";
inline constexpr std::string_view kHelp = "UserInterface\\Help";
inline constexpr std::string_view kStdStamps = "PDFLib\\StdStamps";
inline constexpr std::string_view kStdColors = "PDFLib\\StdColors";
inline constexpr std::string_view kStdForms = "PDFLib\\StdForms";
inline constexpr std::string_view kStdComments = "PDFLib\\StdComments";
inline constexpr std::string_view kPreview = "PDFPreview\\Value";
inline constexpr std::string_view kLiveUpdateProgram = "LiveUpdate\\Program";
inline constexpr std::string_view kLiveUpdateScriptPath = "LiveUpdate\\ScriptPath";
// Elements directly under the root.
inline constexpr std::string_view kFileNameSettings = "FileNameSettings";
inline constexpr std::string_view kDefaultSettings = "DefaultSettings";
} // namespace prefkeys

class Preferences {
public:
    // Loads the Data folder's "preferences.dat".
    explicit Preferences(const ApplicationPaths& paths = ApplicationPaths::Instance());
    // Writes the file back when it had been read (a file that could not be read is left as it
    // is rather than replaced by nothing).
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // Data folder + "preferences.dat".
    const std::string& FilePath() const { return filePath_; }
    XmlDocument& Document() { return document_; }

    std::string Get(std::string_view path) const;
    void Set(std::string_view path, std::string_view value);

    // Path-valued key: the Data folder followed by the value; empty when the value is empty.
    std::string GetPath(std::string_view key) const;
    // Number-valued key read leniently (leading digits; none give 0).
    int GetNumber(std::string_view key) const;
    // Flag-valued key: non-zero is true.
    bool GetFlag(std::string_view key) const;
    // Colour attribute `name` of the element DefaultSettings, as 0x00BBGGRR; 0 when missing.
    uint32_t GetDefaultColor(std::string_view name) const;

    std::string GetDataBasePath() const { return GetPath(prefkeys::kDataBasePath); }
    bool GetDataBaseCache() const { return GetFlag(prefkeys::kDataBaseCache); }
    std::string GetPrinterGuid() const { return Get(prefkeys::kPrinterGuid); }
    // Milliseconds; a negative value reads as 0.
    uint32_t GetWaitTime() const;
    std::string GetProfilesPath() const { return GetPath(prefkeys::kProfilesPath); }
    std::string GetLocalizationPath() const { return GetPath(prefkeys::kLocalization); }
    // The interface folder resolved and followed by a backslash; empty when not configured.
    std::string GetInterfaceDir() const;
    // The interface file name, unresolved.
    std::string GetInterfaceFile() const { return Get(prefkeys::kInterfaceFile); }
    std::string GetHelpPath() const { return GetPath(prefkeys::kHelp); }
    std::string GetStdStampsPath() const { return GetPath(prefkeys::kStdStamps); }
    std::string GetStdColorsPath() const { return GetPath(prefkeys::kStdColors); }
    std::string GetStdFormsPath() const { return GetPath(prefkeys::kStdForms); }
    std::string GetStdCommentsPath() const { return GetPath(prefkeys::kStdComments); }
    bool GetPreview() const { return GetFlag(prefkeys::kPreview); }
    void SetPreview(bool on) { Set(prefkeys::kPreview, on ? "1" : "0"); }
    std::string GetLiveUpdateProgram() const { return Get(prefkeys::kLiveUpdateProgram); }
    std::string GetLiveUpdateScriptPath() const { return Get(prefkeys::kLiveUpdateScriptPath); }

    uint32_t GetDefColor() const { return GetDefaultColor("Color"); }
    uint32_t GetRevInsertColor() const { return GetDefaultColor("RevisionsInsertColor"); }
    uint32_t GetRevDeleteColor() const { return GetDefaultColor("RevisionsDeleteColor"); }
    uint32_t GetRevReplaceColor() const { return GetDefaultColor("RevisionsReplaceColor"); }
    uint32_t GetRevFormatColor() const { return GetDefaultColor("RevisionsFormatColor"); }
    uint32_t GetFootnotesColor() const { return GetDefaultColor("FootnotesColor"); }

    // The element FileNameSettings serialised alone as a document; empty when it is missing.
    std::string GetFileNameSettings() const;
    // Replaces the element FileNameSettings with the one in `xml` (UTF-8 text whose root is
    // FileNameSettings). Throws std::invalid_argument, leaving the settings as they were, when
    // the text does not parse or holds another element.
    void SetFileNameSettings(std::string_view xml);

private:
    XmlNode& Root() const;

    ApplicationPaths paths_;
    std::string filePath_;
    XmlDocument document_;
};

} // namespace corvane
