#pragma once
// What the converters' unit tests stand on: the repository's interface texts, a profile list,
// dialogs that answer from a script, and the conversion service's two classes served in this
// process, recording what they were handed.

#include "CORVANE/converters/UserDialogs.h"
#include "platform/com/Variant.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace corvane::converters::testing {

// The texts of data/interface.xml for Texts().
void UseRepositoryTexts();

// Loads the process's profile session from a document with one profile (ID 0) whose Word
// element carries `wordAttributes` and whose PDF Info carries `info` (attributes text).
void UseProfile(const std::string& wordAttributes, const std::string& info = {});

// The same profile with the settings of `application` ("Excel", "PowerPoint") in place of Word's.
void UseProfileOf(const std::string& application, const std::string& attributes);

// Answers from queues; records every question.
class ScriptedDialogs : public UserDialogs {
public:
    std::deque<std::optional<std::u16string>> texts; // none: Cancel
    std::optional<std::pair<std::u16string, std::u16string>> pdfPasswords;
    std::optional<std::u16string> pageRange;
    std::vector<std::string> asked;    // "text:<entry>", "pdf:<open><permissions>", "range", "sheet"
    std::vector<std::string> messages; // message paths shown

    bool AskText(std::string_view entryPath, bool passwordMode, std::u16string& text) override;
    bool AskPdfPasswords(bool askOpen, bool askPermissions, std::u16string& openPassword,
                         std::u16string& permissionsPassword) override;
    bool AskPageRange(std::u16string& rangeText,
                      const std::function<bool(std::u16string_view)>& acceptable) override;
    int sheet = 0; // the sheet the sheet dialog chooses (Sheets.Item); 0: Cancel
    com::ComPtr<com::IDispatch> ChooseSheet(com::IDispatch* workbook) override;
    void ShowMessage(std::string_view messagePath, MessageIcon) override {
        messages.emplace_back(messagePath);
    }
};

// Installs ScriptedDialogs for the life of the object.
struct DialogScript {
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    ScopedUserDialogs scope{dialogs};
    ScriptedDialogs* operator->() { return dialogs.get(); }
};

// The service's CorvaneDocManager and PreferencesManager served in this process while the object
// lives.
class FakeService {
public:
    FakeService();
    ~FakeService();

    struct State {
        std::vector<std::pair<std::u16string, std::u16string>> metaJobs; // (GUID, text)
        std::u16string printerName = u"corvane PDF";
        std::vector<uint32_t> dpis;
        std::u16string fileNameSettings;
        std::u16string profiles;
        // The colours of the Get...Color methods, by method name (0x00BBGGRR).
        std::map<std::u16string, uint32_t> colours = {
            {u"GetDefColor", 0x80FFFF},       {u"GetRevInsertColor", 0xFF0000},
            {u"GetRevDeleteColor", 0x0000FF}, {u"GetRevReplaceColor", 0x008000},
            {u"GetRevFormatColor", 0x800080}, {u"GetFootnotesColor", 0x808080}};
        bool refuseMetaJobs = false;
        bool refusePrinterDpi = false;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
};

} // namespace corvane::converters::testing
