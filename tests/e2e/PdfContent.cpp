/*
 * Reads a saved PDF back with qpdf into plain structures whose rectangles are measured from each
 * page's top-left corner. Read first maps each page object to its number and records its size and
 * height. It then turns /Link and /Text annotations into links and notes, walks the outline depth
 * first and lists the form fields, placing each widget through a map from annotation object to
 * page. Word boxes from pdftotext's -bbox HTML are added last, and WordsIn, WordAt and PageText
 * filter those words by page and position.
 */
#include "PdfContent.h"

#include "platform/shell/RunProgram.h"
#include "support/TempDir.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

namespace corvane::test::pdf {

namespace {

// &amp; is replaced last, so "&amp;lt;" becomes "&lt;" and not "<". After each replacement the
// search resumes past the inserted text, so an "&" just produced is not scanned again.
std::string Unescape(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += std::strlen(to))
            text.replace(at, std::strlen(from), to);
    return text;
}

// Without pdftotext, or when it fails, `words` is left empty and all word queries return empty
// strings.
void ReadWords(const std::filesystem::path& file, Content& content) {
    if (!HavePdfToText()) return;
    TempDir folder;
    const auto html = folder / "words.html";
    const auto run = platform::runProgram({"pdftotext", "-bbox", file.string(), html.string()});
    if (run.exitStatus != 0) return;
    std::ifstream in(html);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    // Each match is either a page element (group 1 set) or a word with its four coordinates and
    // text (groups 3 to 7). The page counter goes up at each page element, so words are numbered
    // from 1.
    static const std::regex token(
        R"re(<page width="([0-9.]+)" height="([0-9.]+)">|<word xMin="([0-9.-]+)" yMin="([0-9.-]+)" xMax="([0-9.-]+)" yMax="([0-9.-]+)">([^<]*)</word>)re");
    int page = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), token); it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        if (m[1].matched) {
            ++page;
            continue;
        }
        content.words.push_back({page, Unescape(m[7].str()),
                                 {std::stod(m[3].str()), std::stod(m[4].str()), std::stod(m[5].str()),
                                  std::stod(m[6].str())}});
    }
}

// A rectangle of PDF space on a page `height` high, as seen from the top-left corner.
Box FromPdf(const QPDFObjectHandle::Rectangle& r, double height) {
    // The y axis is flipped against the page height; for example, lly 700 and ury 720 on a page
    // 792 high give top 72 and bottom 92. min and max accept corners given in either order.
    return {std::min(r.llx, r.urx), height - std::max(r.lly, r.ury), std::max(r.llx, r.urx),
            height - std::min(r.lly, r.ury)};
}

double Number(QPDFObjectHandle value) {
    // Anything that is not a number, such as a null left or top in an /XYZ destination, reads as
    // 0.
    return value.isNumber() ? value.getNumericValue() : 0;
}

std::string Text(QPDFObjectHandle dictionary, const char* key) {
    if (!dictionary.isDictionary() || !dictionary.hasKey(key)) return {};
    QPDFObjectHandle value = dictionary.getKey(key);
    // Names keep their leading slash, such as "/Comment"; callers strip it where needed.
    if (value.isString()) return value.getUTF8Value();
    if (value.isName()) return value.getName();
    return {};
}

} // namespace

bool HavePdfToText() {
    return !platform::findOnPath("pdftotext").empty();
}

