/*
 * Paints one window zone from a control entry of the skin. The constructor reads every setting
 * into fields once, and Paint draws the background, the logo and the caption from those fields on
 * each call. TextRect and CaptionFont are public as well as used by Paint, so callers that lay out
 * or measure the caption get the same place and font. With no skin or no entry nothing is loaded
 * and Paint returns at once.
 */
#include "CORVANE/ui/skin/SkinPainter.h"

namespace corvane::ui {

SkinPainter::SkinPainter(const Skin* skin, std::string_view entry) : skin_(skin) {
    // loaded_ is set only after a node is found, which needs a non-null skin, so code behind a
    // loaded_ check may use skin_ freely.
    const XmlNode* node = skin_ ? skin_->Control(entry) : nullptr;
    if (!node) return;
    loaded_ = true;
    background_ = skin_->ReadBackground(*node);
    // A zone's cut may also be given as sizing margins.
    if (node->HasAttribute("LeftSizingMargin") || node->HasAttribute("TopSizingMargin"))
        background_.margins = QMargins(node->GetAttributeInt("LeftSizingMargin", 0),
                                       node->GetAttributeInt("TopSizingMargin", 0),
                                       node->GetAttributeInt("RightSizingMargin", 0),
                                       node->GetAttributeInt("BottomSizingMargin", 0));
    // Content margins only narrow the caption's rectangle in TextRect; the background still covers
    // the whole zone.
    content_ = QMargins(node->GetAttributeInt("LeftContentMargin", 0),
                        node->GetAttributeInt("TopContentMargin", 0),
                        node->GetAttributeInt("RightContentMargin", 0),
                        node->GetAttributeInt("BottomContentMargin", 0));
    logo_ = node->GetAttributeInt("LogoImgID", -1);
    logoAt_ = QPoint(node->GetAttributeInt("LeftLogo", 0), node->GetAttributeInt("TopLogo", 0));
    logoSize_ = node->GetAttributeInt("Size", 0);
    length_ = node->GetAttributeInt("Length", 0);
    fontId_ = node->GetAttributeInt("FontID", -1);
    // An absent or unknown ColorID leaves textColor_ empty, and Paint then keeps the painter's
    // current pen colour.
    textColor_ = skin_->Color(node->GetAttributeInt("ColorID", -1));
    if (const XmlNode* shadow = node->FindChild("Shadow")) {
        shadowOffset_ = QPoint(shadow->GetAttributeInt("HorOffset", 0),
                               shadow->GetAttributeInt("VertOffset", 0));
        shadowColor_ = skin_->Color(shadow->GetAttributeInt("ColorID", -1));
    }
}

QFont SkinPainter::CaptionFont(const QFont& fallback) const {
    const QFont* font = skin_ ? skin_->Font(fontId_) : nullptr;
    return font ? *font : fallback;
}

QRect SkinPainter::TextRect(const QRect& zone) const {
    QRect text = zone.marginsRemoved(content_);
    // When the logo picture exists, the left edge is taken from the zone rather than from the
    // content margin: with LeftLogo 8, Size 16 and Length 6 in a zone starting at x 0, the text
    // starts at x 30. A Size of 0 uses the picture's own width instead.
    if (skin_ && skin_->Picture(logo_)) {
        int size = logoSize_ > 0 ? logoSize_ : skin_->Picture(logo_)->Size().width();
        text.setLeft(zone.left() + logoAt_.x() + size + length_);
    }
    return text;
}

void SkinPainter::Paint(QPainter& painter, const QRect& zone, const QString& caption) const {
    if (!loaded_) return;
    skin_->DrawBackground(painter, background_, zone);
    if (const SkinPicture* logo = skin_->Picture(logo_)) {
        QSize size = logoSize_ > 0 ? QSize(logoSize_, logoSize_) : logo->Size();
        skin_->DrawPicture(painter, logo_, QRectF(zone.topLeft() + logoAt_, size));
    }
    if (caption.isEmpty()) return;
    // The save and restore pair keeps the caption's font and pen from reaching the caller's
    // painter.
    painter.save();
    painter.setFont(CaptionFont(painter.font()));
    const QRect text = TextRect(zone);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // The caption is shortened with the caption font already set, so the cut matches the width of
    // the text that is drawn.
    const QString shown = painter.fontMetrics().elidedText(caption, Qt::ElideRight, text.width());
    // The shadow is drawn first so the caption lands on top of it. Both use the same shortened
    // text and flags.
    if (shadowColor_) {
        painter.setPen(*shadowColor_);
        painter.drawText(text.translated(shadowOffset_), flags, shown);
    }
    painter.setPen(textColor_.value_or(painter.pen().color()));
    painter.drawText(text, flags, shown);
    painter.restore();
}

} // namespace corvane::ui
