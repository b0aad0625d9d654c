/*
 * Tests the Office package reader end to end: the kind of document and its main part are found
 * from content, not from the file name. Relationship targets are resolved, percent-decoded and
 * case-insensitively matched, and core and app properties are parsed, dates included. Parts are
 * decoded from each encoding Office writes, and damaged or hostile input fails with a specific
 * PackageError kind. Tests built on PackageBuilder always run, while those reading the shared
 * corpus skip when it is absent.
 */
#include "outside/office/package/Package.h"

#include <gtest/gtest.h>

#include "outside/office/package/PartNames.h"
#include "outside/office/testing/PackageBuilder.h"
#include "support/Corpus.h"
#include "support/TempDir.h"

namespace corvane::office {
namespace {

using testing::PackageBuilder;
using Kind = PackageError::Kind;

// Returns an empty path when no corpus directory is known, so REQUIRE_OFFICE_CORPUS skips instead
// of probing a relative path.
std::filesystem::path officeCorpus(const std::string& name)
{
    const auto dir = test::corpusDir();
    return dir.empty() ? std::filesystem::path() : dir / "office" / name;
}

// The do/while wrapper makes the macro a single statement, so it is safe after an unbraced if.
#define REQUIRE_OFFICE_CORPUS(path)                                                                \
    do {                                                                                           \
        if (path.empty() || !std::filesystem::exists(path))                                        \
            GTEST_SKIP() << "the Office corpus (../shared/corpus/office beside the repository) "   \
                            "is not present";                                                      \
    } while (0)

// Reaches every stage a reader would: it opens the package, parses the main part and reads the
// bytes of each internal part that the main part relates to. Failures in inflating or parsing
// therefore surface, not only those in the container. It returns NotFound after recording a
// failure when nothing throws.
Kind failureOf(const std::vector<uint8_t>& bytes)
{
    try {
        Package p = Package::fromBytes(bytes);
        p.partXml(p.mainPart());
        for (const Relationship& r : p.relationships(p.mainPart()))
            if (!r.external && p.hasPart(r.target))
                p.partBytes(r.target);
    } catch (const PackageError& e) {
        // Every error, whatever its kind, must carry a message.
        EXPECT_NE(std::string(e.what()), "");
        return e.kind();
    }
    ADD_FAILURE() << "opened";
    return Kind::NotFound;
}

TEST(PackageTest, KindComesFromTheMainPartWhateverTheFileIsCalled)
{
    test::TempDir dir;
    const auto docx = PackageBuilder::word("<w:body><w:p/></w:body>").bytes();
    const auto xlsx = PackageBuilder::workbook({"<sheetData/>"}).bytes();
    const auto pptx = PackageBuilder::presentation({"<p:cSld/>"}).bytes();
    // Word content saved under legacy, other or no extensions still opens as Word. Both open and
    // hostKindOf look at the content first.
    for (const char* name : {"a.doc", "a.xls", "a.docx", "a", "a.ppt"}) {
        testing::writeFile(dir / name, docx);
        EXPECT_EQ(Package::open(dir / name).kind(), DocumentKind::Word) << name;
        EXPECT_EQ(hostKindOf(dir / name), DocumentKind::Word) << name;
    }
    testing::writeFile(dir / "b.doc", xlsx);
    EXPECT_EQ(Package::open(dir / "b.doc").kind(), DocumentKind::Excel);
    testing::writeFile(dir / "c.doc", pptx);
    EXPECT_EQ(Package::open(dir / "c.doc").kind(), DocumentKind::PowerPoint);
    // The main part of a presentation package is reported with a leading slash, as every part name
    // is.
    EXPECT_EQ(Package::open(dir / "c.doc").mainPart(), "/ppt/presentation.xml");
    EXPECT_EQ(Package::open(dir / "c.doc").source(), SourceFormat::Package);

    // Macro-enabled and template types are the same hosts.
    EXPECT_EQ(kindOfContentType("application/vnd.ms-word.document.macroEnabled.main+xml"), DocumentKind::Word);
    EXPECT_EQ(kindOfContentType("application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"),
              DocumentKind::Excel);
    EXPECT_EQ(kindOfContentType("application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml"),
              DocumentKind::PowerPoint);
    // A generic XML type belongs to no host, so the optional result is empty.
    EXPECT_FALSE(kindOfContentType("application/xml"));
}

TEST(PackageTest, MainPartIsFoundThroughThePackageRelationship)
{
    PackageBuilder b;
    b.addPart("/word/blah_blah.xml",
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
              std::string("<w:document ") + testing::kWordNamespaces + "><w:body/></w:document>");
    // The source "/" stands for the package itself; its officeDocument relationship points to the
    // main part under any name.
    b.addRelationship("/", "rId7", "officeDocument", "/word/blah_blah.xml");
    const Package p = Package::fromBytes(b.bytes());
    EXPECT_EQ(p.mainPart(), "/word/blah_blah.xml");
    EXPECT_EQ(p.partXml(p.mainPart()).name, "w:document");

    const auto corpus = officeCorpus("word/docx2python_renamed_document_xml.docx");
    REQUIRE_OFFICE_CORPUS(corpus);
    const Package renamed = Package::open(corpus);
    EXPECT_EQ(renamed.mainPart(), "/word/blah_blah.xml");
    EXPECT_EQ(renamed.kind(), DocumentKind::Word);
}

TEST(PackageTest, RelationshipsResolveAgainstTheirSourcePart)
{
    PackageBuilder b = PackageBuilder::word("<w:body/>");
    // The targets below cover the resolution rules: a relative target resolves against the source
    // part's folder and is percent-decoded, so "image%201" becomes "image 1". A target with ../
    // climbs one folder. An external target is kept exactly as written. A target that climbs above
    // the root resolves to an empty string.
    b.addRelationship("/word/document.xml", "rId2", "image", "media/image%201.png");
    b.addRelationship("/word/document.xml", "rId3", "image", "../media/shared.png");
    b.addRelationship("/word/document.xml", "rId4", "hyperlink", "https://example.com/a%20b?x=1#top", true);
    b.addRelationship("/word/document.xml", "rId5", "styles", "/word/styles.xml");
    b.addRelationship("/word/document.xml", "rId6", "image", "../../../escape.png");
    b.addPart("/word/styles.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml",
              std::string("<w:styles ") + testing::kWordNamespaces + "/>");
    const Package p = Package::fromBytes(b.bytes());

    const auto& rels = p.relationships("/word/document.xml");
    // Five relationships are expected even though rId6 escapes the root: the relationship is kept,
    // and only its target is emptied.
    ASSERT_EQ(rels.size(), 5u);
    EXPECT_EQ(rels[0].target, "/word/media/image 1.png");
    EXPECT_EQ(rels[0].type, "image");
    EXPECT_EQ(rels[1].target, "/media/shared.png");
    EXPECT_TRUE(rels[2].external);
    EXPECT_EQ(rels[2].target, "https://example.com/a%20b?x=1#top");
    EXPECT_EQ(rels[4].target, "");
    EXPECT_EQ(p.relationship("/word/document.xml", "rId5")->target, "/word/styles.xml");
    // The source part name is matched ignoring case, and the relationship is chosen by its type.
    EXPECT_EQ(p.relatedPart("/WORD/Document.xml", "styles"), "/word/styles.xml");
    EXPECT_EQ(p.relationship("/word/document.xml", "rId99"), nullptr);
    EXPECT_TRUE(p.relationships("/word/styles.xml").empty());
    EXPECT_TRUE(p.hasPart("/WORD/STYLES.XML"));
    EXPECT_EQ(p.contentType("/word/styles.xml"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml");
    // Relationships parts have a content type of their own, even though no part added here
    // declares one for them.
    EXPECT_EQ(p.contentType("/word/_rels/document.xml.rels"),
              "application/vnd.openxmlformats-package.relationships+xml");

    // The package-level relationships live in /_rels/.rels. For any other part, a _rels folder is
    // inserted beside it and ".rels" is appended to its name.
    EXPECT_EQ(relationshipsPartName("/"), "/_rels/.rels");
    EXPECT_EQ(relationshipsPartName("/ppt/slides/slide1.xml"), "/ppt/slides/_rels/slide1.xml.rels");
}

TEST(PackageTest, StrictDocumentsReadLikeTransitionalOnes)
{
    const auto corpus = officeCorpus("word/openxmlsdk_Strict01.docx");
    REQUIRE_OFFICE_CORPUS(corpus);
    const Package p = Package::open(corpus);
    EXPECT_EQ(p.kind(), DocumentKind::Word);
    const xml::Element doc = p.partXml(p.mainPart());
    EXPECT_EQ(doc.name, "w:document");
    ASSERT_NE(doc.child("w:body"), nullptr);
    EXPECT_TRUE(p.relatedPart(p.mainPart(), "styles"));
    EXPECT_TRUE(p.relatedPart(p.mainPart(), "footnotes"));
    // Strict documents use other namespaces, including an "extendedProperties" relationship for
    // app properties. A non-empty application name shows those were still read.
    EXPECT_FALSE(p.properties().app.application.empty()); // strict "extendedProperties"
}

TEST(PackageTest, PropertiesOfTheThreeKinds)
{
    // Each builder is taken by value, so setting properties changes a copy and not the list.
    for (PackageBuilder b : {PackageBuilder::word("<w:body/>"), PackageBuilder::workbook({"<sheetData/>"}),
                             PackageBuilder::presentation({"<p:cSld/>"})}) {
        b.setCoreProperties("<dc:title>Quarterly &amp; more</dc:title><dc:creator>Ann Lee</dc:creator>"
                            "<cp:keywords>a, b</cp:keywords><dc:subject>S</dc:subject>"
                            "<cp:lastModifiedBy>Bo</cp:lastModifiedBy><cp:revision> 7 </cp:revision>"
                            R"(<dcterms:created xsi:type="dcterms:W3CDTF">2024-03-01T10:15:30Z</dcterms:created>)"
                            R"(<dcterms:modified xsi:type="dcterms:W3CDTF">2024-03-02T08:00:00+02:00</dcterms:modified>)");
        b.setAppProperties("<Application>Microsoft Office Word</Application><Pages>12</Pages>"
                           "<Company>Acme</Company><Words>x</Words><TotalTime>5</TotalTime>");
        const Package p = Package::fromBytes(b.bytes());
        const DocumentProperties& d = p.properties();
        // The escaped ampersand comes back decoded, and the revision " 7 " comes back trimmed.
        EXPECT_EQ(d.core.title, "Quarterly & more");
        EXPECT_EQ(d.core.creator, "Ann Lee");
        EXPECT_EQ(d.core.keywords, "a, b");
        EXPECT_EQ(d.core.revision, "7");
        using namespace std::chrono;
        EXPECT_EQ(d.core.created, sys_days{2024y / March / 1} + 10h + 15min + 30s);
        // An offset is applied to reach UTC: 08:00 at +02:00 is 06:00.
        EXPECT_EQ(d.core.modified, sys_days{2024y / March / 2} + 6h);
        EXPECT_EQ(d.app.pages, 12);
        EXPECT_EQ(d.app.company, "Acme");
        // A count that is not a number is left empty rather than turned into zero.
        EXPECT_FALSE(d.app.words); // not a number
        EXPECT_EQ(d.app.totalTime, 5);
    }
    // No property parts: empty properties, not an error.
    EXPECT_EQ(Package::fromBytes(PackageBuilder::word("<w:body/>").bytes()).properties().core.title, "");

    using namespace std::chrono;
    EXPECT_EQ(parseW3cDateTime("2024-02-29"), sys_days{2024y / February / 29});
    // A date without a time is midnight. Fractional seconds are not kept, so .123 compares equal
    // to midnight exactly.
    EXPECT_EQ(parseW3cDateTime("2024-01-01T00:00:00.123Z"), sys_days{2024y / January / 1});
    // Each of these must be refused: an empty string, 29 February in a non-leap year, hour 25, and
    // text where the time should be.
    for (const char* bad : {"", "2023-02-29", "yesterday", "2024-01-01T25:00Z", "2024-01-01Tx"})
        EXPECT_FALSE(parseW3cDateTime(bad)) << bad;
}

TEST(PackageTest, PartsInEveryEncodingOfficeWrites)
{
    // UTF-16 little-endian with a byte-order mark.
    const std::u16string text =
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><w:document "
        u"xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>"
        u"Grüße</w:t></w:r></w:p></w:body></w:document>";
    // Writes the little-endian byte order mark, then each UTF-16 unit low byte first, so the bytes
    // match what Office stores.
    std::string utf16 = "\xFF\xFE";
    for (char16_t c : text) {
        utf16.push_back(char(c & 0xFF));
        utf16.push_back(char(c >> 8));
    }
    PackageBuilder b = PackageBuilder::word("");
    b.addPart("/word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml", utf16);
    // The non-ASCII "Grüße" has to survive the UTF-16 decode unchanged.
    EXPECT_EQ(Package::fromBytes(b.bytes()).partXml("/word/document.xml").find("w:t")->text, "Grüße");

    // UTF-8 with a mark in every part; UTF-16 big-endian without one.
    const auto bom = officeCorpus("word/mammoth_utf8-bom.docx");
    REQUIRE_OFFICE_CORPUS(bom);
    const Package p = Package::open(bom);
    EXPECT_EQ(p.partXml(p.mainPart()).name, "w:document");
    const Package be = Package::open(officeCorpus("excel/phpspreadsheet_utf16be.xlsx"));
    EXPECT_EQ(be.kind(), DocumentKind::Excel);
    EXPECT_NE(be.partXml(be.mainPart()).child("x:sheets"), nullptr);
}

TEST(PackageTest, DamagedAndHostileInputFailsWithAClearError)
{
    PackageBuilder noContentTypes;
    const auto good = PackageBuilder::word("<w:body/>").bytes();
    // The first half of a valid zip: the local entries are there, but the central directory is
    // gone.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + long(good.size() / 2));

    PackageBuilder malformed = PackageBuilder::word("<w:body><w:p></w:body>");
    PackageBuilder noMain = PackageBuilder::word("<w:body/>");
    noMain.removePart("/word/document.xml");
    PackageBuilder bomb = PackageBuilder::word("<w:body/>");
    bomb.addPart("/word/media/zeros.bin", "application/octet-stream", std::string(64 << 20, '\0'));
    // The relationship is what makes failureOf read the 64 MiB part. Only by being read does it
    // reach the inflate limits and give TooLarge.
    bomb.addRelationship("/word/document.xml", "rId2", "image", "media/zeros.bin");
    PackageBuilder laughs = PackageBuilder::word("");
    // A document type declaration with nested entities must be refused as Damaged, however small
    // its expansion.
    laughs.addPart("/word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
                   R"(<?xml version="1.0"?><!DOCTYPE d [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]><d>&b;</d>)");
    std::string deep;
    // 1000 nested paragraph tags, to test the parser's depth limit.
    for (int i = 0; i < 1000; ++i)
        deep += "<w:p>";
    PackageBuilder tooDeep = PackageBuilder::word("<w:body>" + deep + "</w:body>");
    PackageBuilder notOffice = PackageBuilder::word("<w:body/>");
    // Replacing the main part with a plain XML type makes the package NotOfficeDocument rather
    // than Damaged.
    notOffice.addPart("/word/document.xml", "application/xml", "<x/>");
    std::vector<std::pair<std::string, std::string>> many;
    // 20'001 entries, one more than the default maxEntries of ZipLimits.
    for (int i = 0; i < 20001; ++i)
        many.emplace_back("e" + std::to_string(i), "");

    // Bytes that are not a zip at all (empty or plain text) are NotOfficeDocument. A readable
    // container with a broken or missing piece is Damaged, and input past a size or count limit is
    // TooLarge.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        Kind kind;
    } cases[] = {
        {"empty", {}, Kind::NotOfficeDocument},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, Kind::NotOfficeDocument},
        {"truncated zip", truncated, Kind::Damaged},
        {"zip without content types", testing::zipOf({{"a.txt", "x"}}), Kind::Damaged},
        {"no main part", noMain.bytes(), Kind::Damaged},
        {"main part not well formed", malformed.bytes(), Kind::Damaged},
        {"zip bomb", bomb.bytes(), Kind::TooLarge},
        {"document type declaration", laughs.bytes(), Kind::Damaged},
        {"deep nesting", tooDeep.bytes(), Kind::Damaged},
        {"main part of another type", notOffice.bytes(), Kind::NotOfficeDocument},
        {"too many entries", testing::zipOf(many), Kind::TooLarge},
        {"compound file header only", {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1, 0, 0}, Kind::Damaged},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.bytes), c.kind) << c.what;

