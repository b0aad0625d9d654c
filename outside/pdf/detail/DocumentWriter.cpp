/*
 * Builds and saves the PDF in five steps, reporting progress after each. First the played pages go
 * into an empty qpdf document. Then the callers' page entries, appearances, annotations and form
 * fields, the outline, thumbnails, images and the info dictionary are added. Last, the file is
 * written to a staging path, checked for encryption and committed. SaveContext carries the qpdf
 * document, the page handles and the imported appearances between these steps, so appearances must
 * be imported before annotations and fields are written.
 */
#include "outside/pdf/detail/DocumentWriter.h"

#include <ctime>
#include <stdexcept>

#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "outside/pdf/Document.h"
#include "outside/pdf/detail/AppearanceCanvas.h"
#include "outside/pdf/detail/PageStore.h"
#include "outside/pdf/detail/FormWriter.h"
#include "outside/pdf/detail/Images.h"
#include "outside/pdf/detail/SaveContext.h"
#include "outside/pdf/detail/Security.h"
#include "outside/pdf/detail/Strings.h"
#include "outside/pdf/detail/Thumbnail.h"
#include "platform/paths/ReplaceFile.h"

namespace pdf::detail {

namespace {

// Number of items shown below `item` when it is open.
int visibleCount(const CPDFOutlineItem& item)
{
    int count = 0;
    for (const CPDFOutlineItem* child : item.Children())
        count += 1 + (child->expanded ? visibleCount(*child) : 0);
    return count;
}

void writeOutlineChildren(SaveContext& context, const CPDFOutlineItem& item,
                          QPDFObjectHandle parent)
{
    QPDFObjectHandle previous;
    for (const CPDFOutlineItem* child : item.Children()) {
        QPDFObjectHandle node = context.pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        node.replaceKey("/Title", textString(child->title));
        node.replaceKey("/Parent", parent);
        // A URI item with an empty address falls back to its destination and is not written as an
        // empty link.
        if (child->actionKind == pdfActionURI && !child->address.empty()) {
            QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
            action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
            action.replaceKey("/URI", QPDFObjectHandle::newString(uriBytes(child->address)));
            node.replaceKey("/A", action);
        } else {
            QPDFObjectHandle dest = context.destination(child->destination, nullptr);
            // A null destination leaves the item without any target.
            if (!dest.isNull())
                node.replaceKey("/Dest", dest);
        }
        // previous is uninitialized only for the first child, which is therefore the parent's
        // /First; /Last is rewritten for every child, so the final one is the one that remains.
        if (previous.isInitialized()) {
            previous.replaceKey("/Next", node);
            node.replaceKey("/Prev", previous);
        } else {
            parent.replaceKey("/First", node);
        }
        parent.replaceKey("/Last", node);
        if (!child->Children().empty()) {
            writeOutlineChildren(context, *child, node);
            const int count = visibleCount(*child);
            // The sign carries the open state: a collapsed item with five visible descendants gets
            // -5, an expanded one 5.
            node.replaceKey("/Count", QPDFObjectHandle::newInteger(child->expanded ? count : -count));
        }
        previous = node;
    }
}

void writeOutline(SaveContext& context)
{
    const CPDFOutlineItem& root = *context.document.GetOutlines();
    if (root.Children().empty())
        return;
    QPDFObjectHandle outlines = context.pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Outlines >>"));
    writeOutlineChildren(context, root, outlines);
    // The root's /Count counts items as if it were open, and its children are already written at
    // this point.
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(visibleCount(root)));
    context.pdf.getRoot().replaceKey("/Outlines", outlines);
    // Viewers are asked to open with the outline panel showing, but only when an outline exists.
    context.pdf.getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
}

void writeInfo(QPDF& pdf, const CPDFDocumentInfo& info, const std::tm& now, long offset)
{
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    const std::pair<const char*, const std::u16string*> texts[] = {
        {"/Title", &info.title},     {"/Author", &info.author},   {"/Subject", &info.subject},
        {"/Keywords", &info.keywords}, {"/Creator", &info.creator}, {"/Producer", &info.producer}};
    // Empty texts are left out of /Info rather than written as empty strings.
    for (const auto& [key, text] : texts)
        if (!text->empty())
            dict.replaceKey(key, textString(*text));
    const std::string date = pdfDate(now, offset);
    // Both dates get the same string, built from the save time and offset passed in.
    dict.replaceKey("/CreationDate", QPDFObjectHandle::newString(date));
    dict.replaceKey("/ModDate", QPDFObjectHandle::newString(date));
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(dict));
    // Viewers that show the title instead of the file name need to be told.
    if (!info.title.empty())
        pdf.getRoot().replaceKey("/ViewerPreferences",
                                 QPDFObjectHandle::parse("<< /DisplayDocTitle true >>"));
}

std::string versionText(const CPDFDocumentInfo& info, int neededMinor)
{
    if (info.majorVersion >= 2)
        return "2.0";
    // The minor version is the larger of the asked one and the one security needs, clamped to 3 …
    // 7: asked 2 with 4 needed gives "1.4", asked 9 gives "1.7".
    const int minor = std::clamp(std::max(info.minorVersion, neededMinor), 3, 7);
    return "1." + std::to_string(minor);
}

