#include "corvane-prn/CorvaneAbout.h"

#include "CORVANE/ui/dialog/DialogTemplate.h"
#include "CORVANE/ui/dialog/DialogUnits.h"
#include "CORVANE/ui/dialog/Fonts.h"
#include "corvane-prn/AboutLayout.h"
#include "shared/data/ApplicationPaths.h"
#include "platform/paths/Paths.h"
#include "shared/preferences/Preferences.h"

#include <QFrame>
#include <QLabel>

#include <algorithm>

#include <filesystem>

namespace corvane::prn {

namespace {

// Dialog template 106, in dialog units of the dialog font.
const ui::DialogTemplate& AboutTemplate() {
    static const ui::DialogTemplate page{
        kAboutTemplateId, 243, 201, "~About",
        {
            {kLogoControl, ui::ControlKind::Frame, 7, 7, 105, 63},
            {kTextControl, ui::ControlKind::Static, 115, 30, 69, 66, "Static"},
            {kFrameControl, ui::ControlKind::Frame, 7, 100, 120, 82},
        },
        true};
    return page;
}

QString ShownText(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("%NL%"), QStringLiteral("\n"));
    return shown;
}

void Place(QWidget* control, const Box& box) {
    control->setGeometry(box.x, box.y, std::max(box.width, 0), std::max(box.height, 0));
    control->update();
}

} // namespace

std::string LocalisationFolder() {
    try {
        const ApplicationPaths& paths = ApplicationPaths::Instance();
        XmlDocument preferences;
        preferences.Load(paths.DataFolder() + "preferences.dat");
        if (!preferences.GetRoot()) return {};
        // Data paths are written with backslashes; the file system wants this platform's form.
        return platform::nativePath(paths.Resolve(preferences.GetValue(prefkeys::kInterfaceDir)));
    } catch (const std::exception&) {
        return {};
    }
}

CCorvaneAbout::CCorvaneAbout(QWidget* window, const InterfaceTexts& texts, std::string localisationFolder)
    : window_(window), texts_(texts), folder_(std::move(localisationFolder)) {
    ui::InstallFontSubstitutes();
    window_->setFont(ui::DialogFont());
    const ui::DialogUnits units(window_->font());
    const ui::DialogTemplate& page = AboutTemplate();
    window_->setMinimumSize(units.X(page.cx), units.Y(page.cy));
    window_->resize(units.X(page.cx), units.Y(page.cy));

    logoControl_ = new QLabel(window_);
    logoControl_->setObjectName(QStringLiteral("3001"));
    logoControl_->setAlignment(Qt::AlignCenter);
    frameControl_ = new QFrame(window_);
    frameControl_->setObjectName(QStringLiteral("3003"));
    frameControl_->setFrameShape(QFrame::Box);
    frameControl_->setStyleSheet(QStringLiteral("color: black"));
    textControl_ = new QLabel(QStringLiteral("Static"), window_);
    textControl_->setObjectName(QStringLiteral("3002"));
    textControl_->setWordWrap(true);
    textControl_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    for (const auto& c : page.controls)
        Control(c.id)->setGeometry(units.ToPixels(c.x, c.y, c.cx, c.cy));
}

QWidget* CCorvaneAbout::Control(int id) const {
    switch (id) {
    case kLogoControl: return logoControl_;
    case kTextControl: return textControl_;
    case kFrameControl: return frameControl_;
    }
    return nullptr;
}

bool CCorvaneAbout::OnInitDialog() {
    const std::string& folder = folder_;
    const std::string logoName = texts_.Lookup("MainSettings\\PrinterPages\\AboutPage\\Logo\\Caption");
    logo_ = QImage();
    if (!folder.empty() && !logoName.empty())
        logo_.load(QString::fromStdString((std::filesystem::path(folder) / logoName).string()));
    if (!logo_.isNull()) logo_ = logo_.convertToFormat(QImage::Format_RGB32);

    const int cw = window_->width(), ch = window_->height();
    AboutLayout layout = LayOutAboutPage(cw, ch, logo_.width(), logo_.height());
    if (logo_.isNull()) {
        // Without a logo the frame and the notice keep the room the logo was designed with, so
        // the notice can still be read; the logo control itself is empty at the centre.
        const ui::DialogUnits units(window_->font());
        const auto* designed = AboutTemplate().Find(kLogoControl);
        const AboutLayout roomy = LayOutAboutPage(cw, ch, units.X(designed->cx), units.Y(designed->cy));
        layout.frame = roomy.frame;
        layout.text = roomy.text;
    }
    Place(logoControl_, layout.logo);
    Place(frameControl_, layout.frame);
    Place(textControl_, layout.text);
    logoControl_->setPixmap(logo_.isNull() ? QPixmap() : QPixmap::fromImage(logo_));
    textControl_->setText(ShownText(texts_.Lookup("MainSettings\\PrinterPages\\AboutPage\\CopyrightText\\Caption")));
    FitTextToItsBox(*textControl_);
    return true;
}

void FitTextToItsBox(QLabel& label) {
    // The box is the logo's size whatever the language or the font: a longer notice is set
    // smaller rather than cut off, down to a size that is still read.
    constexpr qreal kSmallestPoints = 6.0;
    QFont font = label.font();
    if (font.pointSizeF() <= 0) return; // a pixel-sized font: left as the style gives it
    while (label.heightForWidth(label.width()) > label.height() && font.pointSizeF() > kSmallestPoints) {
        font.setPointSizeF(std::max(kSmallestPoints, font.pointSizeF() - 0.5));
        label.setFont(font);
    }
}

} // namespace corvane::prn
