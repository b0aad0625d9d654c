/*
 * Converts one meta-job that holds every FormType, plus fields with no type, an unknown type and a
 * page outside the document. It then reads the AcroForm back with SavedPdf::fields and checks each
 * field's type, flags, value, default and options by its /T name.
 */
#include "ConvFixtures.h"
#include "platform/com/HResult.h"

#include <gtest/gtest.h>
#include <map>

using namespace corvane;
using namespace corvane::conv;
using namespace corvane::conv::testing;

namespace {

// Every field is placed at (100, 100)-(200, 120) from the top-left of its page, which is page 1
// unless given.
std::string field(const std::string& attributes, const std::string& children = "", int page = 1) {
    return "<FormField " + attributes + ">" + children + "<Location PageNumber='" +
           std::to_string(page) + "' Left='100' Top='100' Right='200' Bottom='120'/></FormField>";
}

} // namespace

TEST(FormFields, EachKindBecomesItsField) {
    const std::string meta =
        "<FormFields>" + field("FormType='0' Name='Push' Caption='Press\\nme' Help='tip'") +
        field("FormType='1' Name='CheckOn' Value='1'") +
        field("FormType='1' Name='CheckOff' Value='0'") +
        field("FormType='2' Name='Group' ExportValue='0' Value='1'") +
        field("FormType='2' Name='Group' ExportValue='1' Value='1'") +
        field("FormType='2' Name='Group' ExportValue='2' Value='0'") +
        field("FormType='3' Name='Edit' Caption='typed text'") +
        field("FormType='4' Name='List'",
              "<Items Current='1'><Item Caption='one'/><Item Caption='two'/></Items>") +
        field("FormType='4' Name='EmptyList'") +
        field("FormType='5' Name='Combo' Editable='0'",
              "<Items Default='0' Current='1'><Item Caption='x'/><Item Caption='y'/></Items>") +
        field("FormType='5' Name='Typed' Editable='1' Value='my \\\\ text'",
              "<Items><Item Caption='p'/></Items>") +
        field("FormType='5' Name='NoItems'") + field("FormType='6' Name='Six'") +
        field("Name='NoType'") + field("FormType='0' Name='Elsewhere'", "", 7) + "</FormFields>";
    ConvertRun run = convert(meta);
    ASSERT_EQ(run.result, com::S_OK);
    SavedPdf saved(run.output);
    std::map<std::string, QPDFObjectHandle> fields;
    for (auto& f : saved.fields())
        fields[text(f.getKey("/T"))] = f;
    // There are 15 FormField elements. The three named Group merge into one field, and Six, NoType
    // and Elsewhere are dropped, so 15 − 2 − 3 = 10 fields remain.
    EXPECT_EQ(fields.size(), 10u);
    EXPECT_FALSE(fields.count("Six") || fields.count("NoType") || fields.count("Elsewhere"));

    auto flags = [&](const char* name) { return fields[name].getKey("/Ff").getIntValue(); };
    EXPECT_EQ(fields["Push"].getKey("/FT").getName(), "/Btn");
    // 1 << 16 is the PDF pushbutton flag, 1 << 15 is the radio flag and 0x40000 is the combo box
    // edit flag.
    EXPECT_TRUE(flags("Push") & (1 << 16));
    EXPECT_EQ(text(fields["Push"].getKey("/TU")), "tip");
    EXPECT_EQ(fields["CheckOn"].getKey("/V").getName(), "/Yes");
    EXPECT_EQ(fields["CheckOff"].getKey("/V").getName(), "/Off");
    // Both selected radio buttons are switched on at the end, the second after the first.
    EXPECT_TRUE(flags("Group") & (1 << 15));
    // Export values 0 and 1 are both marked selected; the later one wins, so the group's value is
    // /1.
    EXPECT_EQ(fields["Group"].getKey("/V").getName(), "/1");
    EXPECT_EQ(fields["Group"].getKey("/Kids").getArrayNItems(), 3);
    EXPECT_EQ(fields["Edit"].getKey("/FT").getName(), "/Tx");
    EXPECT_EQ(text(fields["Edit"].getKey("/V")), "typed text");
    EXPECT_EQ(fields["List"].getKey("/Opt").getArrayNItems(), 2);
    EXPECT_EQ(fields["EmptyList"].getKey("/Opt").getArrayNItems(), 0);
    // Current='1' selects "y" as the value, and Default='0' makes "x" the default.
    EXPECT_EQ(text(fields["Combo"].getKey("/V")), "y");
    EXPECT_EQ(text(fields["Combo"].getKey("/DV")), "x");
    EXPECT_FALSE(flags("Combo") & 0x40000);
    EXPECT_TRUE(flags("Typed") & 0x40000);
    // The meta-job holds two backslashes, which the converter turns into the single backslash
    // expected here.
    EXPECT_EQ(text(fields["Typed"].getKey("/V")), "my \\ text");
    EXPECT_FALSE(fields["NoItems"].hasKey("/V"));
    EXPECT_FALSE(fields["NoItems"].hasKey("/DV"));

    // The widget sits on the placed rectangle.
    auto widgets = saved.annotations(0, "/Widget");
    ASSERT_FALSE(widgets.empty());
    auto rect = numbers(widgets[0].getKey("/Rect"));
    EXPECT_NEAR(rect[0], 100, 0.01);
    // On a 612 × 792 page the y axis flips: bottom 120 becomes 792 − 120 = 672, and top 100
    // becomes 692.
    EXPECT_NEAR(rect[1], 792 - 120, 0.01);
    EXPECT_NEAR(rect[2], 200, 0.01);
    EXPECT_NEAR(rect[3], 792 - 100, 0.01);
}
