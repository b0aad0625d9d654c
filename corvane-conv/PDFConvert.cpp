#include "corvane-conv/PDFConvert.h"

#include "corvane-conv/MetaValues.h"
#include "corvane-conv/PDFMetaConverter.h"
#include "corvane-conv/Preview.h"
#include "platform/com/HResult.h"
#include "platform/paths/Paths.h"
#include "platform/text/Utf16.h"

namespace corvane::conv {

namespace {

bool stopped(const IStopThread* stop) {
    return stop->stop.load(std::memory_order_relaxed);
}

// Adds the job's pages and trims each to the page size the meta-job gives, remembering how far
// each page's content was moved.
void addPages(pdf::CPDFDocument& document, vesk::IVeskJobInfo& job, int pageCount,
              CMetaJobReader& reader, CPDFMetaConverter& converter, const IStopThread* stop) {
    const double width = reader.GetPageWidth();
    const double height = reader.GetPageHeight();
    for (int i = 1; i <= pageCount; ++i) {
        if (stopped(stop)) break;
        pdf::CPDFPage* page =
            document.AddPage(job.GetPageFile(i), nullptr, false, pdf::RectF(0, 0, 0, 0));
        if (!page) continue; // an unreadable page file is left out
        if (!(width > 0 || height > 0)) continue;
        const pdf::RectF box = page->GetPageBox("CropBox");
        double dx = 0, dy = 0;
        if (height > 0) dy = (box.Height - box.Y - height) * 0.5;
        if (width > 0) dx = (box.Width - box.X - width) * 0.5;
        // A dimension the meta-job does not give keeps the page's own: a box without area would
        // hide the page and put every position off it.
        const double w = width > 0 ? width : box.Width;
        const double h = height > 0 ? height : box.Height;
        page->Add("CropBox", new (&document, nullptr) pdf::CPDFRectangle(
                                 box.X + dx, box.Y + dy, box.X + dx + w, box.Y + dy + h));
        // Kept by the page's place in the document, which is where positions look them up.
        converter.SetPageOffsets(document.GetPageIndex(page), dx, dy);
    }
}

} // namespace

long CPDFConvert::Convert(pdf::CPDFDocument* document, com::ComPtr<vesk::IVeskJobInfo>& job,
                          const char16_t* metaJob, const IStopThread* stop,
                          const CPDFConvertInfo* info) {
    try {
        if (!document || !job || !stop) return com::E_FAIL;
        const int pageCount = ParseLeadingInt(job->GetJobProperty(u"TotalPages"));
        if (stopped(stop)) return com::S_FALSE;
        if (pageCount < 1) return com::E_FAIL;

        CMetaJobReader reader(metaJob);
        CPDFMetaConverter converter(document, &reader, stop);
        converter.ApplyFontEmbedding();
        if (stopped(stop)) return com::S_FALSE;

        addPages(*document, *job, pageCount, reader, converter, stop);
        // Both run even when a stop request ended the pages early.
        document->ProcessFonts();
        converter.AddMetaInfo();

        if (stopped(stop)) return com::S_FALSE;
        const std::u16string path = reader.GetOutputPath();
        const std::u16string file = platform::toUtf16(platform::nativePath(platform::toUtf8(path)));
        // A file that was not written is a failed conversion, whoever looks at the result.
        if (!document->Save(file, nullptr)) return com::E_FAIL;
        if (!stopped(stop) && info && info->preview) StartPreview(file);
        return com::S_OK;
    } catch (...) {
        return com::E_FAIL;
    }
}

} // namespace corvane::conv
