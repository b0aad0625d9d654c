/*
 * Checks how the PDF element's settings and the meta-job's document properties reach the result.
 * Full runs cover document information, PDF version, linearization, thumbnails, and encryption
 * with open and permissions passwords. A direct call to ApplyDocumentSettings covers the image and
 * security records it fills in. Passwords go into the meta-job enciphered with EncipherPassword
 * and then hex-encoded by the helpers below.
 */
#include "ConvFixtures.h"
#include "corvane-conv/PDFMetaConverter.h"
#include "shared/metajob/PasswordBlock.h"
#include "platform/com/HResult.h"
#include "platform/text/Utf16.h"

#include <gtest/gtest.h>
#include <qpdf/QUtil.hh>

using namespace corvane;
using namespace corvane::conv;
using namespace corvane::conv::testing;

namespace {

// Two uppercase hex digits per byte, high nibble first; for example, byte 0x3A becomes "3A".
std::string hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// An empty password leaves its attribute out, so a case can supply either password, both or
// neither.
std::string security(const std::u16string& open, const std::u16string& write) {
    std::string s = "<Security";
    if (!open.empty()) s += " OpenPassword='" + hex(EncipherPassword(open)) + "'";
    if (!write.empty()) s += " WritePassword='" + hex(EncipherPassword(write)) + "'";
    return s + "/>";
}

} // namespace

TEST(DocumentSettings, DocumentInformationVersionThumbnailsAndWeb) {
    ConvertRun run = convert(
        "<DocumentProperties Title='Report &amp; more' Author='Ann' Subject='S' Keywords='k1 k2' "
        "Creator='Writer' Producer='corvane'/>",
        2, "PDFVersion='1' OptimizeForWeb='1'", "<PageThubnails Enabled='1' Size='64'/>");
    ASSERT_EQ(run.result, com::S_OK);
    SavedPdf saved(run.output);
    QPDFObjectHandle info = saved.pdf().getTrailer().getKey("/Info");
    EXPECT_EQ(text(info.getKey("/Title")), "Report & more");
    EXPECT_EQ(text(info.getKey("/Author")), "Ann");
    EXPECT_EQ(text(info.getKey("/Subject")), "S");
    EXPECT_EQ(text(info.getKey("/Keywords")), "k1 k2");
    EXPECT_EQ(text(info.getKey("/Creator")), "Writer");
    EXPECT_EQ(text(info.getKey("/Producer")), "corvane");
    // PDFVersion '1' must give a 1.4 file; the second run shows that '2' gives 1.5.
    EXPECT_EQ(saved.pdf().getPDFVersion(), "1.4");
    EXPECT_TRUE(saved.pdf().isLinearized());
    for (auto& page : saved.pages())
        EXPECT_TRUE(page.getKey("/Thumb").isStream());

    // This run has neither OptimizeForWeb nor thumbnails, so the file is not linearized and the
    // page has no /Thumb.
    ConvertRun plain = convert("", 1, "PDFVersion='2'");
    SavedPdf other(plain.output);
    EXPECT_EQ(other.pdf().getPDFVersion(), "1.5");
    EXPECT_FALSE(other.pdf().isLinearized());
    EXPECT_FALSE(other.pages()[0].hasKey("/Thumb"));
}

