// The meta-job as the converters write it and the PDF builder reads it back.

#include "CORVANE/converters/MetaJobBuilder.h"
#include "CORVANE/converters/MetaValueForms.h"
#include "corvane-conv/MetaJobReader.h"
#include "platform/text/Utf16.h"
#include "shared/metajob/PasswordBlock.h"
#include "shared/xml/XmlWriter.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::converters;

namespace {

// Parses a profile text and detaches its root, so the node outlives the local XmlDocument;
// ownership passes to the caller.
std::unique_ptr<XmlNode> Profile(std::string_view text) {
    XmlDocument document;
    document.LoadFromMemory(text.data(), text.size());
    return document.DetachRoot();
}

} // namespace

// Integers print plainly, coordinates with five decimals, and sizes and dates with three; a
// coordinate that rounds to zero keeps its minus sign. FormatHex writes two upper-case digits per
// byte. A one-character password gives 1028 characters, the hex of 514 bytes, the same block size
// the reader reports below for an eleven-character one.
TEST(MetaValueForms, WriteEachForm) {
    EXPECT_EQ(FormatInteger(-3), "-3");
    EXPECT_EQ(FormatCoordinate(72), "72.00000");
    EXPECT_EQ(FormatCoordinate(90.1), "90.10000");
    EXPECT_EQ(FormatCoordinate(-0.000004), "-0.00000");
    EXPECT_EQ(FormatSize(720), "720.000");
    EXPECT_EQ(FormatDate(39120.4843), "39120.484");
    EXPECT_EQ(FormatFlag(true), "1");
    EXPECT_EQ(FormatColor(0x00563412), "#123456"); // red 0x12, green 0x34, blue 0x56
    EXPECT_EQ(FormatColor(0x000000FF), "#FF0000");
    const uint8_t bytes[] = {0x00, 0x0A, 0xFF};
    EXPECT_EQ(FormatHex(bytes), "000AFF");
    EXPECT_EQ(FormatPassword(u"x").size(), 1028u);
}

TEST(MetaValueForms, EscapesCleansAndBlanksTexts) {
    // A backslash is doubled, and a CR LF pair becomes a single escaped \r.
    EXPECT_EQ(EscapeText(u"a\\b\r\nc"), u"a\\\\b\\rc");
    // Every lone LF or CR becomes an escaped \r, so LF followed by CR gives two.
    EXPECT_EQ(EscapeText(u"1\n2\r3\n\r4"), u"1\\r2\\r3\\r\\r4");
    // 0x01, tab, 0x0C, 0x0E and 0x1F are dropped, 0x0B becomes LF, and the CR LF pair is kept.
    EXPECT_EQ(CleanText(u"a\x01\x09" u"b\x0B" u"c\x0C\x0D\x0A\x0E\x1F" u"d"), u"ab\nc\r\nd");
    // Word's placeholder spaces become spaces; dashes, quotes and the euro sign stay.
    EXPECT_EQ(BlankPlaceholders(u"\x2002\x2002x\x0002"), u"  x ");
    // Nothing here is a placeholder, so the text comes back unchanged.
    EXPECT_EQ(BlankPlaceholders(u"5\x20AC \x2013 \x201C" u"q\x201D \x0102"),
              u"5\x20AC \x2013 \x201C" u"q\x201D \x0102");
}

