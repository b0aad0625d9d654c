/*
 * Turns a WordprocessingML package into a WordDocument. The main part is located and checked
 * first. Theme fonts, styles, numbering, settings and the font table come from the main part's
 * related parts and are loaded before any story is read. Comments, footnotes and endnotes are each
 * read into a new story appended to doc.stories, with their markup ids recorded in the
 * ReaderShared state that every StoryReader of the read receives. The main body is then read, each
 * reported section going through addSection, which reads header and footer parts on demand and
 * caches them by target; a final section covers the tail of the text.
 */
#include "outside/office/word/model/DocumentReader.h"

#include <algorithm>
#include <stdexcept>

#include "outside/office/word/model/Measure.h"
#include "outside/office/word/model/StoryReader.h"
#include "platform/text/Utf16.h"

namespace corvane::office::word {
namespace {

using platform::toUtf16;

// Yields nothing when the package lacks the part, so a missing optional part is treated like an
// absent relationship; a present part is parsed by partXml.
std::optional<xml::Element> readPart(const Package& package, const std::string& part) {
    if (!package.hasPart(part)) return std::nullopt;
    return package.partXml(part);
}

// Collects the Latin typefaces of the theme's major and minor fonts. Either one keeps its
// ThemeFonts default when the theme, font scheme, font element or typeface is missing, and an
// empty typeface is ignored the same way.
ThemeFonts readTheme(const xml::Element* theme) {
    ThemeFonts fonts;
    if (!theme) return fonts;
    if (const xml::Element* scheme = theme->find("a:fontScheme")) {
        if (const xml::Element* major = scheme->child("a:majorFont"))
            if (const std::string* face = major->childAttr("a:latin", "typeface"))
                if (!face->empty()) fonts.major = toUtf16(*face);
        if (const xml::Element* minor = scheme->child("a:minorFont"))
            if (const std::string* face = minor->childAttr("a:latin", "typeface"))
                if (!face->empty()) fonts.minor = toUtf16(*face);
    }
    return fonts;
}

// Maps each font name to one byte with the family in the high nibble and the pitch in the low
// bits. For example, swiss with variable pitch gives 0x20 | 2 = 0x22; an unknown family or pitch
// contributes 0. A later entry with the same name overwrites an earlier one.
void readFontTable(const xml::Element* fonts, std::map<std::u16string, uint8_t>& out) {
    if (!fonts) return;
    for (const xml::Element& f : fonts->children) {
        if (f.name != "w:font") continue;
        const std::string* family = f.childAttr("w:family", "w:val");
        const std::string* pitch = f.childAttr("w:pitch", "w:val");
        uint8_t value = 0;
        if (family)
            value = *family == "roman"        ? 0x10
                    : *family == "swiss"      ? 0x20
                    : *family == "modern"     ? 0x30
                    : *family == "script"     ? 0x40
                    : *family == "decorative" ? 0x50
                                              : 0;
        if (pitch) value |= *pitch == "fixed" ? 1 : *pitch == "variable" ? 2 : 0;
        out[toUtf16(f.attr("w:name"))] = value;
    }
}

// Copies document protection, write reservation, revision tracking, even/odd headers and the
// default tab stop into s. Protection and tab stop keep whatever s already holds when their
// elements are absent, while writeReserved, trackRevisions and evenAndOddHeaders are assigned
// whenever a settings part exists.
void readSettings(const xml::Element* settings, Settings& s) {
    if (!settings) return;
    if (const xml::Element* p = settings->child("w:documentProtection")) {
        // A missing w:enforcement hands onOff a null element, with false as the fallback.
        bool enforced = xml::onOff(p->attribute("w:enforcement") ? p : nullptr, false,
                                   "w:enforcement");
        std::string_view edit = p->attr("w:edit");
        // Without enforcement the protection level is left untouched, but the hash data below is
        // still read. Under enforcement, an unrecognised w:edit value gives kNoProtection.
        if (enforced) {
            s.protection = edit == "readOnly"         ? kAllowOnlyReading
                           : edit == "comments"       ? kAllowOnlyComments
                           : edit == "trackedChanges" ? kAllowOnlyRevisions
                           : edit == "forms"          ? kAllowOnlyFormFields
                                                      : kNoProtection;
        }
        // The modern hash attributes take precedence over the legacy w:hash/w:salt pair when both
        // are present, and the algorithm name defaults to SHA-1 when omitted.
        if (p->has("w:hashValue")) {
            s.protectionAlgorithm = std::string(p->attr("w:algorithmName", "SHA-1"));
            s.protectionHash = std::string(p->attr("w:hashValue"));
            s.protectionSalt = std::string(p->attr("w:saltValue"));
            // Clamping to 0..10,000,000 before narrowing keeps a negative or huge count from
            // wrapping the uint32_t; when attrInt yields nothing the count is 0.
            s.protectionSpinCount =
                static_cast<uint32_t>(std::clamp<long long>(p->attrInt("w:spinCount").value_or(0), 0, 10'000'000));
        } else if (p->has("w:hash")) {
            s.protectionAlgorithm = "legacy";
            s.protectionHash = std::string(p->attr("w:hash"));
            s.protectionSalt = std::string(p->attr("w:salt"));
            s.protectionSpinCount = static_cast<uint32_t>(
                std::clamp<long long>(p->attrInt("w:cryptSpinCount").value_or(0), 0, 10'000'000));
        }
    }
    s.writeReserved = settings->child("w:writeProtection") != nullptr;
    s.trackRevisions = xml::onOff(settings->child("w:trackRevisions"));
    s.evenAndOddHeaders = xml::onOff(settings->child("w:evenAndOddHeaders"));
    // The value is in twips, so w:val 720 gives 36 points, the same as the fallback used when the
    // value does not parse; the result is held to 1..1584 points.
    if (const xml::Element* tab = settings->child("w:defaultTabStop"))
        s.defaultTabStop = std::clamp(lengthAttr(*tab, "w:val").value_or(36), 1.0, 1584.0);
}

// Holds the package, the target document and the shared indexes for one read. run appends stories
// and sections without clearing earlier ones, so it is meant to run once per Reader.
class Reader {
public:
    Reader(const Package& package, WordDocument& doc)
        : package_(package), doc_(doc), mainPart_(package.mainPart()) {}

