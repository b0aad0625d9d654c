#pragma once
// The item's text and help text from the interface texts (the localisation archive the
// preferences name), loaded on first use and kept; English texts of our own when the texts
// cannot be read, so the item never shows empty.

#include "corvane-shell/KindTable.h"

#include <string>

namespace corvane::shellext {

std::u16string MenuText(const KindRow& row);
std::u16string HelpText(const KindRow& row);

} // namespace corvane::shellext
