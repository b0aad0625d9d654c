/*
 * Keeps decoded pictures cached per presentation, opens and closes presentations in the shared
 * PowerPoint state, and prints slides. printSlides picks the printer named in the print options,
 * builds a list of 1-based slide numbers, and hands it to paintSlides. paintSlides asks for one
 * page per slide at the deck's slide size, paints that slide onto it, and passes the page to a
 * callback.
 */
#include "outside/office/powerpoint/automation/PowerPointState.h"

#include <algorithm>

#include "outside/office/common/OfficeErrors.h"
#include "outside/office/print/Printer.h"
#include "platform/text/Utf16.h"

namespace corvane::office::powerpoint {

// Every lookup is cached, including a null result for a part that is absent or fails to decode, so
// each part is read at most once.
std::shared_ptr<const print::Picture> OpenPresentation::picture(const std::string& part)
{
    auto it = pictures_.find(part);
    if (it != pictures_.end())
        return it->second;
    std::shared_ptr<const print::Picture> decoded;
    try {
        if (package && package->hasPart(part))
            decoded = print::Picture::decode(package->partBytes(part));
    } catch (const PackageError&) {
    }
    pictures_[part] = decoded;
    return decoded;
}

std::shared_ptr<OpenPresentation> PowerPointState::open(const std::filesystem::path& file)
{
    auto p = std::make_shared<OpenPresentation>();
    // The stored path is absolute and normalized, whatever form the caller passed.
    p->file = std::filesystem::absolute(file).lexically_normal();
    try {
        p->package = std::make_unique<Package>(Package::open(file));
        if (p->package->kind() != DocumentKind::PowerPoint)
            throw PackageError(PackageError::Kind::NotOfficeDocument, "The file is not a PowerPoint presentation");
        p->deck = readPresentation(*p->package);
    } catch (const PackageError& e) {
        raiseOpenError(DocumentKind::PowerPoint, e, file);
    } catch (const xml::XmlError& e) {
        // XML parse failures are reported as a damaged package.
        raiseOpenError(DocumentKind::PowerPoint, PackageError(PackageError::Kind::Damaged, e.what()), file);
    }
    presentations.push_back(p);
    // The newly opened presentation becomes the active one.
    active = p;
    return p;
}

void PowerPointState::close(const std::shared_ptr<OpenPresentation>& p)
{
    p->closed = true;
    std::erase(presentations, p);
    // Active falls back to the most recently opened presentation still open, or null when none
    // remain.
    if (active == p)
        active = presentations.empty() ? nullptr : presentations.back();
}

void printSlides(OpenPresentation& p, int from, int to)
{
    std::optional<print::Printer> target;
    try {
        target = print::Printer::byName(p.print.activePrinter);
    } catch (const print::PrinterError& e) {
        raiseOfficeError(com::E_FAIL, std::string("Presentation.PrintOut : ") + e.what());
    }
    const int count = int(p.deck.slides.size());
    std::vector<int> slides;
    // An explicit from/to overrides the print ranges, and a value of 0 or less leaves that end
    // open: from 2, to 0 with 5 slides gives 2 to 5.
    if (from > 0 || to > 0) {
        for (int s = std::max(1, from); s <= (to > 0 ? std::min(to, count) : count); ++s) slides.push_back(s);
    } else if (p.print.rangeType == 4) {
        for (const auto& [a, b] : p.print.ranges) {
            if (a <= b)
                for (int s = std::max(1, a); s <= std::min(b, count); ++s) slides.push_back(s);
            else
                for (int s = std::min(a, count); s >= std::max(1, b); --s) slides.push_back(s);
        }
    } else {
        for (int s = 1; s <= count; ++s) slides.push_back(s);
    }
    if (slides.empty())
        raiseOfficeError(com::E_FAIL, "Presentation.PrintOut : There are no slides to print");
    print::PrintJob job = target->start(u"Microsoft PowerPoint - " + platform::toUtf16(p.file.filename().string()));
    paintSlides(
        p, slides, [&](double width, double height) { return target->newPage(width, height); },
        [&](print::PageCanvas& page) { job.addPage(page); });
    job.finish();
}

void paintSlides(OpenPresentation& p, const std::vector<int>& slides,
                 const std::function<print::PageCanvas(double widthPt, double heightPt)>& newPage,
                 const std::function<void(print::PageCanvas&)>& done)
{
    for (int s : slides) {
        print::PageCanvas page = newPage(p.deck.slideWidth, p.deck.slideHeight);
        // Slide numbers are 1-based, so they are turned into 0-based indexes here.
        paintSlide(page, p.deck, size_t(s - 1), {.comments = p.print.printComments},
                   [&](const std::string& part) { return p.picture(part); });
        done(page);
    }
}

} // namespace corvane::office::powerpoint