    // Styles, numbering, settings and fonts are loaded before any story is read. Comments and
    // notes are read before the body, so their ids are already in shared_ when the main story is
    // parsed.
    void run() {
        auto document = readPart(package_, mainPart_);
        if (!document)
            throw PackageError(PackageError::Kind::Damaged, "the package has no main document part");
        // A glossary document root is accepted as well as an ordinary document root.
        if (document->name != "w:document" && document->name != "w:glossaryDocument")
            throw PackageError(PackageError::Kind::Damaged,
                               "the main part " + mainPart_ + " is not a WordprocessingML document");
        doc_.properties = package_.properties();

        // Resolves the main part's relationship of the given kind and parses that part, yielding
        // nothing when either step finds nothing.
        auto related = [&](std::string_view kind) -> std::optional<xml::Element> {
            auto part = package_.relatedPart(mainPart_, kind);
            return part ? readPart(package_, *part) : std::nullopt;
        };
        auto theme = related("theme");
        auto styles = related("styles");
        // A missing styles part passes null rather than skipping the load, so the theme fonts
        // still reach the style table.
        doc_.styles.load(styles ? &*styles : nullptr, readTheme(theme ? &*theme : nullptr));
        auto numbering = related("numbering");
        doc_.numbering.load(numbering ? &*numbering : nullptr);
        auto settings = related("settings");
        readSettings(settings ? &*settings : nullptr, doc_.settings);
        auto fonts = related("fontTable");
        readFontTable(fonts ? &*fonts : nullptr, doc_.fontFamilies);

        readComments();
        readNotes("footnotes", "w:footnote", StoryType::Footnotes, shared_.footnoteStory);
        readNotes("endnotes", "w:endnote", StoryType::Endnotes, shared_.endnoteStory);

        const xml::Element* body = document->child("w:body");
        PartContext context(package_, mainPart_, doc_);
        // The main body is read with story index 0. onSection lets the reader hand each section's
        // properties and end position to addSection.
        StoryReader main(context, shared_, 0);
        main.onSection = [&](const xml::Element& sectPr, uint32_t end) { addSection(sectPr, end); };
        if (body) main.readBlocks(*body);
        main.finish();
        // The end of the main story's last paragraph is taken as the end of the document text.
        const uint32_t last = doc_.main().paragraphs.back().end;
        const xml::Element* finalSect = body ? body->child("w:sectPr") : nullptr;
        // A trailing section is added only when no section yet reaches the end of the text. The
        // body's own w:sectPr supplies its properties, or an empty static element leaves every
        // setting at its default.
        if (doc_.sections.empty() || doc_.sections.back().end < last) {
            static const xml::Element kNone;
            addSection(finalSect ? *finalSect : kNone, last);
        }
        // Comments listed in the order of their anchors.
        std::stable_sort(doc_.main().comments.begin(), doc_.main().comments.end(),
                         [](const CommentAnchor& a, const CommentAnchor& b) {
                             // stable_sort keeps anchors that start at the same position in the
                             // order they were collected.
                             return a.scope.start < b.scope.start;
                         });
    }

private:
    // Reads each w:comment into a new comment story and a Comment record with author, initials and
    // date. shared_.commentIndex maps the markup w:id to the comment's position in doc_.comments,
    // and a repeated id points at the later comment. A missing relationship or part leaves
    // everything unchanged.
    void readComments() {
        auto name = package_.relatedPart(mainPart_, "comments");
        if (!name) return;
        auto part = readPart(package_, *name);
        if (!part) return;
        PartContext context(package_, *name, doc_);
        for (const xml::Element& c : part->children) {
            if (c.name != "w:comment") continue;
            Comment comment;
            comment.author = toUtf16(c.attr("w:author"));
            comment.initials = toUtf16(c.attr("w:initials"));
            comment.date = readMarkupDate(c.attr("w:date"));
            // The story is appended before its reader is made, so comment.story names its index;
            // with three stories already present, the comment gets story 3.
            doc_.stories.emplace_back(StoryType::Comments);
            comment.story = static_cast<uint32_t>(doc_.stories.size() - 1);
            StoryReader reader(context, shared_, comment.story);
            reader.readBlocks(c);
            reader.finish();
            shared_.commentIndex[std::string(c.attr("w:id"))] =
                static_cast<uint32_t>(doc_.comments.size());
            doc_.comments.push_back(std::move(comment));
        }
    }

