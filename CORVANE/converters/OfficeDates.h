#pragma once
// The date a note gets when its document keeps none of its own: the document's last save, or
// now for a document never saved.

#include "platform/com/Interfaces.h"

namespace corvane::converters {

// The built-in property "Last Save Time" of `document` as an OLE date; now (local time) when the
// document has no Path (never saved) or the property cannot be read.
double LastSaveTimeOrNow(com::IDispatch* document);

} // namespace corvane::converters