TEST(DocumentSettings, PasswordsAndPermissions) {
    struct Case {
        int version, keySize;
        std::u16string open, write;
        int perm;
        bool encrypted;
        int revision; // of the standard security handler
        bool print, modify, fillForms;
    };
    // Perm is the permission bit set written into the Security element. For example, 0x8 | 0x20 =
    // 40 must yield a file that cannot be printed but can be modified and filled in. KeySize and
    // PDFVersion together choose the revision: 2, 3 or 4.
    const Case cases[] = {
        // Version 1.3 forces the 40-bit key whatever the key size says.
        {0, 1, u"open", u"owner", 0x4, true, 2, true, false, false},
        {1, 1, u"open", u"owner", 0x4, true, 3, true, false, false},
        {1, 0, u"open", u"owner", 0x8 | 0x20, true, 2, false, true, true},
        {3, 1, u"open", u"owner", 0x4 | 0x100, true, 4, true, false, true},
        {2, 1, u"", u"owner", 0, true, 3, false, false, false}, // only the permissions password
        {1, 1, u"", u"", 0, false, 0, true, true, true},        // neither: no encryption
        {1, 1, u"ünïcödé", u"owner", 0x4, true, 3, true, false, false},
    };
    for (const Case& c : cases) {
        const std::string what = "version " + std::to_string(c.version) + " key " +
                                 std::to_string(c.keySize) + " open '" + platform::toUtf8(c.open) +
                                 "'";
        ConvertRun run =
            convert(security(c.open, c.write), 1, "PDFVersion='" + std::to_string(c.version) + "'",
                    "<Security KeySize='" + std::to_string(c.keySize) + "' Perm='" +
                        std::to_string(c.perm) + "'/>");
        ASSERT_EQ(run.result, com::S_OK) << what;
        if (!c.open.empty()) {
            // With an open password, opening with the wrong one must throw from qpdf.
            EXPECT_THROW(SavedPdf(run.output, "wrong"), std::exception) << what;
        }
        // Passwords of these handlers are in the PDF's own single-byte encoding.
        std::string openBytes;
        QUtil::utf8_to_pdf_doc(platform::toUtf8(c.open), openBytes);
        SavedPdf saved(run.output, openBytes);
        EXPECT_EQ(saved.pdf().isEncrypted(), c.encrypted) << what;
        // The unencrypted case has no revision, permissions or owner password to check.
        if (!c.encrypted) continue;
        int R = 0, P = 0;
        // This overload fills in the security handler's revision R and permission word P.
        saved.pdf().isEncrypted(R, P);
        EXPECT_EQ(R, c.revision) << what;
        EXPECT_EQ(saved.pdf().allowPrintLowRes(), c.print) << what;
        EXPECT_EQ(saved.pdf().allowModifyOther(), c.modify) << what;
        EXPECT_EQ(saved.pdf().allowModifyForm(), c.fillForms) << what;
        // The permissions password opens it with full rights.
        SavedPdf owner(run.output, platform::toUtf8(c.write));
        EXPECT_TRUE(owner.pdf().ownerPasswordMatched()) << what;
    }
}

// Calls only ApplyDocumentSettings and reads the records it fills in. Interpolation modes 0 to 3
// become 3 to 6, and an unknown mode such as 9 becomes 4. Version 0 turns mode 4 into 7 and forces
// the 40-bit key. At 40 bits, 0xF00 is added to Perm, so 4 becomes 0xF04. A missing Security
// element gives 0xF00, while a missing Perm alone gives 0. ResolutionReduction 50 gives a factor
// of 0.5.
TEST(DocumentSettings, ImageAndSecurityRecords) {
    struct Case {
        std::string pdf;
        int interpolation;
        double factor;
        int keyLength;
        uint32_t permissions;
    };
    const Case cases[] = {
        {"PDFVersion='1'><ReduceSize InterpolationMode='0' ResolutionReduction='50'/><Security "
         "KeySize='1' Perm='4'/>",
         3, 0.5, 128, 4},
        {"PDFVersion='1'><ReduceSize InterpolationMode='1'/><Security KeySize='0' Perm='4'/>", 4, 0,
         40, 0xF04},
        {"PDFVersion='1'><ReduceSize InterpolationMode='9'/><Security KeySize='7' Perm='4'/>", 4, 0,
         128, 4},
        {"PDFVersion='0'><ReduceSize InterpolationMode='4'/><Security KeySize='1' Perm='4'/>", 7, 0,
         40, 0xF04},
        {"PDFVersion='1'><ReduceSize InterpolationMode='2'/><Security KeySize='1'/>", 5, 0, 128, 0},
        {"PDFVersion='1'><ReduceSize InterpolationMode='3'/>", 6, 0, 40, 0xF00},
    };
    for (const Case& c : cases) {
        pdf::CPDFDocument document(1, 6, false);
        document.AddPage(platform::toUtf16(standardPages(1)[0]));
        // The test's PDF attributes close the element themselves.
        const std::string text =
            "<Job><Meta/><PDF " + c.pdf +
            "<Images Compression='1' Quality='60' ReduceSize='1'/></PDF></Job>";
        CMetaJobReader reader(platform::toUtf16(text));
        IStopThread stop;
        CPDFMetaConverter converter(&document, &reader, &stop);
        converter.ApplyDocumentSettings();
        const pdf::CPDFDocumentInfo& info = *document.GetDocInfo();
        EXPECT_EQ(info.interpolationMode, c.interpolation) << c.pdf;
        EXPECT_DOUBLE_EQ(info.horizontalFactor, c.factor) << c.pdf;
        EXPECT_DOUBLE_EQ(info.verticalFactor, c.factor) << c.pdf;
        EXPECT_EQ(info.imageCompression, 1);
        EXPECT_EQ(info.imageQuality, 60);
        EXPECT_EQ(info.reduceImages, 1);
        const pdf::CPDFSecurityInfo& security = *document.GetSecurityInfo();
        // No passwords are given, so encrypt stays 0 even though the key length and permissions
        // are filled in.
        EXPECT_EQ(security.encrypt, 0);
        EXPECT_EQ(security.keyLength, c.keyLength) << c.pdf;
        EXPECT_EQ(security.permissions, c.permissions) << c.pdf;
    }
}
