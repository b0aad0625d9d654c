#pragma once
// Writes the form fields: controls of one kind and name become one field whose widgets lie on the
// pages; the interactive form dictionary lists the fields.

#include <qpdf/QPDFObjectHandle.hh>

#include "outside/pdf/Control.h"

namespace pdf::detail {

class SaveContext;

class FormWriter {
public:
    explicit FormWriter(SaveContext& context) : context_(context) {}
    // Appends the widgets to `annots` (one array per page index) and sets the catalog's
    // /AcroForm. Nothing is written when the document has no controls.
    void write(std::vector<QPDFObjectHandle>& annots);

private:
    SaveContext& context_;
};

} // namespace pdf::detail
