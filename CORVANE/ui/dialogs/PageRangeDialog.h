#pragma once
// CPageRangeDialog: the pages to convert, typed as a range text ("1-3, 5") under the prompt
// "EnterPages". OK is enabled only while the caller's check accepts the text; the full check is
// the caller's, after OK.

#include "CORVANE/ui/dialog/InterfaceDialog.h"

#include <functional>

namespace corvane::ui {

class CPageRangeDialog : public InterfaceDialog {
public:
    CPageRangeDialog(const UiResources& ui, const QString& range,
                     std::function<bool(const QString&)> acceptable, QWidget* parent = nullptr);

    const QString& Range() const { return range_; }

protected:
    void OnOK() override;

private:
    std::function<bool(const QString&)> acceptable_;
    QString range_;
};

} // namespace corvane::ui
