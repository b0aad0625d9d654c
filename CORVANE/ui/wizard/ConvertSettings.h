#pragma once
// Page 0 of the wizard, CConvertSettings: the document to convert (chosen with an open-file
// dialog when the conversion was started for a file), the PDF file to create (proposed from the
// document and the file-name settings, changed with a save-file dialog that refuses network
// paths), the conversion profile, and whether the PDF opens when it is done.

#include "CORVANE/ui/dialog/InterfaceDialog.h"

#include <functional>

namespace corvane::converters {
class DocManager;
class ProfileSession;
class ServicePreferences;
} // namespace corvane::converters

namespace corvane::ui {

class CConvertSettings : public InterfaceDialog {
public:
    struct Wizard {
        std::function<void()> documentOpened;             // a source document was opened
        std::function<void(int profileId)> selectProfile; // the profile list chose another one
    };

    // `preferences` may be none (the service could not be reached): the preview switch then
    // stays hidden.
    CConvertSettings(const UiResources& ui, int16_t runType, int hostKind,
                     converters::DocManager* manager, converters::ProfileSession& profiles,
                     converters::ServicePreferences* preferences, Wizard wizard,
                     QWidget* parent = nullptr);

    // Shows the document's paths: its own, and the proposed PDF (stored as the output path).
    void ShowDocumentInfo();
    // Proposes the output path again (the file-name settings changed).
    void RecomputeOutputPath();
    // Fills the profile list from the store and selects the current profile.
    void RefreshProfiles();
    // The save-file dialog for the PDF, starting at `path`; the chosen path, or nothing when
    // cancelled. With `refuseUnc` a network path is refused with its message.
    std::optional<std::u16string> AskOutputFile(const std::u16string& path, bool refuseUnc);
    bool HasDocument() const { return hasDocument_; }

private:
    void ChooseSource();
    void ChooseOutput();
    bool Open(const std::u16string& path);
    void SetOutputPath(const std::u16string& path);

    int16_t runType_;
    int hostKind_;
    converters::DocManager* manager_;
    converters::ProfileSession& profiles_;
    converters::ServicePreferences* preferences_;
    Wizard wizard_;
    bool hasDocument_ = false;
    bool filling_ = false;
};

} // namespace corvane::ui
