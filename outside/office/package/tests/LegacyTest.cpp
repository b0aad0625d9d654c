/*
 * Tests legacy binary Word, Excel and PowerPoint files, which open only by running an external
 * converter whose path comes from CORVANE_SOFFICE. Without a converter the error says what to
 * install, and encrypted legacy files are refused before any conversion. Real conversions are
 * tried only when the converter is installed, and a converter that hangs is stopped at the
 * configured timeout. Every test skips when the shared corpus folder is absent.
 */
#include "outside/office/package/Package.h"

#include <gtest/gtest.h>

#include "support/Corpus.h"
#include "support/TempDir.h"

namespace corvane::office {
namespace {

using Kind = PackageError::Kind;

// Returns an empty path when no corpus directory is known, which REQUIRE_LEGACY_CORPUS treats like
// a missing folder. legacy("") names the legacy folder itself.
std::filesystem::path legacy(const char* name)
{
    const auto dir = test::corpusDir();
    return dir.empty() ? std::filesystem::path() : dir / "office/legacy" / name;
}

#define REQUIRE_LEGACY_CORPUS()                                                                    \
    if (legacy("").empty() || !std::filesystem::exists(legacy("")))                                \
    GTEST_SKIP() << "the Office corpus (../shared/corpus/office) is not present"

TEST(LegacyTest, WithoutAConverterTheErrorSaysWhatToInstall)
{
    REQUIRE_LEGACY_CORPUS();
    // For this test only, ScopedEnv points the converter at a path that does not exist, so the
    // outcome does not depend on what the machine has installed.
    test::ScopedEnv none("CORVANE_SOFFICE", "/nonexistent/soffice");
    for (const char* file : {"phpword_reader.doc", "phpspreadsheet_PageSetup.xls", "docling_legacy_sample.ppt",
                             "xlrd_biff4_no_format_no_window2.xls"}) {
        try {
            Package::open(legacy(file));
            ADD_FAILURE() << file;
        } catch (const PackageError& e) {
            EXPECT_EQ(e.kind(), Kind::ConverterMissing) << file;
            EXPECT_NE(std::string(e.what()).find("install LibreOffice"), std::string::npos);
        }
    }
    // Telling the kind and the container apart needs no converter, so these calls succeed even
    // though every open above failed.
    EXPECT_EQ(describeFile(legacy("docling_legacy_sample.ppt")).kind, DocumentKind::PowerPoint);
    EXPECT_EQ(describeFile(legacy("phpword_docSlovak.doc")).container, FileDescription::Container::LegacyBinary);
    EXPECT_EQ(hostKindOf(legacy("xlrd_biff4_no_format_no_window2.xls")), DocumentKind::Excel);
}

TEST(LegacyTest, EncryptedLegacyFilesAreRefusedBeforeAnyConversion)
{
    REQUIRE_LEGACY_CORPUS();
    // The converter is missing here as well, so UnsupportedEncryption must be decided from the
    // file itself, before a converter would be needed. The given password does not change that.
    test::ScopedEnv none("CORVANE_SOFFICE", "/nonexistent/soffice");
    try {
        OpenOptions options;
        options.password = u"Password1234_";
        Package::open(legacy("msoffcrypto_rc4cryptoapi_password.doc"), options);
        FAIL();
    } catch (const PackageError& e) {
        EXPECT_EQ(e.kind(), Kind::UnsupportedEncryption);
    }
}

TEST(LegacyTest, LegacyFilesOpenThroughTheConverter)
{
    REQUIRE_LEGACY_CORPUS();
    if (!legacyConverterAvailable())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const struct {
        const char* file;
        DocumentKind kind;
    } cases[] = {
        {"phpword_reader.doc", DocumentKind::Word},
        {"phpspreadsheet_30template.xls", DocumentKind::Excel},
        {"docling_legacy_sample.ppt", DocumentKind::PowerPoint},
    };
    // A temporary folder of the test's own: other runs leave theirs in the shared one.
    test::TempDir tmp;
    // Redirecting TMPDIR also makes the leftover check below see only files this test could have
    // made.
    test::ScopedEnv tmpdir("TMPDIR", tmp.path().string());
    for (const auto& c : cases) {
        const Package p = Package::open(legacy(c.file));
        EXPECT_EQ(p.kind(), c.kind) << c.file;
        EXPECT_EQ(p.source(), SourceFormat::LegacyBinary);
        EXPECT_NO_THROW(p.partXml(p.mainPart()));
    }
    // Nothing is left behind in the temporary folder.
    for (const auto& e : std::filesystem::directory_iterator(tmp.path()))
        EXPECT_EQ(e.path().filename().string().rfind("corvane-legacy-", 0), std::string::npos);
}

TEST(LegacyTest, AConverterThatHangsIsStoppedAtTheTimeLimit)
{
    REQUIRE_LEGACY_CORPUS();
    test::TempDir dir;
    // The fake converter is a shell script that sleeps 60 seconds. owner_all gives it execute
    // permission so it can be started.
    const auto fake = dir.write("soffice", "#!/bin/sh\nsleep 60\n");
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
    test::ScopedEnv slow("CORVANE_SOFFICE", fake.string());
    const auto start = std::chrono::steady_clock::now();
    try {
        OpenOptions options;
        options.legacy.timeout = std::chrono::seconds(1);
        Package::open(legacy("phpword_reader.doc"), options);
        FAIL();
    } catch (const PackageError& e) {
        EXPECT_EQ(e.kind(), Kind::ConversionFailed);
        EXPECT_NE(std::string(e.what()).find("longer than 1 seconds"), std::string::npos);
    }
    // The 10 second bound shows the script was stopped near the 1 second timeout rather than
    // waited out for its full 60.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace
} // namespace corvane::office
