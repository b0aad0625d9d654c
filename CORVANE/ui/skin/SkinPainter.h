#pragma once
// A painter of one zone of a window, loaded from a control entry of the skin
// ("Controls\MainDialogCaption", "Controls\DrawZone", "Controls\NavigateZone"): the background
// ("ImgID" cut at the four margins, or "Color"/"ColorID"), an optional logo ("LogoImgID" at
// "LeftLogo", "TopLogo", "Size" pixels square), and for a caption its text ("FontID", "ColorID")
// placed "Length" pixels after the logo, with the shadow of the entry's "Shadow" child
// ("HorOffset", "VertOffset", "ColorID"). A missing entry paints nothing.

#include "CORVANE/ui/skin/Skin.h"

#include <QPainter>
#include <QString>

namespace corvane::ui {

class SkinPainter {
public:
    SkinPainter() = default;
    SkinPainter(const Skin* skin, std::string_view entry);

    bool Loaded() const { return loaded_; }
    void Paint(QPainter& painter, const QRect& zone, const QString& caption = {}) const;

    // The caption's shadow: offsets and colour (none without a shadow entry).
    QPoint ShadowOffset() const { return shadowOffset_; }
    std::optional<QColor> ShadowColor() const { return shadowColor_; }
    // Where the caption's text goes in `zone`.
    QRect TextRect(const QRect& zone) const;
    QFont CaptionFont(const QFont& fallback) const;

private:
    const Skin* skin_ = nullptr;
    bool loaded_ = false;
    SkinBackground background_;
    int logo_ = -1;
    QPoint logoAt_;
    int logoSize_ = 0;
    int length_ = 0;
    QMargins content_;
    int fontId_ = -1;
    std::optional<QColor> textColor_;
    QPoint shadowOffset_;
    std::optional<QColor> shadowColor_;
};

} // namespace corvane::ui