    // Reads one notes part into stories of the given type and records each note's w:id against its
    // story index in index. A note without w:type counts as normal; any other type is skipped
    // without creating a story.
    void readNotes(std::string_view kind, std::string_view element, StoryType type,
                   std::map<std::string, uint32_t>& index) {
        auto name = package_.relatedPart(mainPart_, kind);
        if (!name) return;
        auto part = readPart(package_, *name);
        if (!part) return;
        PartContext context(package_, *name, doc_);
        for (const xml::Element& n : part->children) {
            if (n.name != element) continue;
            std::string_view noteType = n.attr("w:type", "normal");
            if (noteType != "normal") continue; // separators and continuation notices
            doc_.stories.emplace_back(type);
            const uint32_t story = static_cast<uint32_t>(doc_.stories.size() - 1);
            StoryReader reader(context, shared_, story);
            reader.readBlocks(n);
            reader.finish();
            index[std::string(n.attr("w:id"))] = story;
        }
    }

    // Returns the story index of the header or footer part named by the relationship id. It
    // returns -1 when the relationship is missing or external, or when its part is absent. A part
    // already read returns its cached story, so sections sharing a part share one story; the story
    // type is the one from the first reference.
    int headerStory(std::string_view relationshipId, StoryType type) {
        const Relationship* it = package_.relationship(mainPart_, relationshipId);
        if (!it || it->external) return -1;
        if (auto known = shared_.headerStories.find(it->target); known != shared_.headerStories.end())
            return static_cast<int>(known->second);
        auto part = readPart(package_, it->target);
        if (!part) return -1;
        doc_.stories.emplace_back(type);
        const uint32_t story = static_cast<uint32_t>(doc_.stories.size() - 1);
        PartContext context(package_, it->target, doc_);
        StoryReader reader(context, shared_, story);
        reader.readBlocks(*part);
        reader.finish();
        shared_.headerStories[it->target] = story;
        return static_cast<int>(story);
    }

