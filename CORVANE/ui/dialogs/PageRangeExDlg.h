#pragma once
// CPageRangeExDlg: the worksheet of a workbook to convert. The list holds the "Name" of every
// sheet of the workbook's "Sheets" collection ("Item"(1) to "Item"("Count")), the first
// selected; OK hands back the chosen sheet object.

#include "CORVANE/ui/dialog/InterfaceDialog.h"
#include "platform/com/Interfaces.h"
#include "platform/com/RefCounted.h"

namespace corvane::ui {

class CPageRangeExDlg : public InterfaceDialog {
public:
    // Throws the workbook's automation error when its sheets cannot be read.
    CPageRangeExDlg(const UiResources& ui, com::IDispatch* workbook, QWidget* parent = nullptr);

    // The chosen sheet after OK; empty otherwise.
    const com::ComPtr<com::IDispatch>& Sheet() const { return sheet_; }

protected:
    void OnOK() override;

private:
    com::ComPtr<com::IDispatch> sheets_;
    com::ComPtr<com::IDispatch> sheet_;
};

} // namespace corvane::ui
