// libFuzzer target: any bytes opened as a package and, when it is a Word document, read, laid
// out and drawn page by page. Nothing may crash, hang or grow without bound.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "outside/office/package/Package.h"
#include "outside/office/print/PageCanvas.h"
#include "outside/office/word/layout/LayoutEngine.h"
#include "outside/office/word/model/DocumentReader.h"
#include "outside/office/word/render/PageRenderer.h"

using namespace corvane::office;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        Package package = Package::fromBytes(std::vector<uint8_t>(data, data + size));
        if (package.kind() != DocumentKind::Word) return 0;
        word::WordDocument doc;
        word::readDocument(package, doc);
        const word::DocumentLayout layout = word::layoutDocument(doc);
        word::PageRenderer renderer(doc, layout);
        for (size_t p = 0; p < layout.pages.size() && p < 8; ++p) {
            print::PageCanvas canvas(layout.pages[p].width, layout.pages[p].height, 96);
            renderer.render(p, canvas);
            canvas.finish();
        }
    } catch (const PackageError&) {
    }
    return 0;
}
