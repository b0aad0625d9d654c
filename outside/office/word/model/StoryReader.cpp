/*
 * Turns WordprocessingML body markup into one story: flat UTF-16 text with interned paragraph and
 * character format indices, plus range lists for hyperlinks, fields, revisions, bookmarks,
 * comments, notes and tables. Block elements go through readBlocksIn to readParagraph or
 * readTable, paragraphs go through readInline, and runs go through readRun. Every character passes
 * through appendText or appendObject, so the current revision stack and field-code state decide
 * whether it is kept and how it is marked. The reader keeps state across calls: the revisions_
 * stack, the fields_ stack of open fields, and the open bookmark and comment maps. After all
 * blocks are read, finish must run to close what is still open and sort the range lists.
 */
#include "outside/office/word/model/StoryReader.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "outside/office/word/model/FieldInstruction.h"
#include "outside/office/word/model/Measure.h"
#include "platform/text/Utf16.h"
#include "platform/time/OleDate.h"

namespace corvane::office::word {

using platform::toUtf16;

// Only the leading "Y-M-DTh:m:s" numbers are read, so any zone suffix is ignored. A value with
// just year, month and day fills three fields and gives midnight. Fewer than three fields, or any
// part out of range, gives NaN.
double readMarkupDate(std::string_view text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // Only the first 64 characters are copied, so sscanf reads from a short NUL-terminated buffer
    // rather than from the view.
    std::string t(text.substr(0, 64));
    if (std::sscanf(t.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s) < 3) return NAN;
    if (y < 1601 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 ||
        mi < 0 || mi > 59 || s < 0 || s > 60)
        return NAN;
    std::tm utc{};
    utc.tm_year = y - 1900;
    utc.tm_mon = mo - 1;
    utc.tm_mday = d;
    utc.tm_hour = h;
    utc.tm_min = mi;
    // A leap second of 60 passes the range check above but is held to 59 here, so the converted
    // time stays inside its minute.
    utc.tm_sec = std::min(s, 59);
    // A time with "Z" (or no zone, as Word writes its local times) is taken as UTC and shown in
    // local time, as Word shows it.
    std::time_t when = timegm(&utc);
    std::tm local{};
    localtime_r(&when, &local);
    // The local broken-down time is copied field by field into the platform calendar type, which
    // calendarToOleDate turns into an OLE date number. If that conversion fails, the result is
    // NaN.
    platform::CalendarTime c;
    c.year = static_cast<uint16_t>(local.tm_year + 1900);
    c.month = static_cast<uint16_t>(local.tm_mon + 1);
    c.day = static_cast<uint16_t>(local.tm_mday);
    c.hour = static_cast<uint16_t>(local.tm_hour);
    c.minute = static_cast<uint16_t>(local.tm_min);
    c.second = static_cast<uint16_t>(local.tm_sec);
    double out = NAN;
    if (!platform::calendarToOleDate(c, out)) return NAN;
    return out;
}

// ---------------------------------------------------------------------------------------------
// PartContext

int32_t PartContext::image(std::string_view relationshipId) {
    // Returns an index into doc.images, or -1 when the relationship is unknown, is external, or
    // points at a part the package lacks. A part is matched by name first, so a picture used many
    // times is loaded once and shares one index. Otherwise its bytes and content type are read and
    // it is appended at the end.
    const Relationship* rel = relationship(relationshipId);
    if (!rel || rel->external) return -1;
    for (size_t i = 0; i < doc.images.size(); ++i)
        if (doc.images[i].part == rel->target) return static_cast<int32_t>(i);
    if (!package.hasPart(rel->target)) return -1;
    Image img;
    img.part = rel->target;
    img.contentType = package.contentType(rel->target);
    img.bytes = package.partBytes(rel->target);
    doc.images.push_back(std::move(img));
    return static_cast<int32_t>(doc.images.size() - 1);
}

// ---------------------------------------------------------------------------------------------
// StoryReader

StoryReader::StoryReader(PartContext& context, ReaderShared& shared, uint32_t story)
    : context_(context), shared_(shared), doc_(context.doc), storyIndex_(story) {}

// Starts at table depth 0, so top-level tables keep their row and cell structure and paragraph
// section properties are reported.
void StoryReader::readBlocks(const xml::Element& container) {
    readBlocksIn(container, 0);
}

// Must run once after all blocks are read. Each endField call pops one open field, so the loop
// ends even when begin and end markers are unbalanced.
void StoryReader::finish() {
    while (!fields_.empty())
        endField();
    // Adds a closing paragraph mark in the default style unless the last character is already a
    // plain paragraph mark. Here end + 1 == size means the mark is the final character. A story
    // that ends in a cell or row mark also gets one.
    if (story().paragraphs.empty() || story().paragraphs.back().end + 1 != story().size() ||
        story().paragraphs.back().kind != MarkKind::Paragraph) {
        const std::u16string& style = doc_.styles.defaultParagraphStyle();
        uint32_t para = doc_.paraFormats.intern(doc_.styles.paragraphBase(style));
        uint32_t run = doc_.charFormats.intern(doc_.styles.paragraphRunBase(style));
        story().endParagraph(para, run);
    }
    // Bookmarks with no end are closed at the end of the story.
    for (auto& [id, open] : openBookmarks_)
        story().bookmarks.push_back({open.first, {open.second, pos()}});
    openBookmarks_.clear();
    // Bookmarks are sorted by start. The other lists use stable_sort, so items with equal starts
    // keep the order they were recorded in; for example, an inner field finished before its outer
    // one stays first.
    std::sort(story().bookmarks.begin(), story().bookmarks.end(),
              [](const Bookmark& a, const Bookmark& b) { return a.range.start < b.range.start; });
    auto byStart = [](const auto& a, const auto& b) { return a.range.start < b.range.start; };
    std::stable_sort(story().hyperlinks.begin(), story().hyperlinks.end(), byStart);
    std::stable_sort(story().formFields.begin(), story().formFields.end(), byStart);
    std::stable_sort(story().tablesOfContents.begin(), story().tablesOfContents.end(), byStart);
    std::stable_sort(story().revisions.begin(), story().revisions.end(), byStart);
    std::stable_sort(story().pageFields.begin(), story().pageFields.end(), byStart);
}

// Children with any other name are skipped. Content-control and custom-markup wrappers are read as
// if their children stood here.
void StoryReader::readBlocksIn(const xml::Element& container, int tableDepth) {
    for (const xml::Element& e : container.children) {
        const std::string_view n = e.name;
        if (n == "w:p") {
            readParagraph(e, tableDepth);
        } else if (n == "w:tbl") {
            readTable(e, tableDepth);
        } else if (n == "w:sdt") {
            if (const xml::Element* c = e.child("w:sdtContent")) readBlocksIn(*c, tableDepth);
        } else if (n == "w:customXml" || n == "w:smartTag") {
            readBlocksIn(e, tableDepth);
        } else if (n == "w:ins" || n == "w:moveTo" || n == "w:del" || n == "w:moveFrom") {
            // A revision wrapper pushes its mark for exactly as long as its children are read.
            // Everything appended meanwhile is tagged through markRevision, and the pop restores
            // the enclosing wrapper's mark.
            bool insert = n == "w:ins" || n == "w:moveTo";
            revisions_.push_back(revisionOf(
                e, n == "w:moveTo"     ? kRevisionMovedTo
                   : n == "w:moveFrom" ? kRevisionMovedFrom
                   : insert            ? kRevisionInsert
                                       : kRevisionDelete));
            readBlocksIn(e, tableDepth);
            revisions_.pop_back();
        } else if (n == "w:bookmarkStart") {
            bookmarkStart(e);
        } else if (n == "w:bookmarkEnd") {
            bookmarkEnd(e);
        } else if (n == "w:commentRangeStart") {
            commentStart(e);
        } else if (n == "w:commentRangeEnd") {
            commentEnd(e);
        }
    }
}

void StoryReader::readParagraph(const xml::Element& p, int tableDepth) {
    const xml::Element* pPr = p.child("w:pPr");
    // A pStyle that names no known style falls back to the default paragraph style instead of
    // being kept.
    std::u16string style = doc_.styles.defaultParagraphStyle();
    if (pPr)
        if (const std::string* s = pPr->childAttr("w:pStyle", "w:val"))
            if (doc_.styles.find(toUtf16(*s))) style = toUtf16(*s);

    // Formats layer in this order: style base, then the list level's paragraph properties, then
    // the paragraph's own properties. The probe applies the direct properties to a copy only to
    // learn which list and level the paragraph chooses, so list properties can be put underneath
    // the direct ones.
    ParaFormat f = doc_.styles.paragraphBase(style);
    if (pPr) {
        ParaFormat probe = f;
        doc_.styles.applyParagraph(probe, *pPr);
        if (probe.numId != 0)
            if (const ListLevel* lvl = doc_.numbering.level(probe.numId, probe.level))
                if (lvl->pPr) doc_.styles.applyParagraph(f, *lvl->pPr);
        doc_.styles.applyParagraph(f, *pPr);
    } else if (f.numId != 0) {
        if (const ListLevel* lvl = doc_.numbering.level(f.numId, f.level))
            if (lvl->pPr) {
                doc_.styles.applyParagraph(f, *lvl->pPr);
                // The style's own indents win over the list's.
                if (const Style* st = doc_.styles.find(style); st && st->pPr)
                    doc_.styles.applyParagraph(f, *st->pPr);
            }
    }
    f.style = style;
    const uint32_t paraFormat = doc_.paraFormats.intern(f);

    // runBase, the style's run format, is what the runs inherit. The mark's own rPr is applied
    // only to markFormat and never reaches the runs.
    CharFormat runBase = doc_.styles.paragraphRunBase(style);
    CharFormat markFormat = runBase;
    const xml::Element* markProps = pPr ? pPr->child("w:rPr") : nullptr;
    if (markProps) doc_.styles.applyRun(markFormat, *markProps);

    // start and mark bracket the paragraph. The mark is one character at [mark, mark + 1), and
    // markRevision lets an enclosing revision wrapper cover it too.
    const uint32_t start = pos();
    readInline(p, runBase);
    const uint32_t mark = pos();
    story().endParagraph(paraFormat, doc_.charFormats.intern(markFormat));
    markRevision(mark, mark + 1);
    // Revision elements inside the mark's rPr mark only the mark character. Each kind present adds
    // its own revision.
    if (markProps) {
        for (const char* kind : {"w:ins", "w:del", "w:moveTo", "w:moveFrom"})
            if (const xml::Element* r = markProps->child(kind)) {
                std::string_view k = kind;
                RevisionMark m = revisionOf(*r, k == "w:ins"      ? kRevisionInsert
                                                : k == "w:del"    ? kRevisionDelete
                                                : k == "w:moveTo" ? kRevisionMovedTo
                                                                  : kRevisionMovedFrom);
                addRevision({mark, mark + 1}, m.type, m.author, m.date);
            }
    }
    // A paragraph property change covers the whole paragraph, from its first character through its
    // mark.
    if (pPr)
        if (const xml::Element* change = pPr->child("w:pPrChange")) {
            RevisionMark m = revisionOf(*change, kRevisionParagraphProperty);
            addRevision({start, mark + 1}, m.type, m.author, m.date, u"Formatted");
        }
    // Section breaks are reported only outside tables, and only when an onSection handler is set.
    // They are passed the position of the paragraph mark that ends the section.
    if (pPr && tableDepth == 0)
        if (const xml::Element* sectPr = pPr->child("w:sectPr"))
            if (onSection) onSection(*sectPr, mark);
}

// Keeps only the text of the math's m:t elements, appended in the paragraph's run base format; the
// math layout itself is not kept.
void StoryReader::readMath(const xml::Element& math, const CharFormat& runBase) {
    const uint32_t format = doc_.charFormats.intern(runBase);
    math.forEach("m:t", [&](const xml::Element& t) { appendText(toUtf16(t.text), format); });
}

void StoryReader::readInline(const xml::Element& container, const CharFormat& runBase) {
    for (const xml::Element& e : container.children) {
        const std::string_view n = e.name;
        if (n == "w:r") {
            readRun(e, runBase);
        } else if (n == "w:hyperlink") {
            // The hyperlink range is whatever text its children appended. A link with neither a
            // relationship target nor an anchor is dropped, but its text stays.
            const uint32_t start = pos();
            readInline(e, runBase);
            Hyperlink h;
            h.range = {start, pos()};
            if (const std::string* id = e.attribute("r:id"))
                if (const Relationship* rel = context_.relationship(*id))
                    h.address = toUtf16(rel->target);
            h.subAddress = toUtf16(e.attr("w:anchor"));
            h.screenTip = toUtf16(e.attr("w:tooltip"));
            if (!h.address.empty() || !h.subAddress.empty())
                story().hyperlinks.push_back(std::move(h));
        } else if (n == "w:fldSimple") {
            // A simple field goes through the same begin, code, separate and end steps as a
            // complex field, so nesting and result handling match. Its children become the result.
            beginField(std::nullopt, doc_.charFormats.intern(runBase));
            fieldCode(toUtf16(e.attr("w:instr")));
            separateField();
            readInline(e, runBase);
            endField();
        } else if (n == "w:ins" || n == "w:moveTo" || n == "w:del" || n == "w:moveFrom") {
            revisions_.push_back(revisionOf(e, n == "w:ins"      ? kRevisionInsert
                                               : n == "w:moveTo" ? kRevisionMovedTo
                                               : n == "w:del"    ? kRevisionDelete
                                                                 : kRevisionMovedFrom));
            readInline(e, runBase);
            revisions_.pop_back();
        } else if (n == "w:smartTag" || n == "w:customXml" || n == "w:dir" || n == "w:bdo") {
            readInline(e, runBase);
        } else if (n == "w:sdt") {
            if (const xml::Element* c = e.child("w:sdtContent")) readInline(*c, runBase);
        } else if (n == "w:bookmarkStart") {
            bookmarkStart(e);
        } else if (n == "w:bookmarkEnd") {
            bookmarkEnd(e);
        } else if (n == "w:commentRangeStart") {
            commentStart(e);
        } else if (n == "w:commentRangeEnd") {
            commentEnd(e);
        } else if (n == "m:oMath" || n == "m:oMathPara") {
            readMath(e, runBase);
        }
    }
}

void StoryReader::readRun(const xml::Element& r, const CharFormat& runBase) {
    // The run format is the run base, then the named character style, then the direct run
    // properties. It is interned once and shared by everything the run appends.
    CharFormat f = runBase;
    const xml::Element* rPr = r.child("w:rPr");
    if (rPr) {
        if (const std::string* cs = rPr->childAttr("w:rStyle", "w:val"))
            doc_.styles.applyCharacterStyle(f, toUtf16(*cs));
        doc_.styles.applyRun(f, *rPr);
    }
    const uint32_t format = doc_.charFormats.intern(f);
    const uint32_t start = pos();
    for (const xml::Element& e : r.children) {
        const std::string_view n = e.name;
        if (n == "w:t" || n == "w:delText") {
            // Control characters below 32 in text become spaces, so they can never be mistaken for
            // the story's own mark characters.
            std::u16string text = toUtf16(e.text);
            for (char16_t& c : text)
                if (c < 32) c = u' ';
            appendText(text, format);
        } else if (n == "w:instrText" || n == "w:delInstrText") {
            fieldCode(toUtf16(e.text));
        } else if (n == "w:fldChar") {
            std::string_view type = e.attr("w:fldCharType");
            if (type == "begin") {
                const xml::Element* ff = e.child("w:ffData");
                // The form data element is copied into the open field, because it is read only
                // later, when the field ends.
                beginField(ff ? std::optional<xml::Element>(*ff) : std::nullopt, format);
            } else if (type == "separate") {
                separateField();
            } else if (type == "end") {
                endField();
            }
        } else if (n == "w:tab" || n == "w:ptab") {
            appendText(std::u16string(1, kTab), format);
        } else if (n == "w:br") {
            std::string_view type = e.attr("w:type");
            appendText(std::u16string(1, type == "page"     ? kPageBreak
                                         : type == "column" ? kColumnBreak
                                                            : kLineBreak),
                       format);
        } else if (n == "w:cr") {
            appendText(std::u16string(1, kLineBreak), format);
        } else if (n == "w:noBreakHyphen") {
            appendText(std::u16string(1, kNonBreakingHyphen), format);
        } else if (n == "w:softHyphen") {
            appendText(std::u16string(1, kSoftHyphen), format);
        } else if (n == "w:sym") {
            // The hex digits are read by hand. A character that is not a hex digit counts as 0,
            // and extra digits wrap within 16 bits.
            std::string_view hex = e.attr("w:char");
            char16_t c = 0;
            for (char h : hex) {
                int d = h >= '0' && h <= '9'   ? h - '0'
                        : h >= 'a' && h <= 'f' ? h - 'a' + 10
                        : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                               : 0;
                c = static_cast<char16_t>(c * 16 + d);
            }
            // Symbol-font code points in the U+F0xx range are moved down by 0xF000, so F041
            // becomes 0x41 "A". F0B7 and F0A7 both become a bullet, U+2022. Results below 32 are
            // dropped.
            if (c >= 0xF000) c = c == 0xF0B7 || c == 0xF0A7 ? 0x2022 : static_cast<char16_t>(c - 0xF000);
            if (c >= 32) appendText(std::u16string(1, c), format);
        } else if (n == "w:drawing") {
            readDrawing(e, format);
        } else if (n == "w:pict" || n == "w:object") {
            readPicture(e, format);
        } else if (n == "w:footnoteReference") {
            noteReference(e, false, format);
        } else if (n == "w:endnoteReference") {
            noteReference(e, true, format);
        } else if (n == "w:footnoteRef" || n == "w:endnoteRef") {
            appendText(std::u16string(1, kNoteMark), format);
        } else if (n == "w:commentReference") {
            commentReference(e);
        } else if (n == "w:pgNum") {
            // A legacy page-number element shows the placeholder "1" and is recorded as a page
            // field over that character.
            const uint32_t at = pos();
            appendText(u"1", format);
            story().pageFields.push_back({{at, pos()}, PageField::Kind::Page, {}});
        } else if (n == "mc:AlternateContent") {
            // Resolved while parsing; nothing left here.
        }
    }
    if (rPr)
        if (const xml::Element* change = rPr->child("w:rPrChange")) {
            // The earlier format is the run base plus the old rPr only; the character style is not
            // applied to it. The differences are listed, as in "Formatted: Font: Bold, 12 pt".
            CharFormat before = runBase;
            if (const xml::Element* old = change->child("w:rPr")) doc_.styles.applyRun(before, *old);
            std::u16string what;
            auto add = [&](std::u16string_view item) {
                what += what.empty() ? u"Formatted: Font: " : u", ";
                what += item;
            };
            if (f.bold != before.bold) add(f.bold ? u"Bold" : u"Not Bold");
            if (f.italic != before.italic) add(f.italic ? u"Italic" : u"Not Italic");
            if (f.underline != before.underline) add(f.underline ? u"Underline" : u"No underline");
            if (f.strike != before.strike) add(f.strike ? u"Strikethrough" : u"Not Strikethrough");
            if (f.size != before.size) {
                // Trailing zeros and a bare point are cut from the size text. A size whose
                // to_string is 10.500000 becomes "10.5".
                std::string pt = std::to_string(f.size);
                pt.erase(pt.find_last_not_of('0') + 1);
                if (!pt.empty() && pt.back() == '.') pt.pop_back();
                add(toUtf16(pt + " pt"));
            }
            if (f.font != before.font) add(f.font);
            if (f.color != before.color) add(u"Font color");
            if (what.empty()) what = u"Formatted";
            RevisionMark m = revisionOf(*change, kRevisionProperty);
            // The change is recorded only if the run appended at least one character.
            if (pos() > start) addRevision({start, pos()}, m.type, m.author, m.date, what);
        }
}

// The author may be empty. The date is NaN when it is absent or cannot be read.
StoryReader::RevisionMark StoryReader::revisionOf(const xml::Element& e, int32_t type) {
    return {type, toUtf16(e.attr("w:author")), readMarkupDate(e.attr("w:date"))};
}

// Text inside a field's code is dropped, because the code part is not displayed. Whatever is
// appended is then tagged with the innermost open revision.
void StoryReader::appendText(std::u16string_view text, uint32_t format) {
    if (text.empty() || inFieldCode()) return;
    const uint32_t start = pos();
    story().append(text, format);
    markRevision(start, pos());
}

// An object takes one kObjectMark character in the text. Its record holds that character's
// position, so objects and text stay aligned.
void StoryReader::appendObject(InlineObject object, uint32_t format) {
    if (inFieldCode()) return;
    object.position = pos();
    story().append(kObjectMark, format);
    story().objects.push_back(object);
    markRevision(object.position, pos());
}

// Only the innermost revision wrapper is applied, so an insertion nested in a deletion is marked
// only as an insertion.
void StoryReader::markRevision(uint32_t start, uint32_t end) {
    if (revisions_.empty() || end <= start) return;
    const RevisionMark& m = revisions_.back();
    addRevision({start, end}, m.type, m.author, m.date);
}

// A new range that starts where one of the last four revisions ends is merged into it if type,
// author, description and date all match. NaN dates count as equal here. For example, [10,15) and
// then [15,20) by the same author become [10,20). Looking back four entries lets a run merge even
// after a paragraph-mark revision came in between.
void StoryReader::addRevision(TextRange range, int32_t type, const std::u16string& author,
                              double date, std::u16string description) {
    auto& list = story().revisions;
    // Word shows a stretch of changes of one kind by one author at one time as one revision.
    for (auto it = list.rbegin(); it != list.rend() && it - list.rbegin() < 4; ++it)
        if (it->type == type && it->author == author && it->range.end == range.start &&
            it->formatDescription == description &&
            (it->date == date || (std::isnan(it->date) && std::isnan(date)))) {
            it->range.end = range.end;
            return;
        }
    list.push_back({range, type, author, date, std::move(description)});
}

// True if any open field, not just the innermost, is still in its code. So text in the result of a
// field nested inside another field's code is also dropped.
bool StoryReader::inFieldCode() const {
    for (const OpenField& f : fields_)
        if (!f.inResult) return true;
    return false;
}

void StoryReader::beginField(std::optional<xml::Element> formData, uint32_t format) {
    // Beyond 64 open fields, further begins are ignored.
    if (fields_.size() >= 64) return; // deeper nesting is not a real document
    OpenField f;
    f.formData = std::move(formData);
    f.format = format;
    fields_.push_back(std::move(f));
}

// Code text goes to the innermost field still in its code part. The 4096 limit is checked before
// appending, so one long piece can carry an instruction past it.
void StoryReader::fieldCode(std::u16string_view text) {
    for (auto it = fields_.rbegin(); it != fields_.rend(); ++it)
        if (!it->inResult) {
            if (it->instruction.size() < 4096) it->instruction.append(text);
            return;
        }
}

// Only the innermost field can switch to its result. A second separator for the same field does
// nothing.
void StoryReader::separateField() {
    if (fields_.empty() || fields_.back().inResult) return;
    // A field inside another's code keeps contributing to that code.
    fields_.back().inResult = true;
    fields_.back().resultStart = pos();
}

void StoryReader::endField() {
    if (fields_.empty()) return;
    OpenField f = std::move(fields_.back());
    fields_.pop_back();
    // A field ended without a separator gets an empty result range starting at the current
    // position. finishField may then insert placeholder text there.
    if (!f.inResult) {
        f.inResult = true;
        f.resultStart = pos();
    }
    if (inFieldCode()) return; // a field inside another field's code shows nothing
    finishField(f, pos());
}

void StoryReader::finishField(const OpenField& field, uint32_t resultEnd) {
    // The result covers [resultStart, resultEnd). Keywords not handled below record nothing, and
    // their result text simply stays in the story.
    FieldInstruction in = FieldInstruction::parse(field.instruction);
    TextRange range{field.resultStart, resultEnd};
    if (in.keyword == u"HYPERLINK") {
        Hyperlink h;
        h.range = range;
        if (!in.arguments.empty()) h.address = in.arguments.front();
        if (const FieldSwitch* l = in.find(u'l')) h.subAddress = l->argument;
        if (const FieldSwitch* o = in.find(u'o')) h.screenTip = o->argument;
        if (!h.address.empty() || !h.subAddress.empty())
            story().hyperlinks.push_back(std::move(h));
    } else if (in.keyword == u"TOC") {
        TableOfContents t;
        t.range = range;
        t.instruction = field.instruction;
        // The \o argument must be "a-b" with 1 <= a <= b <= 9; "1-3" sets levels 1 to 3. Anything
        // else leaves the defaults.
        if (const FieldSwitch* o = in.find(u'o'); o && o->hasArgument) {
            int a = 0, b = 0;
            std::string levels = platform::toUtf8(o->argument);
            if (std::sscanf(levels.c_str(), "%d-%d", &a, &b) == 2 && a >= 1 && b >= a && b <= 9) {
                t.upperLevel = a;
                t.lowerLevel = b;
            }
        }
        t.pageNumbers = !in.has(u'n');
        t.hyperlinks = in.has(u'h');
        story().tablesOfContents.push_back(std::move(t));
    } else if (in.keyword == u"PAGE" || in.keyword == u"NUMPAGES" ||
               in.keyword == u"SECTIONPAGES") {
        PageField p;
        p.kind = in.keyword == u"PAGE"       ? PageField::Kind::Page
                 : in.keyword == u"NUMPAGES" ? PageField::Kind::NumPages
                                             : PageField::Kind::SectionPages;
        if (const FieldSwitch* fmt = in.find(u'*')) p.format = fmt->argument;
        // An empty result shows "1" in the field's format, so the page field always spans at least
        // one character to update later.
        if (range.end == range.start) {
            appendText(u"1", field.format);
            range.end = pos();
        }
        p.range = range;
        story().pageFields.push_back(std::move(p));
    } else if (in.keyword == u"FORMTEXT" || in.keyword == u"FORMCHECKBOX" ||
               in.keyword == u"FORMDROPDOWN") {
        FormField ff;
        const xml::Element* data = field.formData ? &*field.formData : nullptr;
        // Reads the w:val of a named child of the form data. It gives an empty string when there
        // is no form data or no such child.
        auto val = [&](const char* child) -> std::u16string {
            if (!data) return {};
            const std::string* v = data->childAttr(child, "w:val");
            return v ? toUtf16(*v) : std::u16string();
        };
        ff.name = val("w:name");
        ff.helpText = val("w:helpText");
        ff.statusText = val("w:statusText");
        if (data)
            if (const xml::Element* en = data->child("w:enabled")) ff.enabled = xml::onOff(en);
        if (in.keyword == u"FORMCHECKBOX") {
            ff.type = kFieldFormCheckBox;
            const xml::Element* cb = data ? data->child("w:checkBox") : nullptr;
            if (cb) {
                ff.checkedByDefault = xml::onOff(cb->child("w:default"));
                // The checked state is the explicit w:checked when present and otherwise the
                // default. The box object is always appended after the result, so the range end
                // moves past it.
                ff.checked = cb->child("w:checked") ? xml::onOff(cb->child("w:checked"))
                                                    : ff.checkedByDefault;
                if (const xml::Element* sz = cb->child("w:size"))
                    ff.checkBoxSize = lengthAttr(*sz, "w:val", 2).value_or(0);
            }
            // The box is drawn in place of the field's (empty) result.
            InlineObject box;
            box.kind = ObjectKind::CheckBox;
            appendObject(box, field.format);
            range.end = pos();
        } else if (in.keyword == u"FORMDROPDOWN") {
            ff.type = kFieldFormDropDown;
            const xml::Element* dd = data ? data->child("w:ddList") : nullptr;
            if (dd) {
                for (const xml::Element& le : dd->children)
                    if (le.name == "w:listEntry") ff.entries.push_back(toUtf16(le.attr("w:val")));
                // Stored indices are clamped to the entries: with three entries, a stored 7
                // becomes 2. With no entries the index is 0.
                int count = static_cast<int>(ff.entries.size());
                auto index = [&](const char* child) {
                    const xml::Element* c = dd->child(child);
                    long long v = c ? c->attrInt("w:val").value_or(0) : 0;
                    return count == 0 ? 0 : static_cast<int>(std::clamp<long long>(v, 0, count - 1));
                };
                ff.defaultIndex = index("w:default");
                ff.selected = dd->child("w:result") ? index("w:result") : ff.defaultIndex;
            }
            // An empty result shows the selected entry, or five en spaces when the list is empty,
            // so the entries lookup never goes out of bounds.
            if (range.end == range.start) {
                appendText(ff.entries.empty() ? std::u16string(5, 0x2002)
                                              : ff.entries[static_cast<size_t>(ff.selected)],
                           field.format);
                range.end = pos();
            }
        } else {
            ff.type = kFieldFormTextInput;
            if (const xml::Element* ti = data ? data->child("w:textInput") : nullptr) {
                if (const std::string* d = ti->childAttr("w:default", "w:val"))
                    ff.defaultText = toUtf16(*d);
                if (const std::string* m = ti->childAttr("w:maxLength", "w:val"))
                    ff.maxLength = std::clamp(std::atoi(m->c_str()), 0, 1 << 20);
            }
            if (range.end == range.start) {
                // An empty text field shows five en spaces, as Word draws it.
                appendText(std::u16string(5, 0x2002), field.format);
                range.end = pos();
            }
        }
        ff.range = range;
        story().formFields.push_back(std::move(ff));
    }
}

// Open bookmarks are keyed by w:id, so a repeated id moves the start. Once 100000 are open,
// further starts are ignored.
void StoryReader::bookmarkStart(const xml::Element& e) {
    std::string id(e.attr("w:id"));
    if (openBookmarks_.size() < 100000)
        openBookmarks_[id] = {toUtf16(e.attr("w:name")), pos()};
}

// An end with no open start is ignored. A bookmark with an empty name is closed but not recorded.
void StoryReader::bookmarkEnd(const xml::Element& e) {
    auto it = openBookmarks_.find(std::string(e.attr("w:id")));
    if (it == openBookmarks_.end()) return;
    if (!it->second.first.empty())
        story().bookmarks.push_back({it->second.first, {it->second.second, pos()}});
    openBookmarks_.erase(it);
}

void StoryReader::commentStart(const xml::Element& e) {
    // A repeated start id replaces the earlier position.
    openComments_[std::string(e.attr("w:id"))] = pos();
}

// An end with no start gives an empty range at the end position. The range is kept for
// commentReference, which may come later.
void StoryReader::commentEnd(const xml::Element& e) {
    std::string id(e.attr("w:id"));
    auto it = openComments_.find(id);
    uint32_t start = it == openComments_.end() ? pos() : it->second;
    closedComments_[id] = {start, pos()};
}

// Only comments listed in shared_.commentIndex are recorded. The scope is the closed range if
// there is one, else from the open start to here, else an empty range at the reference.
void StoryReader::commentReference(const xml::Element& e) {
    std::string id(e.attr("w:id"));
    auto index = shared_.commentIndex.find(id);
    if (index == shared_.commentIndex.end()) return;
    TextRange scope{pos(), pos()};
    if (auto c = closedComments_.find(id); c != closedComments_.end())
        scope = c->second;
    else if (auto o = openComments_.find(id); o != openComments_.end())
        scope = {o->second, pos()};
    story().comments.push_back({scope, index->second});
}

// The note story is looked up by id. Inside field code nothing is added, so no document note entry
// is left without its mark. The story entry records the mark position, the endnote flag and the
// index into the document's note list.
void StoryReader::noteReference(const xml::Element& e, bool endnote, uint32_t format) {
    auto& stories = endnote ? shared_.endnoteStory : shared_.footnoteStory;
    auto it = stories.find(std::string(e.attr("w:id")));
    if (it == stories.end() || inFieldCode()) return;
    auto& notes = endnote ? doc_.endnotes : doc_.footnotes;
    notes.push_back({it->second, {}});
    const uint32_t at = pos();
    appendText(std::u16string(1, kNoteMark), format);
    story().notes.push_back({at, endnote, static_cast<uint32_t>(notes.size() - 1)});
}

// ---------------------------------------------------------------------------------------------
// Tables

namespace {

// Returns -1 when the side is absent, so the caller keeps its earlier value. It returns 0 for
// "none" or "nil". Otherwise w:sz, which is in eighths of a point, is divided by 8 with a floor of
// 0.25: sz 12 gives 1.5, and a missing sz gives 0.5.
double borderWidth(const xml::Element* borders, const char* side) {
    if (!borders) return -1;
    const xml::Element* b = borders->child(side);
    if (!b) return -1;
    std::string_view val = b->attr("w:val");
    if (val == "none" || val == "nil") return 0;
    return std::max(0.25, static_cast<double>(b->attrInt("w:sz").value_or(4)) / 8.0);
}

void applyTableBorders(Table& t, const xml::Element* borders) {
    // Left falls back to start and right to end. Sides missing from both keep their earlier
    // values, so each layer of the style chain overrides only what it names.
    auto set = [&](double& target, const char* a, const char* b = nullptr) {
        double w = borderWidth(borders, a);
        if (w < 0 && b) w = borderWidth(borders, b);
        if (w >= 0) target = w;
    };
    set(t.borderTop, "w:top");
    set(t.borderBottom, "w:bottom");
    set(t.borderLeft, "w:left", "w:start");
    set(t.borderRight, "w:right", "w:end");
    set(t.borderInsideH, "w:insideH");
    set(t.borderInsideV, "w:insideV");
}

void applyTableProperties(Table& t, const xml::Element& tblPr) {
    applyTableBorders(t, tblPr.child("w:tblBorders"));
    if (const xml::Element* ind = tblPr.child("w:tblInd"))
        if (ind->attr("w:type", "dxa") == "dxa") t.indent = lengthAttr(*ind, "w:w").value_or(0);
    // Any alignment other than center, right or end is treated as left.
    if (const std::string* jc = tblPr.childAttr("w:jc", "w:val"))
        t.align = *jc == "center"                 ? Table::Align::Center
                  : *jc == "right" || *jc == "end" ? Table::Align::Right
                                                   : Table::Align::Left;
    if (const xml::Element* mar = tblPr.child("w:tblCellMar")) {
        auto side = [&](const char* a, const char* b, double& out) {
            const xml::Element* s = mar->child(a);
            if (!s && b) s = mar->child(b);
            // A margin whose width cannot be read keeps its earlier value.
            if (s) out = lengthAttr(*s, "w:w").value_or(out);
        };
        side("w:left", "w:start", t.cellMarginLeft);
        side("w:right", "w:end", t.cellMarginRight);
        side("w:top", nullptr, t.cellMarginTop);
        side("w:bottom", nullptr, t.cellMarginBottom);
    }
}

} // namespace

void StoryReader::readTable(const xml::Element& tbl, int tableDepth) {
    // Below the top level, a table is not recorded as a table. Its cells' blocks are read at a
    // greater depth, so their text goes straight into the outer cell.
    if (tableDepth != 0) {
        // Nested tables are read as the paragraphs of their cells.
        for (const xml::Element& tr : tbl.children) {
            if (tr.name != "w:tr") continue;
            for (const xml::Element& tc : tr.children)
                if (tc.name == "w:tc") readBlocksIn(tc, tableDepth + 1);
        }
        return;
    }
    Table t;
    t.range.start = pos();
    const xml::Element* tblPr = tbl.child("w:tblPr");
    std::u16string styleId = doc_.styles.defaultTableStyle();
    if (tblPr)
        if (const std::string* s = tblPr->childAttr("w:tblStyle", "w:val")) styleId = toUtf16(*s);
    // The style and the styles it is based on, base first, then the table's own properties.
    std::vector<const Style*> chain;
    // The chain stops after 16 styles, at a style based on itself, or at an unknown base, so a
    // loop in basedOn cannot hang. It is applied base first so that derived styles win.
    for (const Style* s = doc_.styles.find(styleId); s && chain.size() < 16;
         s = doc_.styles.find(s->basedOn)) {
        chain.push_back(s);
        if (s->basedOn.empty() || s->basedOn == s->id) break;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->tblPr) applyTableProperties(t, *(*it)->tblPr);
    if (tblPr) applyTableProperties(t, *tblPr);
    // At most 1000 grid columns are kept, and a negative width becomes 0.
    if (const xml::Element* grid = tbl.child("w:tblGrid"))
        for (const xml::Element& col : grid->children)
            if (col.name == "w:gridCol" && t.grid.size() < 1000)
                t.grid.push_back(std::max(0.0, lengthAttr(col, "w:w").value_or(0)));

    // Row marks, and cell marks for cells with no paragraph of their own, use the default
    // paragraph style's formats.
    const std::u16string& defaultStyle = doc_.styles.defaultParagraphStyle();
    const uint32_t rowPara = doc_.paraFormats.intern(doc_.styles.paragraphBase(defaultStyle));
    const uint32_t rowRun = doc_.charFormats.intern(doc_.styles.paragraphRunBase(defaultStyle));

    // Rows and cells may be wrapped in content controls or custom markup.
    std::vector<const xml::Element*> rows;
    // Rows can sit inside content controls or custom markup at any depth; each one is reached
    // recursively.
    std::function<void(const xml::Element&)> collectRows = [&](const xml::Element& parent) {
        for (const xml::Element& c : parent.children) {
            if (c.name == "w:tr")
                rows.push_back(&c);
            else if (c.name == "w:sdt" || c.name == "w:customXml")
                if (const xml::Element* content = c.name == "w:sdt" ? c.child("w:sdtContent") : &c)
                    collectRows(*content);
        }
    };
    collectRows(tbl);

    for (const xml::Element* tr : rows) {
        TableRow row;
        row.range.start = pos();
        if (const xml::Element* trPr = tr->child("w:trPr")) {
            if (const xml::Element* h = trPr->child("w:trHeight")) {
                row.height = lengthAttr(*h, "w:val").value_or(0);
                row.exactHeight = h->attr("w:hRule") == "exact";
            }
            row.header = xml::onOff(trPr->child("w:tblHeader"));
            row.cantSplit = xml::onOff(trPr->child("w:cantSplit"));
            // gridBefore is held between 0 and 1000, and text that is not a number gives 0.
            if (const std::string* gb = trPr->childAttr("w:gridBefore", "w:val"))
                row.gridBefore = std::clamp(std::atoi(gb->c_str()), 0, 1000);
        }
        std::vector<const xml::Element*> cells;
        std::function<void(const xml::Element&)> collectCells = [&](const xml::Element& parent) {
            for (const xml::Element& c : parent.children) {
                if (c.name == "w:tc")
                    cells.push_back(&c);
                else if (c.name == "w:sdt" || c.name == "w:customXml")
                    if (const xml::Element* content =
                            c.name == "w:sdt" ? c.child("w:sdtContent") : &c)
                        collectCells(*content);
            }
        };
        collectCells(*tr);
        for (const xml::Element* tc : cells) {
            TableCell cell;
            cell.range.start = pos();
            if (const xml::Element* tcPr = tc->child("w:tcPr")) {
                if (const xml::Element* w = tcPr->child("w:tcW"))
                    if (w->attr("w:type", "dxa") == "dxa")
                        cell.width = std::max(0.0, lengthAttr(*w, "w:w").value_or(0));
                // gridSpan is held between 1 and 1000, so a span of 0 or text that is not a number
                // gives 1.
                if (const std::string* span = tcPr->childAttr("w:gridSpan", "w:val"))
                    cell.gridSpan = std::clamp(std::atoi(span->c_str()), 1, 1000);
                // vMerge with no "restart" value, including one with no w:val at all, continues
                // the cell above.
                if (const xml::Element* vm = tcPr->child("w:vMerge"))
                    cell.verticalMerge = vm->attr("w:val") == "restart"
                                             ? TableCell::Merge::Restart
                                             : TableCell::Merge::Continue;
                if (const std::string* fill = tcPr->childAttr("w:shd", "w:fill"))
                    cell.shading = parseColor(*fill);
                if (const std::string* va = tcPr->childAttr("w:vAlign", "w:val"))
                    cell.verticalAlign = *va == "center"   ? TableCell::VAlign::Center
                                         : *va == "bottom" ? TableCell::VAlign::Bottom
                                                           : TableCell::VAlign::Top;
            }
            // Depth 1 makes nested tables flatten and keeps cell paragraphs from reporting section
            // breaks.
            readBlocksIn(*tc, 1);
            Story& s = story();
            // If the cell ended no paragraph of its own, a separate cell mark is added. Otherwise
            // the last paragraph's mark becomes the cell mark, and its character is rewritten so
            // the text shows the cell end in place of a paragraph end.
            if (s.paragraphs.empty() || s.paragraphs.back().end < cell.range.start) {
                s.endParagraph(rowPara, rowRun, MarkKind::CellEnd);
            } else {
                Paragraph& last = s.paragraphs.back();
                last.kind = MarkKind::CellEnd;
                s.text[last.end] = kCellMark;
            }
            cell.range.end = pos();
            row.cells.push_back(cell);
        }
        // Each row ends with its own row mark after its cells, so a row with no cells still takes
        // one character.
        story().endParagraph(rowPara, rowRun, MarkKind::RowEnd);
        row.range.end = pos();
        t.rows.push_back(std::move(row));
    }
    t.range.end = pos();
    // A table with no rows adds no text and is not recorded.
    if (!t.rows.empty()) story().tables.push_back(std::move(t));
}

} // namespace corvane::office::word
