// The About page: where its controls go, and the page built into a window with its logo and
// notice text from the built localisation archive and folder, with and without the logo.

#include "corvane-prn/AboutLayout.h"
#include "corvane-prn/CorvaneAbout.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::prn;

namespace {

// Creates one QApplication for the whole test binary on the first call. It uses the offscreen
// platform unless QT_QPA_PLATFORM already names one. The statics keep argc and argv alive as long
// as the application, which holds on to them.
QApplication& Qt() {
    static int argc = 1;
    static char name[] = "corvane_prn_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

TEST(AboutLayout, CentresTheLogoWithTheFrameBelowAndTheTextInside) {
    struct Case {
        int cw, ch, w, h;
        Box logo, frame, text;
    };
    // Row 2 shows odd room rounding down: (401-200)>>1 = 100 and (301-60-60-20)>>1 = 80. Row 3 has
    // no logo, so everything sits at the centre and the text box comes out at -5 x -5. In row 4
    // the page is smaller than the logo, which gives negative positions such as (100-200)>>1 =
    // -50.
    const Case cases[] = {
        {400, 300, 200, 60, {100, 80, 200, 60}, {100, 160, 200, 60}, {105, 165, 195, 55}},
        {401, 301, 200, 60, {100, 80, 200, 60}, {100, 160, 200, 60}, {105, 165, 195, 55}},
        {400, 300, 0, 0, {200, 140, 0, 0}, {200, 160, 0, 0}, {205, 165, -5, -5}},
        {100, 50, 200, 60, {-50, -45, 200, 60}, {-50, 35, 200, 60}, {-45, 40, 195, 55}},
    };
    for (const Case& c : cases) {
        const AboutLayout layout = LayOutAboutPage(c.cw, c.ch, c.w, c.h);
        EXPECT_EQ(layout.logo, c.logo) << c.cw << "x" << c.ch;
        EXPECT_EQ(layout.frame, c.frame) << c.cw << "x" << c.ch;
        EXPECT_EQ(layout.text, c.text) << c.cw << "x" << c.ch;
    }
}

TEST(AboutPage, ShowsTheLogoAndTheNoticeFromTheInterfaceTexts) {
    Qt();
    // The interface texts and the Interface folder come from CORVANE_DATA_FOLDER, which must hold
    // the logo that the texts name.
    const InterfaceTexts texts(std::string(CORVANE_DATA_FOLDER) + "/interface.dat");
    QWidget window;
    CCorvaneAbout page(&window, texts, std::string(CORVANE_DATA_FOLDER) + "/Interface");
    EXPECT_TRUE(page.OnInitDialog());
    ASSERT_FALSE(page.Logo().isNull());
    EXPECT_EQ(page.Logo().size(), QSize(200, 60));
    const QRect logo = page.Control(kLogoControl)->geometry();
    EXPECT_EQ(logo.size(), QSize(200, 60));
    EXPECT_EQ(logo.x(), (window.width() - 200) >> 1);
    // 80 is the logo's height of 60 plus the gap of 20.
    EXPECT_EQ(page.Control(kFrameControl)->geometry().topLeft(), logo.topLeft() + QPoint(0, 80));
    const auto* text = static_cast<QLabel*>(page.Control(kTextControl));
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("corvane PDF Converter turns")));
    // The text sits 5 pixels inside the frame: 80 + 5 below the logo's top, with a size of 200 - 5
    // by 60 - 5.
    EXPECT_EQ(text->geometry(), QRect(logo.x() + 5, logo.y() + 85, 195, 55));
    // heightForWidth gives the height that the wrapped notice needs at the label's width, after
    // FitTextToItsBox may have made the font smaller.
    EXPECT_LE(text->heightForWidth(text->width()), text->height()) << "the notice is cut off";
}

TEST(AboutPage, ALongerNoticeIsSetSmallerToFitItsBoxAndAShortOneIsLeftAlone) {
    Qt();
    QLabel label;
    label.setWordWrap(true);
    label.setGeometry(0, 0, 195, 55);
    // The point size the style gives, compared with the size after each fit.
    const qreal normal = label.font().pointSizeF();

    label.setText(QStringLiteral("A short notice."));
    FitTextToItsBox(label);
    EXPECT_EQ(label.font().pointSizeF(), normal);

    // Four repeats of the sentence wrap past 55 pixels at the style's size, so the fit has to
    // shrink the font before the notice fits.
    label.setText(QString(QStringLiteral("A notice in a language that takes more words. ")).repeated(4));
    FitTextToItsBox(label);
    EXPECT_LT(label.font().pointSizeF(), normal);
    EXPECT_LE(label.heightForWidth(label.width()), label.height());
}

TEST(AboutPage, WithoutItsLogoThePageStillShowsTheNotice) {
    Qt();
    const InterfaceTexts texts(std::string(CORVANE_DATA_FOLDER) + "/interface.dat");
    QWidget window;
    // A folder that does not exist makes the logo load fail. The frame and the text then take the
    // room of the logo control as designed.
    CCorvaneAbout page(&window, texts, "/nonexistent/Interface");
    EXPECT_TRUE(page.OnInitDialog());
    EXPECT_TRUE(page.Logo().isNull());
    const QRect logo = page.Control(kLogoControl)->geometry();
    // With no logo the layout is given 0 x 0, so the empty logo label sits at the centre of the
    // window, at width >> 1.
    EXPECT_EQ(logo.size(), QSize(0, 0));
    EXPECT_EQ(logo.x(), window.width() >> 1);
    const auto* text = static_cast<QLabel*>(page.Control(kTextControl));
    EXPECT_FALSE(text->text().isEmpty());
    // Place clamps the -5 x -5 text box of the no-logo layout to 0. These bounds show the text
    // gets the designed logo's room instead.
    EXPECT_GT(text->width(), 100);
    EXPECT_GT(text->height(), 50);
}

} // namespace
