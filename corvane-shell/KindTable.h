#pragma once
// The kinds of file the context-menu entry is offered for, with what each needs: the Office
// application that must be present, the interface texts of the item, its bitmap and the
// launcher's switch.

#include <optional>
#include <string_view>

namespace corvane::shellext {

struct KindRow {
    int kind;                  // 0 Word, 1 Excel, 2 PowerPoint (the converters' ApplType)
    const char* extension;     // ".doc", compared without regard to letter case
    const char* application;   // "Word": the name under the Office registry keys
    const char* menuTextPath;  // the item's text in the interface texts
    const char* helpTextPath;  // the help text shown for the item
    const char* fallbackMenuText; // when the interface texts cannot be read
    const char* fallbackHelpText;
    int bitmapId;
    const char* launcherSwitch; // "/word"
};

// In the order extensions are compared: ".ppt", ".doc", ".xls".
const KindRow* KindRows(size_t& count);
const KindRow* RowOfKind(int kind);

// The row whose extension `path` ends with (after its last dot, letter case ignored).
const KindRow* RowOfPath(std::string_view path);

} // namespace corvane::shellext
