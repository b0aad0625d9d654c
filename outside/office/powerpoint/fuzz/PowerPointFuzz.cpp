// Any bytes opened as a presentation: the package, the presentation model with its inheritance,
// text layout and the first slides drawn. Legacy files are never converted here.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "outside/office/package/Package.h"
#include "outside/office/powerpoint/layout/SlidePainter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("CORVANE_SOFFICE", "/nonexistent/soffice", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace corvane::office;
    try {
        OpenOptions options;
        options.limits.maxTotalSize = 64 << 20;
        options.limits.maxEntrySize = 16 << 20;
        const Package package = Package::fromBytes(std::vector<uint8_t>(data, data + size), options);
        if (package.kind() != DocumentKind::PowerPoint)
            return 0;
        const powerpoint::Presentation deck = powerpoint::readPresentation(package);
        for (size_t s = 0; s < deck.slides.size() && s < 4; ++s) {
            print::PageCanvas canvas(deck.slideWidth, deck.slideHeight, 72);
            powerpoint::paintSlide(canvas, deck, s, {.comments = true}, [](const std::string&) { return nullptr; });
            canvas.finish();
        }
    } catch (const PackageError&) {
    } catch (const xml::XmlError&) {
    }
    return 0;
}
