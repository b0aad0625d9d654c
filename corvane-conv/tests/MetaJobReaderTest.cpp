/*
 * Checks how CMetaJobReader reads a meta job from UTF-16 XML. It covers which documents the reader
 * refuses, how attribute text becomes colours, escaped strings, reals, integers and password
 * bytes, and how getters add missing elements to the held document. It also covers the password
 * block helpers and the standalone ParseReal and ParseLeadingInt, which give the same results as
 * the reader on the shared inputs (4e2 and 1e999 stop at the exponent; inf and nan give 0).
 */
#include "corvane-conv/MetaJobReader.h"

#include "corvane-conv/MetaValues.h"
#include "shared/metajob/PasswordBlock.h"
#include "platform/text/Utf16.h"
#include "shared/xml/XmlNode.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::conv;
using platform::toUtf16;

namespace {

// The reader takes UTF-16 text, so each ASCII literal is widened first.
std::u16string doc(const std::string& text) {
    return toUtf16(text);
}

} // namespace

TEST(MetaJobReader, RejectsDocumentsThatAreNoMetaJob) {
    const char* bad[] = {
        "",
        "not xml at all",
        "<Job><Meta></Job>",    // malformed
        "<Root><Meta/></Root>", // wrong root
        "<job><Meta/></job>",   // the root's name is compared exactly
        "<Job/>",               // no Meta
        "<Job><PDF/></Job>",
        "<Job><meta/></Job>", // found ignoring case, but not exactly Meta
    };
    // Reaching ADD_FAILURE means the constructor returned. Any exception other than XmlLogicError
    // escapes the loop and fails the test.
    for (size_t i = 0; i < std::size(bad); ++i) {
        try {
            CMetaJobReader reader(doc(bad[i]));
            ADD_FAILURE() << "accepted: " << bad[i];
        } catch (const XmlLogicError& e) {
            // Malformed XML, a wrong root, a missing Meta and an empty input all give this same
            // message, so the text alone cannot tell the causes apart.
            EXPECT_STREQ(e.what(), "Wrong document structure\n.Error code 0x0000000B") << bad[i];
        }
    }
    // A null pointer is refused with the same exception type instead of being read.
    EXPECT_THROW(CMetaJobReader(static_cast<const char16_t*>(nullptr)), XmlLogicError);
}

