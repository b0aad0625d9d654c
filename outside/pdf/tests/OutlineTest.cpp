// The outline tree: structure, order, open state and where each item leads.

#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "outside/pdf/tests/PdfTest.h"

namespace pdf::test {
namespace {

using Outline = PdfTest;

// Builds a closed item that goes to the given page index at an XYZ point; left is 10 × (page + 1),
// so it shows up in the written destination.
CPDFOutlineItem* item(CPDFDocument& doc, const std::u16string& title, int page)
{
    // Plainly allocated: the item is taken over when it is inserted into the tree.
    auto* i = new CPDFOutlineItem(&doc, u"");
    i->expanded = 0;
    i->actionKind = pdfActionGoTo;
    i->title = title;
    // Zoom 0 is written as null in the destination, as the ItemsLeadToTheirPlace check shows.
    i->destination.zoom = 0;
    i->destination.page = doc.GetPage(page);
    i->destination.fitKind = pdfFitXYZ;
    i->destination.left = 10 * (page + 1);
    i->destination.right = 100;
    i->destination.top = 700;
    i->destination.bottom = 650;
    return i;
}

// "Title(child, child)" for every item, depth first, in file order.
std::string shape(std::vector<QPDFOutlineObjectHelper> items)
{
    std::string out;
    for (QPDFOutlineObjectHelper& i : items) {
        if (!out.empty())
            out += ", ";
        out += i.getTitle();
        if (!i.getKids().empty())
            out += "(" + shape(i.getKids()) + ")";
    }
    return out;
}

TEST_F(Outline, TreeKeepsStructureAndOrder)
{
    CPDFDocument doc;
    addPages(doc, 3);
    CPDFOutlineItem* root = doc.GetOutlines();
    CPDFOutlineItem* a = item(doc, u"A", 0);
    CPDFOutlineItem* c = item(doc, u"Ç", 2);
    // Position 0xFFFFFFFF appends, so A and then Ç come first.
    ASSERT_TRUE(root->InsertOutlineItem(a, 0xFFFFFFFF));
    ASSERT_TRUE(root->InsertOutlineItem(c, 0xFFFFFFFF));
    // Position 1 inserts between A and Ç.
    ASSERT_TRUE(root->InsertOutlineItem(item(doc, u"B", 1), 1)); // between A and Ç
    a->InsertOutlineItem(item(doc, u"A2", 0), 0xFFFFFFFF);
    a->InsertOutlineItem(item(doc, u"A1", 0), 0); // before A2
    CPDFOutlineItem* c1 = item(doc, u"C1", 2);
    c->InsertOutlineItem(c1, 0xFFFFFFFF);
    c1->InsertOutlineItem(item(doc, u"C1a", 2), 0xFFFFFFFF);
    // Only Ç is open; every other item keeps the closed state set by item().
    c->expanded = 1;

    auto pdf = saveAndOpen(doc);
    QPDFOutlineDocumentHelper outline(*pdf);
    ASSERT_TRUE(outline.hasOutlines());
    EXPECT_EQ(shape(outline.getTopLevelOutlines()), "A(A1, A2), B, Ç(C1(C1a))");
    // Counts as viewers read them: closed items negative, the root counts what is shown.
    auto top = outline.getTopLevelOutlines();
    // A is closed with two kids: -2. B has no kids: 0. Ç is open and shows only C1, since C1 is
    // closed: 1. C1 is closed with one kid: -1.
    EXPECT_EQ(top[0].getCount(), -2);
    EXPECT_EQ(top[1].getCount(), 0);
    EXPECT_EQ(top[2].getCount(), 1);
    EXPECT_EQ(top[2].getKids()[0].getCount(), -1);
    // The root counts what is visible: A, B, Ç and C1, so 4.
    EXPECT_EQ(pdf->getRoot().getKey("/Outlines").getKey("/Count").getIntValue(), 4);
    // A document with an outline is also set to open with the outline panel.
    EXPECT_TRUE(pdf->getRoot().getKey("/PageMode").isNameAndEquals("/UseOutlines"));
}

TEST_F(Outline, ItemsLeadToTheirPlace)
{
    CPDFDocument doc;
    addPages(doc, 2);
    CPDFOutlineItem* root = doc.GetOutlines();
    root->InsertOutlineItem(item(doc, u"point", 1), 0xFFFFFFFF);
    CPDFOutlineItem* whole = item(doc, u"whole page", 1);
    // An all-zero rectangle is written as a /Fit destination instead of a point.
    whole->destination.left = whole->destination.right = 0;
    whole->destination.top = whole->destination.bottom = 0;
    root->InsertOutlineItem(whole, 0xFFFFFFFF);
    CPDFOutlineItem* web = item(doc, u"web", 0);
    web->actionKind = pdfActionURI;
    web->address = u"https://example.com/";
    root->InsertOutlineItem(web, 0xFFFFFFFF);
    CPDFOutlineItem* noAddress = item(doc, u"web without address", 0);
    noAddress->actionKind = pdfActionURI;
    root->InsertOutlineItem(noAddress, 0xFFFFFFFF);
    CPDFOutlineItem* nowhere = item(doc, u"nowhere", 0);
    nowhere->destination.page = nullptr;
    root->InsertOutlineItem(nowhere, 0xFFFFFFFF);

    auto pdf = saveAndOpen(doc);
    auto pages = QPDFPageDocumentHelper(*pdf).getAllPages();
    auto top = QPDFOutlineDocumentHelper(*pdf).getTopLevelOutlines();
    ASSERT_EQ(top.size(), 5u);
    QPDFObjectHandle point = top[0].getDest();
    EXPECT_EQ(point.getArrayItem(0).getObjGen(), pages[1].getObjectHandle().getObjGen());
    // Page 1 gives left 10 × 2 = 20 and top 700; zoom 0 is written as null.
    EXPECT_EQ(point.unparse().substr(point.unparse().find('/')), "/XYZ 20 700 null ]");
    EXPECT_EQ(top[1].getDest().getArrayItem(1).getName(), "/Fit");
    EXPECT_EQ(top[2].getObjectHandle().getKey("/A").getKey("/URI").getStringValue(),
              "https://example.com/");
    // A URI item without an address is written with its page destination instead, here the first
    // page.
    EXPECT_EQ(top[3].getDestPage().getObjGen(), pages[0].getObjectHandle().getObjGen());
    // Without a page the item gets no destination at all.
    EXPECT_TRUE(top[4].getDest().isNull());
}

TEST_F(Outline, NoItemsNoOutline)
{
    CPDFDocument doc;
    addPages(doc, 1);
    auto pdf = saveAndOpen(doc);
    // With no items added the catalogue has no /Outlines entry.
    EXPECT_FALSE(pdf->getRoot().hasKey("/Outlines"));
}

} // namespace
} // namespace pdf::test
