/*
 * Checks opening of packages under agile encryption. The right password yields the inner workbook
 * and its properties, while a missing, wrong or differently cased password each fails with its own
 * error kind. Files with one stream tampered with, or with encryption headers this reader does not
 * handle, are refused with a fixed kind. A file written by another tool opens when the shared
 * corpus is present. withStream rebuilds the compound file so that each case differs from the good
 * file in exactly one stream.
 */
#include "outside/office/package/Encryption.h"

#include <gtest/gtest.h>

#include "outside/office/package/Package.h"
#include "outside/office/testing/PackageBuilder.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/CompoundFileWriter.h"
#include "support/Corpus.h"
#include "support/TempDir.h"

namespace corvane::office {
namespace {

using Kind = PackageError::Kind;

OpenOptions withPassword(std::optional<std::u16string> password)
{
    OpenOptions options;
    options.password = std::move(password);
    return options;
}

// Returns the kind of the PackageError thrown while opening. If opening succeeds it records a test
// failure and returns NotFound, a kind no caller expects, so the caller's comparison fails as
// well.
Kind failureOf(const std::vector<uint8_t>& bytes, std::optional<std::u16string> password)
{
    try {
        Package::fromBytes(bytes, withPassword(std::move(password)));
    } catch (const PackageError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "opened";
    return Kind::NotFound;
}

TEST(EncryptionTest, TheRightPasswordOpensTheOthersFailDistinctly)
{
    testing::PackageBuilder b = testing::PackageBuilder::workbook({"<sheetData/>"});
    b.setCoreProperties("<dc:title>Secret plans</dc:title>");
    // The last argument of encryptAgile shows up as the spinCount attribute of EncryptionInfo. The
    // hugeSpin case relies on a file built with 10 containing exactly spinCount="10".
    const auto encrypted = testing::encryptAgile(b.bytes(), u"pässword", 500);

    const Package p = Package::fromBytes(encrypted, withPassword(u"pässword"));
    EXPECT_EQ(p.kind(), DocumentKind::Excel);
    EXPECT_EQ(p.source(), SourceFormat::EncryptedPackage);
    EXPECT_EQ(p.properties().core.title, "Secret plans");

    // A missing password and a wrong one are told apart. nullopt gives PasswordRequired, while an
    // empty string counts as a password that fails to match. The comparison is case sensitive, as
    // the "Pässword" case shows.
    EXPECT_EQ(failureOf(encrypted, std::nullopt), Kind::PasswordRequired);
    EXPECT_EQ(failureOf(encrypted, u"x"), Kind::WrongPassword);
    EXPECT_EQ(failureOf(encrypted, u"Pässword"), Kind::WrongPassword);
    EXPECT_EQ(failureOf(encrypted, u""), Kind::WrongPassword);

    // The kind of an encrypted file is not in the clear: its name tells.
    test::TempDir dir;
    testing::writeFile(dir / "plans.xlsx", encrypted);
    EXPECT_EQ(describeFile(dir / "plans.xlsx").container, FileDescription::Container::EncryptedPackage);
    EXPECT_EQ(hostKindOf(dir / "plans.xlsx"), DocumentKind::Excel);
}

// Rewrites one stream of an encrypted file.
std::vector<uint8_t> withStream(const std::vector<uint8_t>& file, const std::string& name,
                                const std::function<void(std::vector<uint8_t>&)>& change)
{
    // Every stream is copied in the order streamPaths lists them. Only the named stream passes
    // through change, so the result differs from the input in that stream alone.
    const platform::CompoundFile cf = platform::CompoundFile::fromBuffer(file);
    platform::CompoundFileWriter w;
    for (const std::string& path : cf.streamPaths()) {
        std::vector<uint8_t> data = cf.readStream(path);
        if (path == name)
            change(data);
        w.addStream(path, data);
    }
    return w.toBytes();
}

TEST(EncryptionTest, ChangedOrDamagedEncryptedFilesAreRefused)
{
    const auto encrypted = testing::encryptAgile(testing::PackageBuilder::word("<w:body/>").bytes(), u"pw", 10);
    const auto flipped = withStream(encrypted, "EncryptedPackage", [](auto& d) { d[d.size() / 2] ^= 1; });
    // Keeps the first 8 bytes and about half of the rest, rounded down to a multiple of 16. With
    // 72 bytes: 8 + 64 / 32 * 16 = 40.
    const auto cut = withStream(encrypted, "EncryptedPackage", [](auto& d) { d.resize(8 + (d.size() - 8) / 32 * 16); });
    const auto liar = withStream(encrypted, "EncryptedPackage", [](auto& d) { d[7] = 0x7F; });
    const auto rc4 = withStream(encrypted, "EncryptionInfo", [](auto& d) { d = {4, 0, 2, 0, 0x08, 0, 0, 0, 0, 0, 0, 0}; });
    const auto version = withStream(encrypted, "EncryptionInfo", [](auto& d) { d[0] = 9; });
    // Rewrites the key encryptor text in the descriptor XML away from the password form. That must
    // be reported as UnsupportedEncryption, not as Damaged.
    const auto certificate = withStream(encrypted, "EncryptionInfo", [](auto& d) {
        std::string s(d.begin(), d.end());
        s.replace(s.find("keyEncryptor/password\">"), 8, "keyEncryp");
        s.replace(s.find("keyEncryptor/passwo"), 19, "keyEncryptor/certif");
        d.assign(s.begin(), s.end());
    });
    // Cutting the descriptor to 60 bytes leaves something that cannot be read, which counts as
    // Damaged rather than as an unsupported method.
    const auto badXml = withStream(encrypted, "EncryptionInfo", [](auto& d) { d.resize(60); });
    const auto hugeSpin = withStream(encrypted, "EncryptionInfo", [](auto& d) {
        std::string s(d.begin(), d.end());
        // Even with the right password, a spin count of four billion is expected to end as
        // Damaged.
        s.replace(s.find("spinCount=\"10\""), 14, "spinCount=\"4000000000\"");
        d.assign(s.begin(), s.end());
    });
    EXPECT_EQ(failureOf(flipped, u"pw"), Kind::Damaged);
    EXPECT_EQ(failureOf(cut, u"pw"), Kind::Damaged);
    EXPECT_EQ(failureOf(liar, u"pw"), Kind::Damaged);
    EXPECT_EQ(failureOf(rc4, u"pw"), Kind::UnsupportedEncryption);
    EXPECT_EQ(failureOf(version, u"pw"), Kind::UnsupportedEncryption);
    EXPECT_EQ(failureOf(certificate, u"pw"), Kind::UnsupportedEncryption);
    EXPECT_EQ(failureOf(badXml, u"pw"), Kind::Damaged);
    EXPECT_EQ(failureOf(hugeSpin, u"pw"), Kind::Damaged);
}

TEST(EncryptionTest, AFileEncryptedByAnotherWriterOpens)
{
    const auto dir = test::corpusDir();
    const auto file = dir / "office/excel/excelize_encryptAES.xlsx";
    // corpusDir is empty when no corpus is configured; either case skips the test instead of
    // failing it.
    if (dir.empty() || !std::filesystem::exists(file))
        GTEST_SKIP() << "the Office corpus is not present";
    const Package p = Package::open(file, withPassword(u"password"));
    EXPECT_EQ(p.kind(), DocumentKind::Excel);
    EXPECT_NO_THROW(p.partXml(p.mainPart()));
    EXPECT_THROW(Package::open(file, withPassword(u"Password")), PackageError);
}

} // namespace
} // namespace corvane::office