// One builder fills every section, including texts with backslashes, quotes, XML specials and
// non-ASCII letters. It is serialised with ToText and parsed with the reader, and each value must
// come back as set, except where line breaks or the password cap change it as noted.
TEST(MetaJobBuilder, EverySectionReadsBackThroughTheBuilderSReader) {
    MetaJobBuilder job;
    // The reader's GUID attribute, converted from UTF-8, is compared with what Guid() returns.
    job.SetGuid(u"$#guid{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}#$");
    auto profile = Profile(R"(<Profile ID="3"><MSO><Word Info="0"/></MSO>
        <PDF FontsEmbed="1" PDFVersion="2"><Info Title="From the profile"/>
          <Security KeySize="1" Perm="2564"/><Watermark Type="0" Text="DRAFT"><Font Name="Arial"/></Watermark>
        </PDF></Profile>)");
    // CopyProfile brings the PDF element, so its top-level PDFVersion and the nested Security Perm
    // become readable through GetProfile, the nested one by a backslash path.
    job.CopyProfile(*profile);
    job.SetPdfPath(u"/tmp/out dir\\Report ü.pdf");

    auto& properties = job.DocumentProperties();
    properties.SetTitle(u"Title with \\new and \"quotes\" <&>");
    properties.SetAuthor(u"Anne Ångström");
    properties.SetSubject(u"Subject");
    properties.SetKeywords(u"a, b");
    properties.SetCreator(u"Word");
    properties.SetProducer(u"corvane");
    job.Security().SetOpenPassword(u"open sesame");
    // A 300-unit write password exercises the cap on the password block.
    job.Security().SetWritePassword(std::u16string(300, u'p'));
    job.PageSize().SetWidth(720);
    job.PageSize().SetHeight(540.25);

    LinkView& internal = job.Links().Add();
    internal.SetToURL(false);
    internal.Destination().SetPageNumber(2);
    // SetRect takes left, top, right, bottom: right reads back as 90.1 here, bottom as 313 below,
    // and the comment's top as 96.5.
    internal.Destination().SetRect(90, 144, 90.1, 144.1);
    internal.Location().SetPageNumber(1);
    internal.Location().SetRect(120.5, 300, 190.25, 313);
    LinkView& external = job.Links().Add();
    external.SetToURL(true);
    external.SetURL(u"https://example.org/a\\b?x=1&y=2");
    external.Location().SetPageNumber(3);

    BookmarkView& bookmark = job.Bookmarks().Add();
    bookmark.SetToURL(false);
    // The title holds a literal backslash followed by r, not a CR; since escaping doubles the
    // backslash, it reads back as the same two characters.
    bookmark.SetTitle(u"Chapter\\r one");
    bookmark.SetOrder(2);
    bookmark.Destination().SetPageNumber(4);
    bookmark.Destination().SetRect(0, 0, 0, 0);

    job.Comments().SetColor(0x0000FF);
    NoteView& comment = job.Comments().Add();
    comment.SetAuthor(u"Bob \\ Co");
    // C:\new contains a backslash followed by n, which must not turn into a line break on the way
    // back.
    comment.SetTitle(u"a\\b\r\nc C:\\new\\report");
    comment.SetDate(39120.484);
    comment.Location().SetPageNumber(1);
    comment.Location().SetRect(297, 96.5, 312, 111.5);
    NoteView& revision = job.Revisions().Add();
    revision.SetAuthor(u"Cy");
    revision.SetTitle(u"Inserted");
    // The revision sets its own colour, unlike comments and footnotes, which set one per
    // collection.
    revision.SetColor(0x00563412);
    job.Footnotes().SetColor(0x808080);
    job.Footnotes().Add().SetTitle(u"1 Figures.");

    auto& fields = job.FormFields();
    // Three placeholder spaces as the caption read back as three ordinary spaces.
    fields.AddTextField(u"Name").SetCaption(u"\x2002\x2002\x2002");
    FormFieldView& combo = fields.AddComboBox(u"Colour");
    combo.SetEditable(1);
    combo.SetValue(u"typed \\ text");
    combo.AddItem(u"Red");
    combo.AddItem(u"C:\\new");
    combo.SetCurrent(1);
    combo.SetDefault(0);
    fields.AddCheckBox(u"Agree").SetValue(1);
    // An option button with group key 7 gets a generated name in place of "ignored". It reads back
    // as Field_0, the first generated name here since the other names are unique, with export
    // value 0.
    fields.AddOptionButton(7, u"ignored").SetValue(1);
    // The LF in the help text reads back as a CR.
    fields.AddButton(u"Go").SetHelp(u"Press\nhere");

    conv::CMetaJobReader reader(job.ToText());
    EXPECT_EQ(platform::toUtf16(reader.Document().GetRoot()->GetAttribute("GUID")), job.Guid());
    EXPECT_EQ(reader.GetOutputPath(), u"/tmp/out dir\\Report ü.pdf");
    EXPECT_EQ(reader.GetProfile().GetInt("PDFVersion"), 2);
    EXPECT_EQ(reader.GetProfile().GetInt("Security\\Perm"), 2564);

    const auto& p = reader.GetDocumentProperties();
    EXPECT_EQ(p.title, u"Title with \\new and \"quotes\" <&>");
    EXPECT_EQ(p.author, u"Anne Ångström");
    EXPECT_EQ(p.subject, u"Subject");
    EXPECT_EQ(p.keywords, u"a, b");
    EXPECT_EQ(p.creator, u"Word");
    EXPECT_EQ(p.producer, u"corvane");
    EXPECT_EQ(DecipherPassword(reader.GetSecurity().openPassword), u"open sesame");
    EXPECT_EQ(reader.GetSecurity().openPassword.size(), 514u);
    // 300 units: the count is capped at 256 and no terminator fits.
    EXPECT_EQ(DecipherPassword(reader.GetSecurity().writePassword), std::u16string(256, u'p'));
    EXPECT_DOUBLE_EQ(reader.GetPageWidth(), 720);
    EXPECT_DOUBLE_EQ(reader.GetPageHeight(), 540.25);

    const auto& links = reader.GetLinks();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].toURL, 0);
    EXPECT_EQ(links[0].destination.pageNumber, 2);
    EXPECT_DOUBLE_EQ(links[0].destination.right, 90.1);
    EXPECT_DOUBLE_EQ(links[0].location.left, 120.5);
    EXPECT_DOUBLE_EQ(links[0].location.bottom, 313);
    EXPECT_EQ(links[1].toURL, 1);
    EXPECT_EQ(links[1].url, u"https://example.org/a\\b?x=1&y=2");
    EXPECT_EQ(links[1].location.pageNumber, 3);

    ASSERT_EQ(reader.GetBookmarks().size(), 1u);
    EXPECT_EQ(reader.GetBookmarks()[0].title, u"Chapter\\r one");
    EXPECT_EQ(reader.GetBookmarks()[0].order, 2);
    EXPECT_EQ(reader.GetBookmarks()[0].destination.pageNumber, 4);

    const auto& comments = reader.GetComments();
    EXPECT_EQ(comments.color, 0x0000FFu);
    ASSERT_EQ(comments.items.size(), 1u);
    EXPECT_EQ(comments.items[0].author, u"Bob \\ Co");
    // Line breaks all come back as carriage returns; backslashes stay what they were.
    EXPECT_EQ(comments.items[0].title, u"a\\b\rc C:\\new\\report");
    EXPECT_DOUBLE_EQ(comments.items[0].date, 39120.484);
    EXPECT_DOUBLE_EQ(comments.items[0].location.top, 96.5);
    ASSERT_EQ(reader.GetRevisions().items.size(), 1u);
    EXPECT_EQ(reader.GetRevisions().items[0].color, 0x00563412u);
    EXPECT_EQ(reader.GetFootnotes().color, 0x808080u);
    EXPECT_EQ(reader.GetFootnotes().items.at(0).title, u"1 Figures.");

    const auto& read = reader.GetFormFields();
    ASSERT_EQ(read.size(), 5u);
    // Fields come back in the order added: the text field is type 3, the combo box 5, the option
    // button 2.
    EXPECT_EQ(read[0].formType, 3);
    EXPECT_EQ(read[0].caption, u"   ");
    EXPECT_EQ(read[1].formType, 5);
    EXPECT_EQ(read[1].editable, 1);
    EXPECT_EQ(read[1].valueText, u"typed \\ text");
    EXPECT_EQ(read[1].items, (std::vector<std::u16string>{u"Red", u"C:\\new"}));
    EXPECT_EQ(read[1].currentItem, 1);
    EXPECT_EQ(read[1].defaultItem, 0);
    EXPECT_EQ(read[2].value, 1);
    EXPECT_EQ(read[3].formType, 2);
    EXPECT_EQ(read[3].name, u"Field_0");
    EXPECT_EQ(read[3].exportValue, u"0");
    EXPECT_EQ(read[4].help, u"Press\rhere");
}

