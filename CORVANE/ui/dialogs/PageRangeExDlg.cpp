/*
 * Lists the worksheets of a workbook through automation calls. On OK the chosen sheet is fetched
 * again by its index from the Sheets collection the dialog holds.
 */
#include "CORVANE/ui/dialogs/PageRangeExDlg.h"

#include "platform/com/Automation.h"

#include <QComboBox>

namespace corvane::ui {

namespace {
constexpr int kList = 319;
}

CPageRangeExDlg::CPageRangeExDlg(const UiResources& ui, com::IDispatch* workbook, QWidget* parent)
    : InterfaceDialog(ui, 231, "MainSettings\\Application\\Dialogs\\ConversionDialogs",
                      {{318, "SelectSheet"}, {IDOK, "CaptionOK"}, {IDCANCEL, "CaptionCancel"}},
                      parent) {
    com::Variant sheets = com::GetProperty(workbook, u"Sheets");
    sheets_ = com::ComPtr<com::IDispatch>(sheets.dispatch());
    auto* list = Get<QComboBox>(kList);
    // Sheets are numbered from 1, so the loop runs from 1 to Count inclusive.
    const int count = com::GetProperty(sheets_.get(), u"Count").ToI4();
    for (int i = 1; i <= count; ++i) {
        com::Variant sheet = com::GetProperty(sheets_.get(), u"Item", {com::Variant(int32_t(i))});
        std::u16string name = com::GetProperty(sheet.dispatch(), u"Name").ToString();
        // Each item carries its 1-based sheet index as data, the index that Item expects.
        list->addItem(QString::fromStdU16String(name), i);
    }
    // With no sheets nothing is selected and OK stays disabled.
    list->setCurrentIndex(count > 0 ? 0 : -1);
    Control(IDOK)->setEnabled(count > 0);
}

void CPageRangeExDlg::OnOK() {
    int index = SelectedData(kList);
    // An index of 0 or less means no sheet is selected, so the dialog stays open.
    if (index <= 0) return;
    com::Variant sheet = com::GetProperty(sheets_.get(), u"Item", {com::Variant(int32_t(index))});
    sheet_ = com::ComPtr<com::IDispatch>(sheet.dispatch());
    EndDialog(IDOK);
}

} // namespace corvane::ui
