#pragma once
// A PDF document being built: pages played from metafiles, annotations, outline, form fields,
// document records; written by Save.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "outside/pdf/Outline.h"
#include "outside/pdf/Page.h"
#include "outside/pdf/Records.h"
#include "outside/pdf/Watermark.h"

namespace pdf {

namespace detail {
class PageStore;
}

class CPDFDocument {
public:
    // The version the file is written in (the document information may change it later) and
    // whether it is linearised for the web.
    CPDFDocument(unsigned short majorVersion = 1, unsigned short minorVersion = 6,
                 bool optimizeForWeb = false);
    ~CPDFDocument();
    CPDFDocument(const CPDFDocument&) = delete;
    CPDFDocument& operator=(const CPDFDocument&) = delete;

    // Records a storage folder (see PDFStorage for what each is read for).
    void SetStorage(int kind, const std::u16string& folder);
    std::u16string GetStorage(int kind) const;

    // Plays the metafile at `path` as a new last page. The media box is the metafile's frame, or,
    // when `rect` has an area, rect's Width × Height with the metafile scaled into it (keeping its
    // aspect ratio and centred when `keepAspect`). Returns null when the file is no readable
    // metafile. The page is played on one of the document's threads (see detail::PageStore), so
    // pages added one after another are drawn side by side.
    CPDFPage* AddPage(const std::u16string& path, IPDFProgressSink* progress = nullptr,
                      bool keepAspect = false, const RectF& rect = RectF());
    // Null for an index outside the document.
    CPDFPage* GetPage(int index) const;
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    // -1 when the page is not in this document.
    int GetPageIndex(const CPDFPageBase* page) const;

    // The invisible root of the outline tree; its children are the top-level items.
    CPDFOutlineItem* GetOutlines() { return outlines_; }
    const CPDFOutlineItem* GetOutlines() const { return outlines_; }

    CPDFDocumentInfo* GetDocInfo() { return &info_; }
    CPDFSecurityInfo* GetSecurityInfo() { return &security_; }
    CPDFWatermarkInfo* GetWatermarkInfo() { return &watermarkInfo_; }
    const CPDFDocumentInfo* GetDocInfo() const { return &info_; }
    const CPDFSecurityInfo* GetSecurityInfo() const { return &security_; }
    const CPDFWatermarkInfo* GetWatermarkInfo() const { return &watermarkInfo_; }

    // Font embedding. Fonts of the page content are always embedded as subsets, each face once
    // for all pages: text drawn from glyph subsets cannot be shown without them, so 0 changes
    // nothing.
    int embedFonts = 1;

    // Thumbnails for the pages first..last (0-based, clipped to the document).
    void SetThumbnails(int first, int last, const CThumbnailInfo& info);

    // Waits until every page added so far is played. Their fonts are subset once for the whole
    // document when it is saved. Save waits itself.
    void ProcessFonts();

    // Writes the file. An existing file is replaced only by a complete new one; a symbolic link
    // is followed and the file it names written. False (with the reason in LastError) when
    // nothing could be written: an empty path, a folder that cannot be written, a document
    // without pages, a path that names a folder, a socket, or (unless allowed below) a device or
    // a pipe. The document stays usable and may be saved again.
    bool Save(const std::u16string& path, IPDFProgressSink* progress = nullptr);
    // Lets Save write into a character device or a pipe named by its path (/dev/stdout, a named
    // pipe): the bytes go there and nothing is replaced. Off by default.
    void SetWriteIntoDevices(bool allow) { writeIntoDevices_ = allow; }
    const std::string& LastError() const { return lastError_; }

    // Takes ownership of a plainly allocated object handed to the document (no effect for one it
    // owns already). Called by the insertion operations.
    void Adopt(CPDFObject* object);

    // The played pages (for saving).
    detail::PageStore& PageContent() const { return *pageStore_; }

private:
    friend class CPDFObject;
    void Register(CPDFObject* object);
    void Unregister(CPDFObject* object);

    std::vector<std::unique_ptr<CPDFObject>> owned_;
    std::vector<CPDFPage*> pages_;
    std::unique_ptr<detail::PageStore> pageStore_;
    CPDFOutlineItem* outlines_ = nullptr;
    CPDFDocumentInfo info_;
    CPDFSecurityInfo security_;
    CPDFWatermarkInfo watermarkInfo_;
    std::map<int, std::u16string> storage_;
    std::string lastError_;
    bool writeIntoDevices_ = false;
};

} // namespace pdf
