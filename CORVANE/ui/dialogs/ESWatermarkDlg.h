#pragma once
// The watermark of a profile ("PDF\Watermark"): a text (with placeholders such as the title or
// the page number, inserted by buttons), its font and colour, or a picture; transparency,
// rotation and position on the page; the pages it goes on. A preview shows the watermark on a
// page as every setting changes. Everything is stored on OK; the font only when one was chosen,
// the colour only when one was chosen, and the placeholder texts of the interface texts are
// copied into the watermark ("WMPlaceHolders") so the PDF builder can replace them.

#include "CORVANE/ui/dialog/InterfaceDialog.h"
#include "CORVANE/ui/dialogs/SliderValue.h"

#include <QColor>
#include <QFont>

namespace corvane::ui {

class WatermarkPreview;

class CESWatermarkDlg : public InterfaceDialog {
public:
    CESWatermarkDlg(const UiResources& ui, XmlNode& pdf, QWidget* parent = nullptr);
    ~CESWatermarkDlg() override;

    // What the preview draws.
    struct Look {
        bool text = true;
        QString caption;
        QString picturePath;
        QFont font;
        QColor color;
        double transparency = 0, rotation = 0, horizontal = 0, vertical = 0;
    };
    Look CurrentLook() const;
    // The placeholder that the button `id` (3 to 7) inserts.
    QString PlaceholderOf(int buttonId) const;

protected:
    void OnOK() override;

private:
    void InsertPlaceholder(int buttonId);
    void ChooseFont();
    void ChooseColour();
    void ChoosePicture();
    void UpdateEnabling();
    void Changed();

    XmlNode& pdf_;
    SliderValue transparency_, rotation_, horizontal_, vertical_;
    QFont font_;
    QColor color_;
    bool fontChosen_ = false;
    bool colourChosen_ = false;
    WatermarkPreview* preview_ = nullptr;
};

} // namespace corvane::ui
