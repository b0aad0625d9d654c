#pragma once
// Draws laid-out pages onto the print canvas: text pieces with the advances the layout measured
// (so each character lands where position queries said), tab leaders, list labels, page-number
// fields, pictures, check boxes, rules, fills, shapes and the markup of tracked changes.

#include <memory>
#include <vector>

#include "outside/office/print/PageCanvas.h"
#include "outside/office/print/Picture.h"
#include "outside/office/word/layout/FontSource.h"
#include "outside/office/word/layout/PageLayout.h"
#include "outside/office/word/model/WordDocument.h"

namespace corvane::office::word {

struct RenderOptions {
    bool draft = false; // leave pictures out
};

class PageRenderer {
public:
    PageRenderer(const WordDocument& doc, const DocumentLayout& layout, RenderOptions options = {});
    // Draws page `index` (0-based) of the layout.
    void render(size_t index, print::PageCanvas& canvas);

private:
    void drawLine(const LineBox& line, print::PageCanvas& canvas);
    void drawDecoration(const Decoration& d, print::PageCanvas& canvas);
    const print::Picture* picture(int32_t image);
    print::FontSpec fontOf(uint32_t format, double size) const;
    int32_t revisionAt(const Story& story, uint32_t pos) const;

    const WordDocument& doc_;
    const DocumentLayout& layout_;
    RenderOptions options_;
    FontSource fonts_;
    std::vector<std::shared_ptr<const print::Picture>> pictures_;
    std::vector<bool> decoded_;
};

} // namespace corvane::office::word
