// The worksheet's hyperlinks: each clickable over its cell's text (which may run on into empty
// cells to the right), to its web address or to the place on the printed pages it names.

#include "CORVANE/converters/AutomationObjects.h"
#include "CORVANE/converters/excel/ExcelMetaImporter.h"
#include "platform/debug/DebugOutput.h"
#include "platform/gdi/DeviceContext.h"

#include <algorithm>

namespace corvane::converters {

namespace {

constexpr int msoHyperlinkRange = 0;
constexpr int kPitchAndFamily = 32;

// The width in screen pixels of `text` in the screen font made from `font` (Excel's Font of a
// range): height minus Size, Italic, Underline, face Name. A font of n pixels is as wide in
// pixels as a font of n points is in points, so the width compares with sheet points.
double TextWidth(com::IDispatch* font, std::u16string_view text) {
    gdi::LogFont logFont;
    logFont.height = -static_cast<int32_t>(com::GetProperty(font, u"Size").ToR8());
    logFont.weight = gdi::FW_DONTCARE;
    logFont.italic = com::GetProperty(font, u"Italic").ToBool() ? 1 : 0;
    // Excel answers xlUnderlineStyleNone (-4142) for no underline.
    const int32_t underline = com::GetProperty(font, u"Underline").ToI4();
    logFont.underline = underline != 0 && underline != -4142 ? 1 : 0;
    logFont.charSet = gdi::DEFAULT_CHARSET;
    logFont.pitchAndFamily = kPitchAndFamily;
    logFont.faceName = com::GetProperty(font, u"Name").ToString();
    gdi::DeviceContext context = gdi::DeviceContext::screenCompatible();
    context.selectFont(gdi::Font(logFont));
    return context.textExtent(text).cx;
}

// A sheet name as a reference writes it: 'My sheet' in quotes, a quote doubled inside them.
std::u16string UnquotedSheetName(std::u16string_view name) {
    if (name.size() < 2 || name.front() != u'\'' || name.back() != u'\'') return std::u16string(name);
    std::u16string plain;
    for (size_t i = 1; i + 1 < name.size(); ++i) {
        plain.push_back(name[i]);
        if (name[i] == u'\'' && i + 2 < name.size() && name[i + 1] == u'\'') ++i;
    }
    return plain;
}

} // namespace

bool CExcelMetaImporter::CollectLinksInfo() {
    if (mode_ != Mode::Worksheet || !pageModel_.Built()) return true;
    const int choice = ProfileValue("Links");
    const bool internalLinks = choice == 1 || choice == 3;
    const bool addressLinks = choice == 2 || choice == 3;
    if (!internalLinks && !addressLinks) return true;
    const auto hyperlinks = HeldProperty(worksheet_.get(), u"Hyperlinks");
    const int count = CollectionCount(hyperlinks.get());
    for (int i = 1; i <= count; ++i) {
        if (!Tick()) return false;
        try {
            const auto hyperlink = CollectionItem(hyperlinks.get(), i);
            if (com::GetProperty(hyperlink.get(), u"Type").ToI4() != msoHyperlinkRange) continue;
            CollectLink(hyperlink.get(), internalLinks, addressLinks);
        } catch (const std::exception& e) {
            // One link that cannot be read costs that link only.
            platform::outputDebugString("Exception occured CExcelMetaImporter::CollectLinksInfo: " +
                                        DescribeException(e));
        }
    }
    return true;
}

void CExcelMetaImporter::CollectLink(com::IDispatch* hyperlink, bool internalLinks, bool addressLinks) {
    const std::u16string address = com::GetProperty(hyperlink, u"Address").ToString();
    if (address.empty() ? !internalLinks : !addressLinks) return;

    const auto range = HeldProperty(hyperlink, u"Range");
    const double left = com::GetProperty(range.get(), u"Left").ToR8();
    const double top = com::GetProperty(range.get(), u"Top").ToR8() + 0.01;
    const double bottom = top + com::GetProperty(range.get(), u"Height").ToR8();
    // The text runs on over empty cells to the right: the link covers it as far as it is shown.
    double textWidth = TextWidth(HeldProperty(range.get(), u"Font").get(),
                                 com::GetProperty(range.get(), u"Text").ToString());
    double cellsWidth = static_cast<int>(com::GetProperty(range.get(), u"Width").ToR8());
    if (cellsWidth < textWidth) {
        const auto cells = HeldProperty(worksheet_.get(), u"Cells");
        const int row = com::GetProperty(range.get(), u"Row").ToI4();
        int column = com::GetProperty(range.get(), u"Column").ToI4();
        while (cellsWidth < textWidth) {
            com::ComPtr<com::IDispatch> next;
            std::u16string nextText;
            try {
                next = HeldObject(com::GetProperty(cells.get(), u"Item", {com::Variant(row), com::Variant(++column)}));
                nextText = com::GetProperty(next.get(), u"Text").ToString();
            } catch (const std::exception&) {
                next = {};
            }
            if (!next || !nextText.empty()) {
                textWidth = std::min(textWidth, cellsWidth);
                break;
            }
            cellsWidth += com::GetProperty(next.get(), u"Width").ToR8();
        }
    }
    const auto area = pageModel_.MapRect(left, top, left + textWidth, bottom);
    if (!area) return;

    std::optional<SheetPageModel::PagePoint> target;
    if (address.empty()) {
        std::u16string subAddress = com::GetProperty(hyperlink, u"SubAddress").ToString();
        if (subAddress.find(u'!') == std::u16string::npos) {
            // A defined name: its reference ("=Sheet1!$B$4") stands for it.
            try {
                const auto names = HeldProperty(document_.get(), u"Names");
                const auto name = HeldObject(com::CallMethod(names.get(), u"Item", {com::Variant(subAddress)}));
                const std::u16string value = com::GetProperty(name.get(), u"Value").ToString();
                if (!value.empty()) subAddress = value.substr(1);
            } catch (const std::exception&) {
                // No such name: the text stays as it is.
            }
        }
        const size_t bang = subAddress.find(u'!');
        const size_t colon = subAddress.find(u':');
        if (bang != std::u16string::npos && (colon == std::u16string::npos || colon > bang) &&
            UnquotedSheetName(std::u16string_view(subAddress).substr(0, bang)) ==
                com::GetProperty(worksheet_.get(), u"Name").ToString()) {
            const size_t end = colon == std::u16string::npos ? subAddress.size() : colon;
            try {
                const auto place = HeldProperty(worksheet_.get(), u"Range",
                                                {com::Variant(subAddress.substr(bang + 1, end - bang - 1))});
                target = pageModel_.MapPoint(com::GetProperty(place.get(), u"Left").ToR8(),
                                             com::GetProperty(place.get(), u"Top").ToR8() + 0.01);
            } catch (const std::exception&) {
                // Not a place on this sheet: the link points to itself.
            }
        }
        // A place on another sheet is not on the printed pages: the link points to itself.
        if (!target) target = pageModel_.MapPoint(left, top);
        if (!target) return;
    }

    LinkView& link = metaJob_->Links().Add();
    link.Location().SetPageNumber(area->page);
    link.Location().SetRect(area->left, area->top, area->right, area->bottom);
    if (!address.empty()) {
        link.SetToURL(true);
        link.SetURL(address);
    } else {
        link.SetToURL(false);
        link.Destination().SetPageNumber(target->page);
        link.Destination().SetRect(target->x, target->y, target->x + 1, target->y + 1);
    }
}

} // namespace corvane::converters
