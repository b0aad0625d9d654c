/*
 * Tests for documents stored in zip archives. makeZip builds archives in memory with libzip,
 * optionally encrypted per entry, and the tests load them through XmlDocument or call
 * ExtractFirstTopLevelFile directly. They check that the first file at the top level becomes the
 * document, that passwords are honoured, that extraction is bounded in size and that damaged
 * archives fail with an error text instead of a root.
 */
#include "shared/xml/XmlDocument.h"
#include "shared/xml/ZipXml.h"
#include "support/TempDir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>
#include <zip.h>

using corvane::XmlDocument;
using corvane::xml::ExtractFirstTopLevelFile;
using corvane::xml::ZipExtraction;

namespace {

// One archive member; for a name ending in "/" only the name is used and a folder is added.
struct Entry {
    Entry(std::string n, std::string c = {}, uint16_t e = ZIP_EM_NONE, std::string p = {})
        : name(std::move(n)), content(std::move(c)), encryption(e), password(std::move(p)) {}
    std::string name; // ending with "/" for a folder
    std::string content;
    uint16_t encryption;
    std::string password;
};

// A zip archive in memory, written with libzip in the order of `entries`.
std::string makeZip(const std::vector<Entry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // Keeping the buffer source lets it outlive zip_close, which would otherwise free it with the
    // archive, so the written bytes can be read back afterwards.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot create a zip archive");
    for (const Entry& e : entries) {
        if (e.name.back() == '/') {
            zip_dir_add(archive, e.name.c_str(), 0);
            continue;
        }
        // The source refers to e.content without copying it; entries outlives the archive, so the
        // data stays valid until zip_close writes it.
        zip_source_t* data = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
        zip_int64_t index = zip_file_add(archive, e.name.c_str(), data, 0);
        if (index < 0) throw std::runtime_error("cannot add " + e.name);
        // Encryption is set per entry after adding it and is applied when the archive is written
        // at close.
        if (e.encryption != ZIP_EM_NONE &&
            zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), e.encryption,
                                    e.password.c_str()) != 0)
            throw std::runtime_error(zip_strerror(archive));
    }
    // zip_close writes the whole archive into the kept buffer source.
    if (zip_close(archive) != 0) throw std::runtime_error("cannot write the zip archive");
    std::string bytes;
    // The buffer is reopened and read in pieces until zip_source_read returns 0 or less.
    zip_source_open(buffer);
    char piece[4096];
    zip_int64_t n;
    while ((n = zip_source_read(buffer, piece, sizeof piece)) > 0)
        bytes.append(piece, static_cast<size_t>(n));
    zip_source_close(buffer);
    // Drops the reference taken by zip_source_keep.
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

// Overwrites the uncompressed size that the local and central headers declare for every entry.
void declareSize(std::string& zip, uint32_t size) {
    // Every occurrence of the four-byte signature is patched, so each entry's headers get the same
    // declared size.
    auto patch = [&](const char* signature, size_t offset) {
        for (size_t at = zip.find(signature, 0, 4); at != std::string::npos;
             at = zip.find(signature, at + 4, 4))
            std::memcpy(&zip[at + offset], &size, 4);
    };
    // Offset 22 of a local header and offset 24 of a central directory record hold the
    // uncompressed size.
    patch("PK\x03\x04", 22);
    patch("PK\x01\x02", 24);
}

// The root is Settings, so the value path "Application/Caption" reads "zipped".
const std::string kXml =
    "<?xml version=\"1.0\"?><Settings><Application Caption=\"zipped\"/></Settings>";

} // namespace

// Folders and files inside them are skipped, and doc.xml wins over the later z.xml. When nothing
// is extracted, as with only nested files, or when the extracted text is a single byte like "<",
// the raw archive bytes are parsed as XML instead, which is why those cases report expat's "not
// well-formed".
TEST(XmlZip, FirstTopLevelFileIsTheDocument) {
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::string password;
        bool loads;
        const char* errorPart; // expected in the error text when it does not load
    } cases[] = {
        {"plain entry", {{"doc.xml", kXml}}, "", true, ""},
        {"after folders",
         {{"sub/", ""}, {"sub/other.xml", "<Other/>"}, {"doc.xml", kXml}, {"z.xml", "<Z/>"}},
         "",
         true,
         ""},
        {"AES-256", {{"doc.xml", kXml, ZIP_EM_AES_256, "s3cret"}}, "s3cret", true, ""},
        {"traditional", {{"doc.xml", kXml, ZIP_EM_TRAD_PKWARE, "s3cret"}}, "s3cret", true, ""},
        {"password not needed", {{"doc.xml", kXml}}, "unused", true, ""},
        {"AES-256 wrong password",
         {{"doc.xml", kXml, ZIP_EM_AES_256, "s3cret"}},
         "wrong",
         false,
         "Wrong password"},
        {"AES-256 no password",
         {{"doc.xml", kXml, ZIP_EM_AES_256, "s3cret"}},
         "",
         false,
         "No password"},
        {"traditional wrong password",
         {{"doc.xml", kXml, ZIP_EM_TRAD_PKWARE, "s3cret"}},
         "wrong",
         false,
         "doc.xml"},
        {"only folders", {{"sub/", ""}, {"sub/doc.xml", kXml}}, "", false, "not well-formed"},
        {"one byte", {{"doc.xml", "<"}}, "", false, "not well-formed"},
        {"not XML", {{"doc.xml", "plain words"}}, "", false, "syntax error"},
    };
    for (const auto& c : cases) {
        const std::string zip = makeZip(c.entries);
        XmlDocument doc;
        // The password is used only when an entry is encrypted; an unneeded one is ignored.
        doc.LoadFromMemory(zip.data(), zip.size(), c.password);
        if (c.loads) {
            ASSERT_TRUE(doc.GetRoot()) << c.what << ": " << doc.GetErrorText();
            EXPECT_EQ(doc.GetValue("Application/Caption"), "zipped") << c.what;
        } else {
            EXPECT_FALSE(doc.GetRoot()) << c.what;
            EXPECT_NE(doc.GetErrorText().find(c.errorPart), std::string::npos)
                << c.what << ": " << doc.GetErrorText();
        }
    }
}

