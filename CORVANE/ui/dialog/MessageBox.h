#pragma once
// Message boxes with the buttons and icons of the classic flags. The texts are interface texts
// (the message and the title); the buttons are the platform's own.

#include "CORVANE/ui/UiResources.h"

#include <QString>
#include <string_view>

class QWidget;

namespace corvane::ui {

inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;

// The title of every message box: "MainSettings\Application\Messages\MsgCaption".
inline constexpr std::string_view kMessageCaptionPath =
    "MainSettings\\Application\\Messages\\MsgCaption";

// Shows `text` with `title`, the buttons and icon of `flags`; the id of the button pressed
// (IDOK, IDCANCEL, IDYES, IDNO). The first button is the default; Escape chooses Cancel, or No
// when there is no Cancel.
int ShowMessageBox(QWidget* owner, const QString& text, const QString& title, unsigned flags);

// The same with the message text at `messagePath` and the title "MsgCaption".
int ShowMessage(QWidget* owner, const UiResources& ui, std::string_view messagePath,
                unsigned flags);

} // namespace corvane::ui
