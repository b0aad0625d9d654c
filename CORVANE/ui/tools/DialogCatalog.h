#pragma once
// Every dialog and wizard page of the user interface, made with sample settings: what the dialog
// renderer draws and what the layout tests walk (texts within their controls, mnemonics).

#include "CORVANE/ui/UiResources.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::converters {
class ProfileSession;
}

namespace corvane::ui {

struct CatalogShot {
    QString name;
    QWidget* widget;
    std::function<void()> prepare; // brings the widget into the state shown (a page, a value)
    bool show = true;              // false for a dialog that would start working when shown
};

class DialogCatalog {
public:
    // The wizard pages of each host, then (unless `wizardOnly`) every other dialog, the message
    // boxes and the skinned controls the dialogs do not show. `profiles` is loaded already; the
    // option dialogs edit its working copy filled with sample settings.
    DialogCatalog(const UiResources& ui, converters::ProfileSession& profiles,
                  bool wizardOnly = false);
    ~DialogCatalog();

    const std::vector<CatalogShot>& Shots() const { return shots_; }

private:
    template <class W> W* Keep(std::unique_ptr<W> widget);
    void AddWizards(const UiResources& ui, converters::ProfileSession& profiles);
    void AddDialogs(const UiResources& ui, converters::ProfileSession& profiles);

    std::vector<std::unique_ptr<QWidget>> widgets_;
    std::vector<CatalogShot> shots_;
};

// Sample settings in a profile's working copy: document information, a watermark, reduction.
void FillSampleProfile(XmlNode& profile);

} // namespace corvane::ui
