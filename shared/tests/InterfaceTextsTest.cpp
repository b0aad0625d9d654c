/*
 * Checks where InterfaceTexts takes its texts from and how DataArchive reads streams. Each case
 * builds a fresh temporary Data folder with an optional compound archive and an optional plain
 * interface.xml, then looks up the Service caption to see which source answered. A missing element
 * or attribute yields an empty text, and Document() is null exactly when no source parsed.
 */
#include "shared/data/InterfaceTexts.h"

#include "shared/data/DataArchive.h"
#include "support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>

using corvane::DataArchive;
using corvane::InterfaceTexts;
using corvane::kDataArchiveKey;
using corvane::WriteDataArchive;
using corvane::test::TempDir;

namespace {

std::vector<uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

// Every source carries the same tree and differs only in the Service caption, so the caption read
// back names the source that won; the Application caption and the Messages MsgCaption serve the
// lookup test.
std::string Texts(const char* caption) {
    return std::string("<Texts><MainSettings><Service Caption=\"") + caption +
           "\"/><Application Caption=\"App\"><Messages MsgCaption=\"Note\"/></Application>"
           "</MainSettings></Texts>";
}

// The archive path as the system forms it: backslashes below the Data folder.
std::string ArchivePath(const TempDir& dir) {
    return dir.path().string() + "\\Data\\interface.dat";
}

// The Data folder is made first so the archive file can be created in it; the archive holds the
// single stream named stream, with content enciphered under key.
void WriteArchive(const TempDir& dir, std::string_view stream, std::string_view content,
                  std::string_view key) {
    std::filesystem::create_directories(dir / "Data");
    WriteDataArchive((dir / "Data/interface.dat").string(), {{std::string(stream), Bytes(content)}},
                     key);
}

} // namespace

TEST(InterfaceTexts, ArchiveFirstThenThePlainFileBesideIt) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> archive; // makes Data/interface.dat, or not
        bool plainFile;                              // Data/interface.xml beside it
        std::string expected;
    } cases[] = {
        {"encrypted archive wins over the plain file",
         [](auto& d) { WriteArchive(d, "interface.xml", Texts("archive"), kDataArchiveKey); }, true,
         "archive"},
        {"archive without encryption",
         [](auto& d) { WriteArchive(d, "interface.xml", Texts("archive"), ""); }, true, "archive"},
        {"stream names ignore case",
         [](auto& d) { WriteArchive(d, "INTERFACE.XML", Texts("archive"), kDataArchiveKey); }, true,
         "archive"},
        {"no archive", [](auto&) {}, true, "plain"},
        {"archive is not a compound file",
         [](auto& d) { d.write("Data/interface.dat", Texts("text file")); }, true, "plain"},
        {"archive without the stream",
         [](auto& d) { WriteArchive(d, "other.xml", Texts("other"), kDataArchiveKey); }, true,
         "plain"},
        {"enciphered with another key: the bytes do not parse, no fall-back",
         [](auto& d) { WriteArchive(d, "interface.xml", Texts("archive"), "{other key}"); }, true,
         ""},
        {"stream that is not XML",
         [](auto& d) { WriteArchive(d, "interface.xml", "not xml", kDataArchiveKey); }, true, ""},
        {"nothing at all", [](auto&) {}, false, ""},
    };
    // A new TempDir per case keeps the files of one case out of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.archive(dir);
        if (c.plainFile) dir.write("Data/interface.xml", Texts("plain"));
        InterfaceTexts texts(ArchivePath(dir));
        EXPECT_EQ(texts.Lookup("MainSettings\\Service\\Caption"), c.expected);
        // Document() must be null exactly when the expected caption is empty, so an archive stream
        // that fails to parse leaves no tree even though the plain file exists beside it.
        EXPECT_EQ(texts.Document() != nullptr, !c.expected.empty());
    }
}

TEST(InterfaceTexts, LookupsGiveEmptyTextsForWhatIsMissing) {
    TempDir dir;
    WriteArchive(dir, "interface.xml", Texts("archive"), kDataArchiveKey);
    InterfaceTexts texts(ArchivePath(dir));
    // Lookup takes slashes as well as backslashes between the parts of a path.
    EXPECT_EQ(texts.Lookup("MainSettings/Application/Messages/MsgCaption"), "Note");
    EXPECT_EQ(texts.Lookup("MainSettings\\Application\\Messages\\MsgSaveNew"), "");
    EXPECT_EQ(texts.Lookup("MainSettings\\Missing\\Caption"), "");
    ASSERT_TRUE(texts.Find("MainSettings\\Application"));
    EXPECT_EQ(texts.Find("MainSettings\\Application")->GetAttribute("Caption"), "App");
    EXPECT_FALSE(texts.Find("MainSettings\\Missing"));

    // Not configured: no texts, and no file is looked for in the current folder.
    InterfaceTexts none("");
    EXPECT_EQ(none.Lookup("MainSettings\\Service\\Caption"), "");
    EXPECT_FALSE(none.Find("MainSettings"));
}

TEST(DataArchive, DeciphersOnlyWithTheKeyAndTheFlag) {
    TempDir dir;
    const std::string content = Texts("archive");
    WriteArchive(dir, "Sub\\interface.xml", content, kDataArchiveKey);

    DataArchive archive;
    ASSERT_TRUE(archive.Open(ArchivePath(dir), kDataArchiveKey));
    // The encrypted flag sits in the lowest bit of StateBits, so masking it yields 1 for this
    // archive.
    EXPECT_EQ(archive.StateBits() & corvane::kDataArchiveEncrypted, 1u);
    // Stream paths match with letter case aside and with or without a leading backslash, but a
    // name must include its folder, and the folder itself is no stream.
    EXPECT_EQ(archive.ReadStream("\\sub\\interface.xml"), Bytes(content));
    EXPECT_FALSE(archive.ReadStream("interface.xml"));
    EXPECT_FALSE(archive.ReadStream("Sub"));

    // Opened again with an empty key, the same stream comes back as stored: of the content's
    // length but with other bytes, so deciphering needs both the key and the flag.
    ASSERT_TRUE(archive.Open(ArchivePath(dir), ""));
    auto raw = archive.ReadStream("Sub\\interface.xml");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->size(), content.size());
    EXPECT_NE(*raw, Bytes(content));

    // After Close no stream can be read, and Open of a file that does not exist fails.
    archive.Close();
    EXPECT_FALSE(archive.ReadStream("Sub\\interface.xml"));
    EXPECT_FALSE(archive.Open((dir / "missing.dat").string(), kDataArchiveKey));
}