// The written file must be encrypted exactly when asked: a file that silently lost its
// protection is worse than no file.
void verifyEncryption(const std::string& path, bool wanted)
{
    QPDF check;
    check.setSuppressWarnings(true);
    check.setAttemptRecovery(false);
    bool encrypted = true; // a file that asks for a password is
    try {
        check.processFile(path.c_str(), nullptr);
        encrypted = check.isEncrypted();
    } catch (const QPDFExc& e) {
        if (e.getErrorCode() != qpdf_e_password)
            throw;
    }
    if (encrypted != wanted)
        throw std::runtime_error(wanted ? "the file could not be encrypted"
                                        : "the file was encrypted unasked");
}

} // namespace

void DocumentWriter::write(const std::string& path)
{
    constexpr unsigned kSteps = 5;
    auto step = [&](unsigned done) {
        if (progress_)
            progress_->OnProgress(done, kSteps);
    };
    // One local time serves both the appearance drawing and the info dates, so they agree.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);

    // The played pages, in document order, with their fonts and pictures.
    QPDF pdf;
    pdf.emptyPDF();
    QPDFPageDocumentHelper pages(pdf);
    // Pages are appended at the end, which keeps document order.
    for (QPDFObjectHandle& page : document_.PageContent().write(pdf))
        pages.addPage(QPDFPageObjectHelper(page), false);
    SaveContext context(pdf, document_);
    // context.pages is filled from the page tree so later steps can index it by page number.
    for (QPDFPageObjectHelper& page : pages.getAllPages())
        context.pages.push_back(page.getObjectHandle());
    step(1);

    // The callers' page entries (boxes and the like). A box without area would hide the page:
    // it is left out, so the page shows its media box.
    for (int i = 0; i < document_.GetPageCount(); ++i) {
        QPDFObjectHandle page = context.pages[static_cast<size_t>(i)];
        for (const auto& [key, object] : document_.GetPage(i)->Entries()) {
            if (auto* box = dynamic_cast<const CPDFRectangle*>(object))
                if (box->ToRectF().IsEmptyArea())
                    continue;
            QPDFObjectHandle value = object->ToObjectHandle();
            // Entries whose handle is null are skipped rather than written.
            if (!value.isNull())
                page.replaceKey("/" + key, value);
        }
    }

    // Appearances first, then the annotations and fields that show them.
    AppearanceCanvas canvas(document_, local);
    // Every appearance is drawn before importInto, because the annotations and fields written next
    // refer to context.appearances.
    for (int i = 0; i < document_.GetPageCount(); ++i) {
        for (CPDFAnnotation* annotation : document_.GetPage(i)->Annotations())
            annotation->DrawAppearance(canvas);
        for (CPDFControl* control : document_.GetPage(i)->Controls())
            control->DrawAppearance(canvas);
    }
    context.appearances = canvas.importInto(pdf);
    // One array per page collects the annotations; FormWriter then receives all the arrays, and
    // /Annots is set only on pages whose array ended up non-empty.
    std::vector<QPDFObjectHandle> annots(context.pages.size());
    for (size_t i = 0; i < annots.size(); ++i) {
        annots[i] = QPDFObjectHandle::newArray();
        for (CPDFAnnotation* annotation : document_.GetPage(static_cast<int>(i))->Annotations())
            annotation->Write(context, annots[i]);
    }
    FormWriter(context).write(annots);
    for (size_t i = 0; i < annots.size(); ++i)
        if (annots[i].getArrayNItems() > 0)
            context.pages[i].replaceKey("/Annots", annots[i]);
    step(2);

    writeOutline(context);
    for (int i = 0; i < document_.GetPageCount(); ++i) {
        const CPDFPage& page = *document_.GetPage(i);
        if (!page.thumbnail.enabled)
            continue;
        QPDFObjectHandle thumb = makeThumbnail(pdf, page, page.thumbnail);
        // A thumbnail that could not be made leaves the page without /Thumb.
        if (!thumb.isNull())
            context.pages[static_cast<size_t>(i)].replaceKey("/Thumb", thumb);
    }
    step(3);

    const CPDFDocumentInfo& info = *document_.GetDocInfo();
    processImages(pdf, info);
    writeInfo(pdf, info, local, local.tm_gmtoff);
    step(4);

    std::string error;
    corvane::platform::ReplaceFileOptions options;
    options.writeIntoDevices = intoDevices_;
    const auto file = corvane::platform::FileReplacement::Begin(path, error, options);
    if (!file)
        throw std::runtime_error(error);
    QPDFWriter writer(pdf, file->StagingPath().c_str());
    // applySecurity returns the minor version that the chosen protection needs, which versionText
    // then weighs against the asked one.
    const int neededMinor = applySecurity(writer, *document_.GetSecurityInfo(), info.minorVersion);
    const std::string version = versionText(info, neededMinor);
    // 256-bit keys belong to extension level 8 of PDF 1.7; below it the writer drops them.
    writer.forcePDFVersion(version, neededMinor == 7 && version == "1.7" ? 8 : 0);
    // String comparison works for these forms: "1.4" is below "1.5", while "1.7" and "2.0" are
    // not. Object streams need PDF 1.5.
    if (version >= "1.5")
        writer.setObjectStreamMode(qpdf_o_generate);
    if (info.optimizeForWeb)
        writer.setLinearization(true);
    writer.write();
    // The check runs on the staging file before Commit, so a file encrypted wrongly never replaces
    // the one at path.
    verifyEncryption(file->StagingPath(), document_.GetSecurityInfo()->encrypt != 0);
    if (!file->Commit(error))
        throw std::runtime_error(error);
    step(5);
}

} // namespace pdf::detail
