/*
 * Builds a document and owns every object in it. Each object made with the document-bound new, or
 * handed over through Adopt, goes through Register into owned_ and is freed when the document
 * goes. AddPage reads a metafile and works out the media box and the rectangle the frame is played
 * into. It then records the page and passes the metafile with its play options to the page store.
 * Save first waits on the store through ProcessFonts, then runs the writer, and keeps any failure
 * in lastError_ instead of throwing it.
 */
#include "outside/pdf/Document.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "outside/pdf/detail/PageStore.h"
#include "outside/pdf/detail/DocumentWriter.h"
#include "outside/pdf/detail/Strings.h"
#include "platform/emf/Player.h"

namespace pdf {

CPDFDocument::CPDFDocument(unsigned short majorVersion, unsigned short minorVersion,
                           bool optimizeForWeb)
    : pageStore_(std::make_unique<detail::PageStore>())
{
    info_.majorVersion = majorVersion;
    info_.minorVersion = minorVersion;
    info_.optimizeForWeb = optimizeForWeb ? 1 : 0;
    // The root is made with the document-bound new, so the CPDFObject constructor has already put
    // it in owned_ when the pointer is stored here.
    outlines_ = new (this, nullptr) CPDFOutlineItem(this, u"");
}

CPDFDocument::~CPDFDocument()
{
    pageStore_.reset();
    // Newest first: an object never outlives what was made before it.
    while (!owned_.empty())
        owned_.pop_back();
}

void CPDFDocument::Register(CPDFObject* object)
{
    // Register does not check for duplicates; Adopt's owner test is what keeps an object from
    // being entered twice.
    object->owner_ = this;
    owned_.emplace_back(object);
}

void CPDFDocument::Unregister(CPDFObject* object)
{
    auto it = std::find_if(owned_.begin(), owned_.end(),
                           [object](const auto& owned) { return owned.get() == object; });
    if (it != owned_.end()) {
        // release comes before erase so the unique_ptr does not delete the block; the placement
        // delete that calls this frees the memory itself.
        it->release();
        owned_.erase(it);
    }
}

void CPDFDocument::Adopt(CPDFObject* object)
{
    // Null, and any object made with this document's new (its owner_ is already this), need
    // nothing.
    if (!object || object->owner_ == this)
        return;
    if (object->owner_)
        throw std::invalid_argument("the object belongs to another document");
    Register(object);
}

void CPDFDocument::SetStorage(int kind, const std::u16string& folder)
{
    // A second call for the same kind replaces the earlier folder.
    storage_[kind] = folder;
}

std::u16string CPDFDocument::GetStorage(int kind) const
{
    auto it = storage_.find(kind);
    // A kind never recorded answers an empty string.
    return it == storage_.end() ? std::u16string() : it->second;
}

CPDFPage* CPDFDocument::AddPage(const std::u16string& path, IPDFProgressSink* progress,
                                bool keepAspect, const RectF& rect)
{
    // The path is converted once; the same UTF-8 string loads the metafile and becomes the page's
    // source path.
    const std::string file = detail::utf8(path);
    std::shared_ptr<const corvane::emf::Metafile> metafile;
    try {
        metafile = std::make_shared<const corvane::emf::Metafile>(corvane::emf::Metafile::fromFile(file));
    } catch (const std::exception&) {
        // Any std::exception while reading means nothing is added and no page is registered.
        return nullptr;
    }
    const corvane::emf::PageSize frame = corvane::emf::pageSize(metafile->header());
    // Written as a negation so a NaN width or height is rejected as well as zero or negative ones.
    if (!(frame.width > 0 && frame.height > 0))
        return nullptr;

    // The media box, and where in it the frame is played.
    RectF media(0, 0, frame.width, frame.height);
    RectF content = media;
    // Only rect's size is used; its X and Y are ignored and the media box starts at the origin.
    if (!rect.IsEmptyArea()) {
        media = RectF(0, 0, rect.Width, rect.Height);
        content = media;
        if (keepAspect) {
            // Example: a frame of 200 × 100 in a rect of 300 × 300 gives scale min(1.5, 3) = 1.5,
            // so content is 300 × 150 at X 0, Y 75.
            const double scale = std::min(rect.Width / frame.width, rect.Height / frame.height);
            content.Width = frame.width * scale;
            content.Height = frame.height * scale;
            content.X = (rect.Width - content.Width) / 2;
            content.Y = (rect.Height - content.Height) / 2;
        }
    }

    corvane::emf::PlayOptions options;
    options.x = content.X;
    // Turns the lower-left y into a top-based y: with the example, 300 − 75 − 150 = 75. Without a
    // rect, content equals media and y is 0.
    options.y = media.Height - content.Y - content.Height; // the player measures from the top
    options.width = content.Width;
    options.height = content.Height;
    // The page is document-bound, and its constructor adds the MediaBox entry.
    auto* page = new (this, nullptr) CPDFPage(this, file, media);
    page->contentBox_ = content;
    pages_.push_back(page);
    // The index is the slot just pushed, so the store's numbering matches pages_.
    pageStore_->add(pages_.size() - 1, std::move(metafile), options, media.Width, media.Height);
    if (progress)
        progress->OnProgress(1, 1);
    return page;
}

CPDFPage* CPDFDocument::GetPage(int index) const
{
    // Negative and past-the-end indices give null instead of touching the vector.
    if (index < 0 || static_cast<size_t>(index) >= pages_.size())
        return nullptr;
    return pages_[static_cast<size_t>(index)];
}

int CPDFDocument::GetPageIndex(const CPDFPageBase* page) const
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void CPDFDocument::SetThumbnails(int first, int last, const CThumbnailInfo& info)
{
    first = std::max(first, 0);
    last = std::min(last, GetPageCount() - 1);
    // Example: first −3 and last 10 in a 4-page document cover pages 0..3. In an empty document
    // last becomes −1 and the loop does nothing.
    for (int i = first; i <= last; ++i)
        pages_[static_cast<size_t>(i)]->thumbnail = info;
}

void CPDFDocument::ProcessFonts()
{
    pageStore_->wait();
}

bool CPDFDocument::Save(const std::u16string& path, IPDFProgressSink* progress)
{
    // Cleared so LastError describes only this call.
    lastError_.clear();
    try {
        if (path.empty())
            throw std::runtime_error("no file name given");
        if (pages_.empty())
            throw std::runtime_error("the document has no pages");
        // Every queued page must be played before the writer reads the store.
        ProcessFonts();
        detail::DocumentWriter(*this, progress, writeIntoDevices_).write(detail::utf8(path));
        return true;
    } catch (const std::exception& e) {
        // Every failure is caught; the document is left as it was and may be saved again.
        lastError_ = e.what();
    } catch (...) {
        lastError_ = "unknown failure";
    }
    return false;
}

} // namespace pdf