Content Read(const std::filesystem::path& file) {
    Content content;
    QPDF pdf;
    pdf.processFile(file.c_str());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    std::map<QPDFObjGen, int> pageNumbers;
    std::vector<double> heights;
    for (size_t i = 0; i < pages.size(); ++i) {
        // Pages are keyed by object number and generation, so destinations and widgets that refer
        // to a page object can be turned into a page number counted from 1.
        pageNumbers[pages[i].getObjectHandle().getObjGen()] = static_cast<int>(i + 1);
        const auto box = pages[i].getMediaBox().getArrayAsRectangle();
        content.pageSizes.push_back({0, 0, box.urx - box.llx, box.ury - box.lly});
        // The top edge ury is what y is flipped against, so the conversion holds even when the
        // media box does not start at 0.
        heights.push_back(box.ury);
    }
    // A destination array [page /XYZ left top zoom]: its page number and point.
    auto target = [&](QPDFObjectHandle dest, double& left, double& top) {
        // Non-array destinations and pages not found in the document give target page 0 and leave
        // left and top unchanged.
        if (!dest.isArray() || dest.getArrayNItems() < 1) return 0;
        const auto found = pageNumbers.find(dest.getArrayItem(0).getObjGen());
        if (found == pageNumbers.end()) return 0;
        left = Number(dest.getArrayItem(2));
        top = heights[found->second - 1] - Number(dest.getArrayItem(3));
        return found->second;
    };

    std::map<QPDFObjGen, int> annotationPages;
    for (size_t i = 0; i < pages.size(); ++i) {
        const int page = static_cast<int>(i + 1);
        for (auto& annotation : pages[i].getAnnotations()) {
            QPDFObjectHandle object = annotation.getObjectHandle();
            // Every annotation, widgets included, is recorded here so that the form-field pass can
            // find the page of each widget.
            annotationPages[object.getObjGen()] = page;
            const Box area = FromPdf(annotation.getRect(), heights[i]);
            const std::string subtype = annotation.getSubtype();
            if (subtype == "/Link") {
                Link link;
                link.page = page;
                link.area = area;
                QPDFObjectHandle action = object.getKey("/A");
                // Only URI actions fill `uri`; any other action leaves it empty.
                if (action.isDictionary() && action.getKey("/S").isName() && action.getKey("/S").getName() == "/URI")
                    link.uri = Text(action, "/URI");
                // A link that has only an action and no /Dest gets target page 0.
                link.targetPage = target(object.getKey("/Dest"), link.targetLeft, link.targetTop);
                content.links.push_back(link);
            } else if (subtype == "/Text") {
                Note note;
                note.page = page;
                note.area = area;
                note.icon = Text(object, "/Name");
                if (!note.icon.empty() && note.icon[0] == '/') note.icon.erase(0, 1);
                note.author = Text(object, "/T");
                note.text = Text(object, "/Contents");
                note.modified = Text(object, "/M");
                QPDFObjectHandle colour = object.getKey("/C");
                if (colour.isArray())
                    for (int c = 0; c < colour.getArrayNItems(); ++c)
                        note.colour.push_back(Number(colour.getArrayItem(c)));
                content.notes.push_back(note);
            }
        }
    }

    // The outline, depth first.
    std::function<void(std::vector<QPDFOutlineObjectHelper>, int)> walk = [&](auto items, int level) {
        for (auto& item : items) {
            OutlineEntry entry;
            entry.title = item.getTitle();
            entry.level = level;
            entry.targetPage = target(item.getDest(), entry.targetLeft, entry.targetTop);
            content.outline.push_back(entry);
            walk(item.getKids(), level + 1);
        }
    };
    QPDFOutlineDocumentHelper outlines(pdf);
    walk(outlines.getTopLevelOutlines(), 1);

    QPDFAcroFormDocumentHelper form(pdf);
    for (auto& field : form.getFormFields()) {
        Field f;
        f.name = field.getFullyQualifiedName();
        f.type = field.getFieldType();
        QPDFObjectHandle value = field.getValue();
        // Check box and option values are names and keep their slash, such as "/Yes"; other values
        // are read as strings.
        f.value = value.isName() ? value.getName() : field.getValueAsString();
        f.choices = field.getChoices();
        // When a field has several widgets, the last one found decides its page and area; a widget
        // on no known page leaves page 0 and the area unchanged.
        for (auto& widget : form.getAnnotationsForField(field)) {
            const auto found = annotationPages.find(widget.getObjectHandle().getObjGen());
            f.page = found == annotationPages.end() ? 0 : found->second;
            if (f.page > 0) f.area = FromPdf(widget.getRect(), heights[f.page - 1]);
        }
        content.fields.push_back(f);
    }

    // Words come last and are numbered by pdftotext's page order, which has to match qpdf's order
    // for the page numbers to agree.
    ReadWords(file, content);
    return content;
}

// A word counts when its centre lies in the box, edges included, so a word that only partly
// overlaps can still be taken or left out depending on where its centre falls.
std::string Content::WordsIn(int page, const Box& box) const {
    std::string text;
    for (const auto& word : words)
        if (word.page == page &&
            box.Contains((word.box.left + word.box.right) / 2, (word.box.top + word.box.bottom) / 2))
            text += (text.empty() ? "" : " ") + word.text;
    return text;
}

// The first word in pdftotext's order whose left and top are both within `slack` is returned.
std::string Content::WordAt(int page, double x, double y, double slack) const {
    for (const auto& word : words)
        if (word.page == page && std::abs(word.box.left - x) <= slack && std::abs(word.box.top - y) <= slack)
            return word.text;
    return {};
}

std::string Content::PageText(int page) const {
    std::string text;
    for (const auto& word : words)
        if (word.page == page) text += (text.empty() ? "" : " ") + word.text;
    return text;
}

} // namespace corvane::test::pdf
