// The slides' hyperlinks: runs of text that share one link, and shapes that are links as a
// whole (action buttons, pictures), each over its own bounds on its slide.

#include "CORVANE/converters/AutomationObjects.h"
#include "CORVANE/converters/powerpoint/PPMetaImporter.h"
#include "CORVANE/converters/powerpoint/SlideJump.h"
#include "platform/debug/DebugOutput.h"

namespace corvane::converters {

namespace {

constexpr int ppMouseClick = 1;

// Two characters belong to the same run only when both address and subaddress match; both empty
// means no link.
struct LinkKey {
    std::u16string address, subAddress;
    bool Empty() const { return address.empty() && subAddress.empty(); }
    bool operator==(const LinkKey&) const = default;
};

// The mouse-click hyperlink of an object with ActionSettings (a shape or a text range).
LinkKey KeyOf(com::IDispatch* object) {
    // Only the mouse-click action settings are read.
    const auto settings = HeldProperty(object, u"ActionSettings");
    const auto click = CollectionItem(settings.get(), ppMouseClick);
    const auto hyperlink = HeldProperty(click.get(), u"Hyperlink");
    return {com::GetProperty(hyperlink.get(), u"Address").ToString(),
            com::GetProperty(hyperlink.get(), u"SubAddress").ToString()};
}

com::ComPtr<com::IDispatch> Characters(com::IDispatch* text, int start, int length) {
    return HeldObject(com::CallMethod(text, u"Characters", {com::Variant(start), com::Variant(length)}));
}

double Number(com::IDispatch* object, std::u16string_view name) {
    return com::GetProperty(object, name).ToR8();
}

} // namespace

bool CPPMetaImporter::CollectLinks() {
    // 1 means internal links only, 2 address links only and 3 both; with any other value the walk
    // still runs, but AddLink drops every link.
    const int choice = ProfileValue("Links");
    internalLinks_ = choice == 1 || choice == 3;
    addressLinks_ = choice == 2 || choice == 3;
    const auto slides = HeldProperty(document_.get(), u"Slides");
    for (int i = 1; i <= slideCount_; ++i) {
        if (!Tick()) return false;
        const auto page = OutputPage(pageMap_, i);
        if (!page) continue;
        const auto shapes = HeldProperty(CollectionItem(slides.get(), i).get(), u"Shapes");
        const int count = CollectionCount(shapes.get());
        for (int j = 1; j <= count; ++j) {
            if (!Tick()) return false;
            com::ComPtr<com::IDispatch> shape;
            try {
                shape = CollectionItem(shapes.get(), j);
            } catch (const std::exception&) {
                // A shape that cannot be fetched is skipped without a log entry.
                continue;
            }
            try {
                // False only when the sink cancelled inside the shape's walk.
                if (!CollectShapeLinks(shape.get(), i, *page)) return false;
            } catch (const std::exception& e) {
                // One shape that cannot be read costs its own links only.
                platform::outputDebugString("Exception occured CPPMetaImporter::CollectMetaInfo: " +
                                            DescribeException(e));
            }
        }
    }
    return true;
}

bool CPPMetaImporter::CollectShapeLinks(com::IDispatch* shape, int slide, int page) {
    // A shape without a text frame is one link over its whole bounds, taken from its own action
    // settings.
    if (!com::GetProperty(shape, u"HasTextFrame").ToBool()) {
        const LinkKey key = KeyOf(shape);
        if (!key.Empty())
            AddLink(key.address, key.subAddress, slide, page, Number(shape, u"Left"), Number(shape, u"Top"),
                    Number(shape, u"Width"), Number(shape, u"Height"));
        return true;
    }
    const auto frame = HeldProperty(shape, u"TextFrame");
    const auto text = HeldProperty(frame.get(), u"TextRange");
    // The character count, which marks the end of the walk.
    const int n = CollectionCount(HeldObject(com::CallMethod(text.get(), u"Characters")).get());
    // Walks character by character, and each run of equal non-empty keys becomes one link.
    // Example: if characters 3 to 6 link to A and 7 links to B, at l = 3 the run grows to length
    // 4, one link covers Characters(3, 4), and the walk goes on at 7.
    for (int l = 1; l <= n;) {
        const LinkKey key = KeyOf(Characters(text.get(), l, 1).get());
        if (key.Empty()) {
            ++l;
            continue;
        }
        int length = 1;
        // One key lookup per character, plus one more just past the run's end.
        while (l + length <= n && KeyOf(Characters(text.get(), l + length, 1).get()) == key)
            ++length;
        const auto run = Characters(text.get(), l, length);
        AddLink(key.address, key.subAddress, slide, page, Number(run.get(), u"BoundLeft"),
                Number(run.get(), u"BoundTop"), Number(run.get(), u"BoundWidth"), Number(run.get(), u"BoundHeight"));
        l += length;
        // Ticks once per run, not once per character.
        if (!Tick()) return false;
    }
    return true;
}

void CPPMetaImporter::AddLink(const std::u16string& address, const std::u16string& subAddress, int slide,
                              int page, double left, double top, double width, double height) {
    std::optional<int> target;
    // An empty address marks a link inside the presentation, resolved from the subaddress.
    if (address.empty()) {
        if (!internalLinks_) return;
        // The subaddress is resolved against the source slide, the slide count and the first slide
        // number.
        const auto targetSlide = LinkedSlide(subAddress, slide, slideCount_, firstSlideNumber_);
        if (targetSlide) target = OutputPage(pageMap_, *targetSlide);
        // A slide that is not printed (or none at all): nothing to go to.
        if (!target) return;
    } else if (!addressLinks_) {
        return;
    }
    LinkView& link = metaJob_->Links().Add();
    link.Location().SetPageNumber(page);
    link.Location().SetRect(left, top, left + width, top + height);
    if (target) {
        link.SetToURL(false);
        link.Destination().SetPageNumber(*target);
        // The destination is a page only, so the rectangle is left at zero.
        link.Destination().SetRect(0, 0, 0, 0);
    } else {
        // With an address, the subaddress is not stored.
        link.SetToURL(true);
        link.SetURL(address);
    }
}

} // namespace corvane::converters