    // Builds one Section ending at end from a w:sectPr and appends it, and absent elements leave
    // the Section defaults. Lengths are twips turned into points, so w:w 12240 gives 612, the
    // fallback when the value does not parse.
    void addSection(const xml::Element& sectPr, uint32_t end) {
        Section s;
        s.end = end;
        if (const xml::Element* sz = sectPr.child("w:pgSz")) {
            // Page size is held to 36..1584 points, which is half an inch to 22 inches.
            s.page.width = std::clamp(lengthAttr(*sz, "w:w").value_or(612), 36.0, 1584.0);
            s.page.height = std::clamp(lengthAttr(*sz, "w:h").value_or(792), 36.0, 1584.0);
        }
        if (const xml::Element* m = sectPr.child("w:pgMar")) {
            // Each margin is held to ±1584 points. Top and bottom may stay negative, while the
            // side, header, footer and gutter distances are then floored at 0.
            auto get = [&](const char* name, double fallback) {
                return std::clamp(lengthAttr(*m, name).value_or(fallback), -1584.0, 1584.0);
            };
            s.page.top = get("w:top", 72);
            s.page.bottom = get("w:bottom", 72);
            s.page.left = std::max(0.0, get("w:left", 72));
            s.page.right = std::max(0.0, get("w:right", 72));
            s.page.header = std::max(0.0, get("w:header", 36));
            s.page.footer = std::max(0.0, get("w:footer", 36));
            s.page.gutter = std::max(0.0, get("w:gutter", 0));
        }
        // Keep a usable text area whatever the margins say.
        PageSetup& p = s.page;
        // When the side margins and gutter leave less than 36 points of text width, all three drop
        // to 18. For example, width 612 with left and right at 300 gives 600 > 576, so they reset.
        // Top and bottom compare by magnitude because either may be negative.
        if (p.left + p.right + p.gutter > p.width - 36) p.left = p.right = p.gutter = 18;
        if (std::abs(p.top) + std::abs(p.bottom) > p.height - 36) p.top = p.bottom = 18;
        // Any w:type other than the four named values, nextPage included, starts the section on
        // the next page; without w:type the Section default stays.
        if (const std::string* type = sectPr.childAttr("w:type", "w:val"))
            s.start = *type == "continuous"   ? SectionStart::Continuous
                      : *type == "evenPage"   ? SectionStart::EvenPage
                      : *type == "oddPage"    ? SectionStart::OddPage
                      : *type == "nextColumn" ? SectionStart::NextColumn
                                              : SectionStart::NextPage;
        s.titlePage = xml::onOff(sectPr.child("w:titlePg"));
        if (const xml::Element* num = sectPr.child("w:pgNumType")) {
            if (auto start = num->attrInt("w:start"))
                s.pageNumberStart = static_cast<int>(std::clamp<long long>(*start, 0, 1'000'000));
            if (const std::string* fmt = num->attribute("w:fmt")) s.pageNumberFormat = *fmt;
        }
        if (const xml::Element* cols = sectPr.child("w:cols")) {
            // The column count is held to 1..16 and the spacing to 0..720 points; the spacing
            // fallback of 36 points equals 720 twips.
            s.columns = static_cast<int>(std::clamp<long long>(cols->attrInt("w:num").value_or(1), 1, 16));
            s.columnSpace = std::clamp(lengthAttr(*cols, "w:space").value_or(36), 0.0, 720.0);
        }
        // Each header or footer reference fills the slot for its kind, and an unknown w:type lands
        // in the primary slot. A later reference of the same kind replaces an earlier one, with -1
        // when its part cannot be read.
        for (const xml::Element& ref : sectPr.children) {
            const bool footer = ref.name == "w:footerReference";
            if (!footer && ref.name != "w:headerReference") continue;
            std::string_view type = ref.attr("w:type", "default");
            HeaderKind kind = type == "first" ? kHeaderFirstPage
                              : type == "even" ? kHeaderEvenPages
                                               : kHeaderPrimary;
            StoryType storyType =
                footer ? (kind == kHeaderFirstPage  ? StoryType::FirstPageFooter
                          : kind == kHeaderEvenPages ? StoryType::EvenPagesFooter
                                                     : StoryType::PrimaryFooter)
                       : (kind == kHeaderFirstPage  ? StoryType::FirstPageHeader
                          : kind == kHeaderEvenPages ? StoryType::EvenPagesHeader
                                                     : StoryType::PrimaryHeader);
            int story = headerStory(ref.attr("r:id"), storyType);
            (footer ? s.footers : s.headers)[kind] = story;
        }
        doc_.sections.push_back(s);
    }

    const Package& package_;
    WordDocument& doc_;
    std::string mainPart_;
    // Indexes shared by every StoryReader of this read: comment ids, note ids and the header and
    // footer parts already read.
    ReaderShared shared_;
};

} // namespace

// Each call uses a fresh Reader, so shared indexes and the header cache do not carry over between
// documents.
void readDocument(const Package& package, WordDocument& doc) {
    Reader(package, doc).run();
}

} // namespace corvane::office::word
