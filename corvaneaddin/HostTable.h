#pragma once
// The add-in's own texts and the per-host table: which toolbar, button and menu bar it puts into
// Word, Excel and PowerPoint. The names must stay the same from one version to the next: the
// host keeps the command bars across starts, and the add-in finds its toolbar by name.

#include "platform/com/Interfaces.h"

#include <optional>
#include <string>

namespace corvane::addin {

// Host kinds, numbered as the converters' ApplType.
enum class HostKind { Word = 0, Excel = 1, PowerPoint = 2 };

// The string table (English, fixed).
inline constexpr char16_t kToolbarName[] = u"corvane";
inline constexpr char16_t kButtonCaption[] = u"Convert to PDF file";
// The add-in's friendly name and description in the add-in keys.
inline constexpr char kFriendlyName[] = "corvane PDF converter";

struct HostRow {
    HostKind kind;
    const char16_t* toolbarName; // also the menu's pop-up caption
    const char16_t* caption;     // the button's caption, also its Tag
    int bitmapId;                // the button face
    const char16_t* menuBar;     // the menu bar that gets the pop-up
    const char* registryName;    // "Word": the application's name under the Office keys
};

const HostRow& RowOf(HostKind kind);

// The host kind of an Application object from its "Name": exactly "Microsoft Word",
// "Microsoft Excel" or "Microsoft PowerPoint"; none for anything else or when Name fails.
std::optional<HostKind> HostKindOf(com::IDispatch* application);

} // namespace corvane::addin