    test::TempDir dir;
    try {
        Package::open(dir / "missing.docx");
        ADD_FAILURE();
    } catch (const PackageError& e) {
        EXPECT_EQ(e.kind(), Kind::NotFound);
    }
    // Plain text under a .txt name is rejected, but the same bytes under .xlsx are reported as
    // Excel. hostKindOf falls back on the extension when the content names no host.
    EXPECT_THROW(hostKindOf(dir.write("notes.txt", "plain text")), PackageError);
    EXPECT_EQ(hostKindOf(dir.write("notes.xlsx", "plain text")), DocumentKind::Excel); // by name
}

TEST(PackageTest, DamagedCorpusFilesFailWithAClearError)
{
    const auto dir = officeCorpus("");
    REQUIRE_OFFICE_CORPUS(dir);
    const struct {
        const char* file;
        Kind kind;
    } cases[] = {
        {"powerpoint/mimetype_pptx.pptx", Kind::Damaged},        // truncated, no central directory
        {"excel/openpyxl_null_archive.xlsx", Kind::Damaged},     // no content types, no parts
        {"excel/calamine_issue252.xlsx", Kind::Damaged},         // CRC mismatch in a part
        {"word/phpword_corrupted_main_document_part.docx", Kind::Damaged},
        {"legacy/mimetype_xls.xls", Kind::Damaged},              // truncated compound file
    };
    for (const auto& c : cases) {
        const auto bytes = test::readFile(dir / c.file);
        EXPECT_EQ(failureOf(std::vector<uint8_t>(bytes.begin(), bytes.end())), c.kind) << c.file;
    }
}

TEST(PackageTest, EveryCorpusPackageOpensAndItsPartsRead)
{
    const auto dir = officeCorpus("");
    REQUIRE_OFFICE_CORPUS(dir);
    int opened = 0;
    for (const char* folder : {"word", "excel", "powerpoint"}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir / folder)) {
            const std::string name = entry.path().filename().string();
            // Skips the corpus files known to be damaged or encrypted; the test above and the
            // encryption tests cover those.
            if (name.find("corrupted") != std::string::npos || name.find("null_archive") != std::string::npos ||
                name.find("mimetype_") != std::string::npos || name.find("issue252") != std::string::npos ||
                name.find("encrypt") != std::string::npos)
                continue;
            const Package p = Package::open(entry.path());
            // The folder each file sits in gives the kind it must have.
            const DocumentKind expected = std::string(folder) == "word"    ? DocumentKind::Word
                                          : std::string(folder) == "excel" ? DocumentKind::Excel
                                                                           : DocumentKind::PowerPoint;
            EXPECT_EQ(p.kind(), expected) << name;
            for (const std::string& part : p.partNames()) {
                const std::string type = p.contentType(part);
                // Only parts whose content type ends in +xml or /xml are parsed; binary parts such
                // as images are skipped.
                if (type.ends_with("+xml") || type.ends_with("/xml")) {
                    EXPECT_NO_THROW(p.partXml(part)) << name << " " << part;
                }
            }
            ++opened;
        }
    }
    // Requiring more than 35 files keeps a nearly empty corpus folder from passing unnoticed.
    EXPECT_GT(opened, 35);
}

} // namespace
} // namespace corvane::office