TEST(MetaJobReader, ReadsEachValueForm) {
    CMetaJobReader reader(doc(R"(<Job><Meta>
        <Comments Color="#123456">
          <Comment Author="a\\b" Title="one\ntwo\\nthree\rfour\\\\five" Date="38000.5"><Location PageNumber="2" Left="1.5" Top="2.25" Right="-3" Bottom="4e2"/></Comment>
          <Comment Date="inf" Color="#"><Location PageNumber="x" Left="1e999" Top="nan" Right=" +7.5" Bottom="0x10"/></Comment>
        </Comments>
        <Security OpenPassword="0aFFzz" WritePassword="abc"/>
        <PageSize Width="720.000" Height="540.5"/>
      </Meta><PDF Path="/tmp/out file.pdf"/></Job>)"));
    const MetaNoteList& comments = reader.GetComments();
    // #123456 is stored with its first pair in the low byte: 0x12 is lowest and 0x56 sits in the
    // third byte.
    EXPECT_EQ(comments.color, 0x00563412u);
    ASSERT_EQ(comments.items.size(), 2u);
    const MetaNote& first = comments.items[0];
    // The raw literal stores two backslashes, which read back as one.
    EXPECT_EQ(first.author, u"a\\b");
    // One pass: a stored backslash pair followed by n is a backslash and the letter n.
    EXPECT_EQ(first.title, u"one\ntwo\\nthree\rfour\\\\five");
    EXPECT_DOUBLE_EQ(first.date, 38000.5);
    EXPECT_EQ(first.location.pageNumber, 2);
    EXPECT_DOUBLE_EQ(first.location.left, 1.5);
    EXPECT_DOUBLE_EQ(first.location.top, 2.25);
    EXPECT_DOUBLE_EQ(first.location.right, -3);
    EXPECT_DOUBLE_EQ(first.location.bottom, 4); // reals are written with a point, no exponent
    const MetaNote& second = comments.items[1];
    // Date inf reads as 0, a bare # gives colour 0, and PageNumber x gives 0.
    EXPECT_EQ(second.date, 0);
    EXPECT_EQ(second.color, 0u);
    EXPECT_EQ(second.location.pageNumber, 0);
    EXPECT_EQ(second.location.left, 1); // the digits before the exponent
    EXPECT_EQ(second.location.top, 0);
    // Leading spaces and a plus sign are accepted; on the next line, 0x10 stops after the 0.
    EXPECT_DOUBLE_EQ(second.location.right, 7.5);
    EXPECT_EQ(second.location.bottom, 0);

    const MetaSecurity& security = reader.GetSecurity();
    // Passwords are read as hex digit pairs of either case, up to the first pair that is not hex.
    // So 0a and FF are kept and zz stops, while abc keeps ab and drops the lone c.
    EXPECT_EQ(security.openPassword, (std::vector<uint8_t>{0x0A, 0xFF}));
    EXPECT_EQ(security.writePassword, (std::vector<uint8_t>{0xAB}));
    // Width 720.000 reads as 720.
    EXPECT_DOUBLE_EQ(reader.GetPageWidth(), 720);
    EXPECT_DOUBLE_EQ(reader.GetPageHeight(), 540.5);
    // The output path is the PDF element's Path as written, space included.
    EXPECT_EQ(reader.GetOutputPath(), u"/tmp/out file.pdf");
}

TEST(MetaJobReader, MissingElementsReadAsDefaultsAndAreCreatedOnFirstUse) {
    CMetaJobReader reader(
        doc("<Job><Meta><Links><Link/></Links><FormFields><FormField FormType='6'/>"
            "<FormField/><FormField FormType='5'/></FormFields></Meta></Job>"));
    EXPECT_EQ(reader.GetOutputPath(), u"");
    XmlNode* meta = reader.Document().GetRoot()->FindChild("Meta");
    // Before the first GetBookmarks call there is no Bookmarks element; the call adds one.
    EXPECT_EQ(meta->FindChild("Bookmarks"), nullptr);
    EXPECT_TRUE(reader.GetBookmarks().empty());
    EXPECT_NE(meta->FindChild("Bookmarks"), nullptr);

    ASSERT_EQ(reader.GetLinks().size(), 1u);
    // A Link with no Location reads page 0 and an empty URL.
    EXPECT_EQ(reader.GetLinks()[0].location.pageNumber, 0);
    EXPECT_EQ(reader.GetLinks()[0].url, u"");
    // Only the form types 0 to 5 are fields; a combo box without Items has no default or current.
    ASSERT_EQ(reader.GetFormFields().size(), 1u);
    EXPECT_EQ(reader.GetFormFields()[0].defaultItem, -1);
    EXPECT_EQ(reader.GetFormFields()[0].currentItem, -1);
    // Without PageSize, the width reads 0.
    EXPECT_DOUBLE_EQ(reader.GetPageWidth(), 0);
    // The profile view lies below Job/PDF, created when missing.
    EXPECT_EQ(reader.GetProfile().GetInt("Images\\Quality", 5), 5);
    EXPECT_NE(reader.Document().GetRoot()->FindPath("PDF/Images"), nullptr);
    // Creating the PDF element does not give it a Path, so the output path stays empty.
    EXPECT_EQ(reader.GetOutputPath(), u"");
}

TEST(PasswordBlock, DeciphersWhatTheWriterEnciphers) {
    const std::u16string long300(300, u'x');
    const std::u16string cases[] = {u"", u"secret", u"pässwörd ✓", std::u16string(255, u'y'),
                                    long300};
    for (const auto& password : cases) {
        auto block = EncipherPassword(password);
        // Every password, whether empty or 300 units long, gives a block of exactly 514 bytes.
        ASSERT_EQ(block.size(), 514u);
        // 256 code units at most, with no terminating zero inside the block for longer ones.
        EXPECT_EQ(DecipherPassword(block), password.substr(0, 256));
    }
    EXPECT_EQ(DecipherPassword({}), u"");
    // A short block gives what it holds and is never read past its end.
    auto block = EncipherPassword(u"abcdef");
    block.resize(7);
    // Keeping only the block's first 7 bytes leaves just ab.
    EXPECT_EQ(DecipherPassword(block), u"ab");
}

TEST(MetaValues, ParsesRealsLikeTheWriterWritesThem) {
    const std::pair<const char*, double> cases[] = {
        {"72.00000", 72}, {"-0.5", -0.5}, {"  12.5abc", 12.5}, {"+3", 3},  {"", 0},
        {"abc", 0},       {"1e999", 1},   {"inf", 0},          {"nan", 0}, {"1.5.5", 1.5},
    };
    // ParseReal skips leading spaces and stops at the first character that does not fit, such as
    // letters or a second point. It never reads an exponent, so 1e999 gives 1.
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(ParseReal(text), value) << text;
    // A run of 400 nines is too large and gives 0, not a clamped value.
    EXPECT_EQ(ParseReal(std::string(400, '9')), 0);
    EXPECT_EQ(ParseLeadingInt(u"12abc"), 12);
    EXPECT_EQ(ParseLeadingInt(u"abc"), 0);
    // ParseLeadingInt instead clamps an overflowing run of digits to the largest int.
    EXPECT_EQ(ParseLeadingInt(u"99999999999999"), 2147483647);
}