// An untouched builder still writes the XML declaration and a Meta element, but no optional
// section such as Links.
TEST(MetaJobBuilder, SkeletonAndSectionsAppearOnlyWhenAskedFor) {
    MetaJobBuilder job;
    const std::string empty = platform::toUtf8(job.ToText());
    EXPECT_EQ(empty.rfind("<?xml version =\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << empty;
    EXPECT_NE(empty.find("<Meta"), std::string::npos);
    EXPECT_EQ(empty.find("<Links"), std::string::npos);

    // Comments() makes its element on the first call and returns it afterwards; 0x0000FF prints as
    // #FF0000, with the low byte as red.
    job.Comments().SetColor(0x0000FF);
    job.Comments(); // cached: no second element
    XmlNode& meta = job.Meta();
    ASSERT_EQ(meta.Children().size(), 1u);
    EXPECT_EQ(meta.Children()[0]->GetName(), "Comments");
    EXPECT_EQ(meta.Children()[0]->GetAttribute("Color"), "#FF0000");
    EXPECT_TRUE(meta.Children()[0]->Children().empty());

    // Meta stays first; PDF follows, replaced as a whole by a second copy, without Info.
    auto first = Profile(R"(<P><PDF A="1"><Info Title="t"/><Images Quality="75"/></PDF></P>)");
    auto second = Profile(R"(<P><PDF B="2"/></P>)");
    // The first copy keeps Images but drops Info. The second replaces the whole PDF element, so
    // attribute A is gone and Job still has just Meta and PDF.
    job.CopyProfile(*first);
    const XmlNode* pdf = job.Job().FindChild("PDF");
    ASSERT_TRUE(pdf);
    EXPECT_FALSE(pdf->FindChild("Info"));
    EXPECT_EQ(pdf->FindChild("Images")->GetAttribute("Quality"), "75");
    job.CopyProfile(*second);
    ASSERT_EQ(job.Job().Children().size(), 2u);
    EXPECT_EQ(job.Job().Children()[0]->GetName(), "Meta");
    EXPECT_FALSE(job.Job().FindChild("PDF")->HasAttribute("A"));
    EXPECT_EQ(job.Job().FindChild("PDF")->GetAttribute("B"), "2");
}

TEST(MetaJobBuilder, FormFieldNamesStayUnique) {
    // Duplicate and empty names draw from one counter shared by all field kinds, starting at
    // Field_0.
    MetaJobBuilder job;
    auto& fields = job.FormFields();
    EXPECT_EQ(fields.AddTextField(u"Text1").Name(), u"Text1");
    EXPECT_EQ(fields.AddTextField(u"Text1").Name(), u"Field_0");
    EXPECT_EQ(fields.AddCheckBox(u"").Name(), u"Field_1");
    // Option buttons: one generated name per group key, export values over all buttons.
    auto& a1 = fields.AddOptionButton(10, u"x");
    // Buttons with keys 10 and 20 get Field_2 and Field_3, and the second key-10 button reuses
    // Field_2. Export values count 0, 1, 2 across both groups.
    auto& b1 = fields.AddOptionButton(20, u"x");
    auto& a2 = fields.AddOptionButton(10, u"y");
    EXPECT_EQ(a1.Name(), u"Field_2");
    EXPECT_EQ(b1.Name(), u"Field_3");
    EXPECT_EQ(a2.Name(), u"Field_2");
    EXPECT_EQ(a1.Node().GetAttribute("ExportValue"), "0");
    EXPECT_EQ(b1.Node().GetAttribute("ExportValue"), "1");
    EXPECT_EQ(a2.Node().GetAttribute("ExportValue"), "2");
    // Key -1: named like any field, numbered like any option button.
    auto& loose = fields.AddOptionButton(-1, u"Loose");
    EXPECT_EQ(loose.Name(), u"Loose");
    EXPECT_EQ(loose.Node().GetAttribute("ExportValue"), "3");
    EXPECT_EQ(loose.Type(), FormType::OptionButton);
    // A document field that already carries the next generated name is not given it twice.
    EXPECT_EQ(fields.AddTextField(u"Field_4").Name(), u"Field_4");
    EXPECT_EQ(fields.AddTextField(u"").Name(), u"Field_5");
    // A combo box starts not editable; list kinds get Items, the others do not.
    auto& combo = fields.AddComboBox(u"C");
    EXPECT_EQ(combo.Node().GetAttribute("Editable"), "0");
    EXPECT_TRUE(combo.Node().FindChild("Items"));
    EXPECT_TRUE(fields.AddListBox(u"L").Node().FindChild("Items"));
    EXPECT_FALSE(fields.AddButton(u"B").Node().FindChild("Items"));

    // Removing a field frees its name and its element.
    const size_t before = fields.Node().Children().size();
    // Both the element and its entry in Items go, and the name C can be used again.
    fields.RemoveFormField(combo);
    EXPECT_EQ(fields.Node().Children().size(), before - 1);
    EXPECT_EQ(fields.Items().size(), before - 1);
    EXPECT_EQ(fields.AddTextField(u"C").Name(), u"C");
}

TEST(MetaJobBuilder, ViewsOfAnExistingDocumentFindItsItems) {
    // A hand-added Links element holds one Link and one unrelated child. The view counts only Link
    // children, and Add appends a new Link after both, with Destination and Location already
    // inside.
    MetaJobBuilder job;
    XmlNode& links = *job.Meta().AddChild(std::make_unique<XmlNode>("Links"));
    links.AddChild(std::make_unique<XmlNode>("Link"));
    links.AddChild(std::make_unique<XmlNode>("Other"));
    EXPECT_EQ(job.Links().Items().size(), 1u);
    job.Links().Add();
    EXPECT_EQ(job.Links().Items().size(), 2u);
    EXPECT_EQ(links.Children().size(), 3u);
    EXPECT_TRUE(links.Children()[2]->FindChild("Destination"));
    EXPECT_TRUE(links.Children()[2]->FindChild("Location"));
}
