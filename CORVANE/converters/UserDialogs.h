#pragma once
// Every question the converter side asks the user, as one set of services. The user-interface
// library provides the dialogs (SetUserDialogs); an unattended run installs answers given in
// advance for the length of one call (ScopedUserDialogs). Texts are never passed here: each
// dialog and message is named by its interface-text path and the implementation looks it up.

#include "platform/com/Interfaces.h"
#include "platform/com/RefCounted.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace corvane::converters {

// The icon of a message box (MB_ICONINFORMATION, MB_ICONEXCLAMATION, MB_ICONSTOP,
// MB_ICONQUESTION).
enum class MessageIcon { Information, Warning, Error, Question };

// Interface-text paths of the messages the converters show.
namespace messages {
inline constexpr std::string_view kCaption = "MainSettings\\Application\\Messages\\MsgCaption";
inline constexpr std::string_view kWrongPassword =
    "MainSettings\\Application\\Messages\\MsgWrngPassw";
inline constexpr std::string_view kPageRange = "MainSettings\\Application\\Messages\\MsgPageRange";
inline constexpr std::string_view kOpenFailed =
    "MainSettings\\Application\\Messages\\MsgErrOpenDoc";
inline constexpr std::string_view kFileWriteProtected =
    "MainSettings\\Application\\Messages\\MsgFileWriteProt";
inline constexpr std::string_view kUncPath = "MainSettings\\Application\\Messages\\MsgUNCPath";
} // namespace messages

// Interface entry of the text-input dialog that asks for a protected document's password.
inline constexpr std::string_view kOpenPasswordDialog =
    "MainSettings\\Application\\Dialogs\\OpenPasswordDialog";

class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // The text-input dialog (CInputTextDialog) of the interface entry `entryPath`, showing `text`
    // at first; in password mode every character shows as "*". True on OK, with the entered
    // text in `text`; false on Cancel.
    virtual bool AskText(std::string_view entryPath, bool passwordMode, std::u16string& text) = 0;

    // The PDF-password dialog (CPasswordDialog): the groups asked for are enabled, the others
    // disabled. True on OK with the entered passwords (those asked for); false on Cancel.
    virtual bool AskPdfPasswords(bool askOpen, bool askPermissions, std::u16string& openPassword,
                                 std::u16string& permissionsPassword) = 0;

    // The page-range dialog (CPageRangeDialog), starting with `rangeText`; OK is enabled only
    // while `acceptable` accepts the text. True on OK with the text in `rangeText`.
    virtual bool AskPageRange(std::u16string& rangeText,
                              const std::function<bool(std::u16string_view)>& acceptable) = 0;

    // The sheet dialog of the Excel converter (CPageRangeExDlg) over `workbook`'s Sheets: the
    // chosen sheet object, or empty on Cancel.
    virtual com::ComPtr<com::IDispatch> ChooseSheet(com::IDispatch* workbook) = 0;

    // A message box with OK, titled by messages::kCaption, whose text is the interface text at
    // `messagePath` ("%NL%" a line break).
    virtual void ShowMessage(std::string_view messagePath, MessageIcon icon) = 0;
};

// Registers the user interface's dialogs for the process (replacing earlier ones).
void SetUserDialogs(std::shared_ptr<UserDialogs> dialogs);

// The dialogs in force: the scoped ones when installed, else the registered ones. Throws
// std::runtime_error when neither exists.
UserDialogs& Dialogs();

// Puts other dialogs in front of the registered ones until the object is destroyed.
class ScopedUserDialogs {
public:
    explicit ScopedUserDialogs(std::shared_ptr<UserDialogs> dialogs);
    ~ScopedUserDialogs();
    ScopedUserDialogs(const ScopedUserDialogs&) = delete;
    ScopedUserDialogs& operator=(const ScopedUserDialogs&) = delete;

private:
    std::shared_ptr<UserDialogs> previous_;
};

} // namespace corvane::converters