// Load reads the file and goes through LoadFromMemory, so the zipped and plain files write the
// same text, and GetPath reports the archive's own path, not the entry's name.
TEST(XmlZip, ZippedFileLoadsLikeThePlainOne) {
    corvane::test::TempDir dir;
    const auto plainPath = dir.write("plain.xml", kXml);
    const auto zippedPath = dir.write("zipped.xml", makeZip({{"preferences.xml", kXml}}));
    XmlDocument plain, zipped;
    plain.Load(plainPath.string());
    zipped.Load(zippedPath.string());
    ASSERT_TRUE(zipped.GetRoot()) << zipped.GetErrorText();
    EXPECT_EQ(zipped.ToText(), plain.ToText());
    EXPECT_EQ(zipped.GetPath(), zippedPath.string());
}

// The last argument of ExtractFirstTopLevelFile is the size limit, here 1000 bytes against 5000
// bytes of content.
TEST(XmlZip, ExtractionIsBounded) {
    const std::string big(5000, 'x');
    // Declared larger than the limit: refused before reading.
    const std::string honest = makeZip({{"big.xml", big}});
    ZipExtraction declared = ExtractFirstTopLevelFile(honest.data(), honest.size(), "", 1000);
    EXPECT_EQ(declared.outcome, ZipExtraction::Outcome::Failed);
    EXPECT_NE(declared.error.find("big.xml"), std::string::npos) << declared.error;

    // Declared small, inflating beyond the limit: reading stops.
    std::string lying = makeZip({{"big.xml", big}});
    // The headers now claim 10 bytes, so only the actual inflating can reveal the 5000; the
    // failure must also leave no partial bytes behind.
    declareSize(lying, 10);
    ZipExtraction actual = ExtractFirstTopLevelFile(lying.data(), lying.size(), "", 1000);
    EXPECT_EQ(actual.outcome, ZipExtraction::Outcome::Failed);
    EXPECT_TRUE(actual.bytes.empty());

    // A document claiming 4 GiB is refused by the document model as well.
    std::string bomb = makeZip({{"doc.xml", kXml}});
    // 0xFFFFFFF0 bytes exceeds the document model's 256 MiB limit, so the load fails with the size
    // error before any parsing.
    declareSize(bomb, 0xFFFFFFF0u);
    XmlDocument doc;
    doc.LoadFromMemory(bomb.data(), bomb.size());
    EXPECT_FALSE(doc.GetRoot());
    EXPECT_NE(doc.GetErrorText().find("larger than"), std::string::npos) << doc.GetErrorText();
}

TEST(XmlZip, DamagedArchivesAreRejected) {
    // The padding enlarges the entry so that cuts and flipped bytes hit compressed data as well as
    // headers.
    const std::string zip = makeZip({{"doc.xml", kXml + std::string(2000, ' ')}});
    // Cut short, or with bytes flipped throughout: never a crash, never a root from garbage.
    for (size_t cut : {zip.size() - 1, zip.size() / 2, size_t{30}, size_t{4}}) {
        XmlDocument doc;
        doc.LoadFromMemory(zip.data(), cut);
        EXPECT_FALSE(doc.GetRoot()) << cut;
        EXPECT_FALSE(doc.GetErrorText().empty()) << cut;
    }
    // One byte in every seven is flipped in turn; a flip may still load, but then the content must
    // be the original one.
    for (size_t at = 0; at < zip.size(); at += 7) {
        std::string damaged = zip;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
        XmlDocument doc;
        doc.LoadFromMemory(damaged.data(), damaged.size());
        if (doc.GetRoot()) {
            EXPECT_EQ(doc.GetValue("Application/Caption"), "zipped") << at;
        }
    }
}
