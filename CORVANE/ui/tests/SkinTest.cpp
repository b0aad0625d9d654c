// The skin: resource tables from the description, pictures for both resolutions, nine-grid
// drawing, the active skin in the archive, and what happens when parts are missing or damaged.

#include "CORVANE/ui/skin/Skin.h"

#include "CORVANE/ui/UiResources.h"
#include "CORVANE/ui/controls/CheckBox.h"
#include "CORVANE/ui/skin/ActiveSkin.h"
#include "CORVANE/ui/skin/NineGrid.h"
#include "shared/data/DataArchive.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace corvane::ui {
namespace {

// The files of the built skin directory (pictures drawn by the build, and the description).
std::optional<QByteArray> ReadSkinFile(const std::string& relative) {
    QFile file(QString::fromStdString(std::string(CORVANE_SKIN_DIR) + "/" + relative));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

std::unique_ptr<XmlDocument> Description(const std::string& text) {
    auto document = std::make_unique<XmlDocument>();
    document->LoadFromMemory(text.data(), text.size());
    return document;
}

std::unique_ptr<Skin> InstalledSkin(const SkinFileReader& read = ReadSkinFile) {
    auto bytes = ReadSkinFile("description.xml");
    if (!bytes) return nullptr;
    return Skin::Load(Description(bytes->toStdString()), read);
}

// Captures what the debug output channel writes while the object lives.
class DebugCapture {
public:
    DebugCapture() : env_("CORVANE_DEBUG_OUTPUT", "1") {
        std::fflush(stderr);
        saved_ = dup(2);
        std::FILE* file = std::fopen((dir_ / "err").c_str(), "w");
        dup2(fileno(file), 2);
        std::fclose(file);
    }
    std::string Finish() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        return corvane::test::readFile(dir_ / "err");
    }

private:
    corvane::test::TempDir dir_;
    corvane::test::ScopedEnv env_;
    int saved_ = -1;
};

TEST(SkinTest, TablesOfTheInstalledSkin) {
    auto skin = InstalledSkin();
    ASSERT_NE(skin, nullptr) << "the built skin is missing";
    // "button.png" holds five frames stacked vertically: ids 1 to 5, 24 x 24 each.
    for (int id = 1; id <= 5; ++id) {
        const SkinPicture* frame = skin->Picture(id);
        ASSERT_NE(frame, nullptr) << id;
        EXPECT_EQ(frame->Size(), QSize(24, 24));
        // The picture for 192 dpi screens has twice the pixels and says so.
        ASSERT_FALSE(frame->large.isNull());
        EXPECT_EQ(frame->large.size(), QSize(48, 48));
        EXPECT_EQ(frame->For(2.0).devicePixelRatio(), 2.0);
        EXPECT_EQ(&frame->For(1.0), &frame->normal);
    }
    // "check.png" holds four frames side by side.
    EXPECT_EQ(skin->Picture(10)->Size(), QSize(13, 13));
    EXPECT_EQ(skin->Picture(13)->Size(), QSize(13, 13));
    EXPECT_EQ(skin->Picture(6), nullptr);

    ASSERT_NE(skin->Font(1), nullptr);
    EXPECT_TRUE(skin->Font(1)->bold());
    EXPECT_DOUBLE_EQ(skin->Font(1)->pointSizeF(), 12);
    EXPECT_EQ(skin->Color(6)->alpha(), 0xA0);
    EXPECT_EQ(skin->FocusColor(), QColor(0x2F, 0x6F, 0xBF));

    const SkinStyle* check = skin->ControlStyle("Checkbox");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->states.size(), 4u);
    EXPECT_EQ(check->CheckedPicture(), 14);
    EXPECT_EQ(check->focusPen.style(), Qt::DotLine);
    EXPECT_EQ(check->focusPen.color(), skin->FocusColor());
    const SkinStyle* combo = skin->ControlStyle("ComboBox");
    ASSERT_NE(combo, nullptr);
    EXPECT_DOUBLE_EQ(combo->sizingMargins.right(), 19);
    EXPECT_NE(skin->BarPicture(7), nullptr);
    EXPECT_EQ(skin->ControlInt("", "TitleHeigth", 0), 52);
}

TEST(SkinTest, DescriptionRulesAndDefaults) {
    // A colour without a value is opaque black; a style without CheckedID takes its last state's
    // picture as the checked one; a mask makes its colour transparent in the style's pictures.
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    red.setPixelColor(0, 0, QColor(0, 255, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    auto read = [&](const std::string& path) -> std::optional<QByteArray> {
        if (path == "red.png") return png;
        return std::nullopt;
    };
    auto skin = Skin::Load(Description(R"(<Skin><Resources>
        <Bitmaps><Bitmap ID="1" Path="red.png"/><Bitmap ID="2" Path="missing.png"/></Bitmaps>
        <Colors><Color ID="1"/><Color ID="2" Value="#80112233"/><Color ID="3" Value="nonsense"/></Colors>
        <Styles><Style ID="1" Type="1" Mask="#FF00FF00"><Styles>
          <State ImgIdx="2"/><State ImgIdx="1" FontID="9" ColorID="2"/></Styles></Style></Styles>
        <Backgrounds><Background ID="4" Color="#FF0000FF"/></Backgrounds>
      </Resources></Skin>)"),
                           read);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->Color(1), QColor(0, 0, 0));
    EXPECT_EQ(skin->Color(2)->rgba(), 0x80112233u);
    EXPECT_EQ(skin->Color(3), QColor(0, 0, 0));
    EXPECT_EQ(skin->Picture(2), nullptr); // a picture that cannot be read is left out
    const SkinStyle* style = skin->Style(1);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->CheckedPicture(), 1);
    ASSERT_TRUE(style->masked.count(1));
    QImage masked = style->masked.at(1).normal.toImage();
    EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(masked.pixel(1, 1)), 255);
    // A state naming a missing font keeps the caller's.
    QFont fallback("Liberation Sans", 7);
    EXPECT_EQ(skin->StateFont(*style, 1, fallback), fallback);
    EXPECT_EQ(skin->StateColor(*style, 1, Qt::black).rgba(), 0x80112233u);
    EXPECT_EQ(skin->StateColor(*style, 0, Qt::black), QColor(Qt::black));

    // Missing pictures and ids draw nothing, and never fail.
    QImage canvas(40, 20, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        skin->DrawStyle(painter, *style, 0, canvas.rect()); // its picture is missing
        skin->DrawPicture(painter, 99, canvas.rect());
        skin->DrawBackground(painter, 77, canvas.rect());
        skin->DrawNineGrid(painter, 2, canvas.rect(), QMargins(2, 2, 2, 2), Sizing::Stretch);
    }
    for (int x = 0; x < canvas.width(); ++x)
        ASSERT_EQ(canvas.pixelColor(x, 10), QColor(Qt::white));
    // A background without a picture is a plain fill.
    {
        QPainter painter(&canvas);
        skin->DrawBackground(painter, 4, canvas.rect());
    }
    EXPECT_EQ(canvas.pixelColor(20, 10), QColor(0, 0, 255));
}

TEST(SkinTest, DamagedDescriptionGivesPlainDrawingAndOneDebugLine) {
    DebugCapture capture;
    auto skin = Skin::Load(Description("<Skin><Resources>unclosed"), ReadSkinFile);
    std::string output = capture.Finish();
    EXPECT_EQ(skin, nullptr);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;

    // Controls without a skin draw as plain controls.
    UiResources ui(std::unique_ptr<InterfaceTexts>(), nullptr);
    CCheckBox box(ui.GetSkin(), CCheckBox::Kind::CheckBox, "Plain");
    box.resize(100, 20);
    box.setChecked(true);
    QImage image = box.grab().toImage();
    EXPECT_FALSE(image.isNull());
}

TEST(NineGridTest, CornersKeepTheirSizeAndTheRestStretches) {
    // A 9 x 9 picture: 3-pixel corners, edges and centre in different colours.
    QImage source(9, 9, QImage::Format_ARGB32);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            source.setPixelColor(x, y, QColor((x / 3) * 100, (y / 3) * 100, 50));
    SkinPicture picture{QPixmap::fromImage(source), {}};
    for (Sizing sizing : {Sizing::Stretch, Sizing::Tile, Sizing::FrameOnly}) {
        QImage target(60, 30, QImage::Format_ARGB32);
        target.fill(Qt::white);
        {
            QPainter painter(&target);
            DrawNineGrid(painter, target.rect(), picture, QMargins(3, 3, 3, 3), sizing);
        }
        EXPECT_EQ(target.pixelColor(1, 1), QColor(0, 0, 50));
        EXPECT_EQ(target.pixelColor(58, 28), QColor(200, 200, 50));
        // The far corner ends on the target's last pixel, not beyond it.
        EXPECT_EQ(target.pixelColor(59, 29), QColor(200, 200, 50));
        EXPECT_EQ(target.pixelColor(57, 27), QColor(200, 200, 50));
        EXPECT_EQ(target.pixelColor(30, 1), QColor(100, 0, 50)); // top edge
        EXPECT_EQ(target.pixelColor(1, 15), QColor(0, 100, 50)); // left edge
        EXPECT_EQ(target.pixelColor(30, 15),
                  sizing == Sizing::FrameOnly ? QColor(Qt::white) : QColor(100, 100, 50));
    }
    // A target smaller than the corners shrinks them instead of overlapping them.
    QImage small(4, 4, QImage::Format_ARGB32);
    small.fill(Qt::white);
    {
        QPainter painter(&small);
        DrawNineGrid(painter, small.rect(), picture, QMargins(3, 3, 3, 3), Sizing::Stretch);
    }
    EXPECT_EQ(small.pixelColor(0, 0), QColor(0, 0, 50));
    EXPECT_EQ(small.pixelColor(3, 3), QColor(200, 200, 50));
}

TEST(ActiveSkinTest, TheSettingsNameTheSkinAndTheArchiveHoldsIt) {
    XmlDocument settings;
    const std::string text =
        R"(<CORVANE><Skins Active="harbor"><Skin Name="Other" Directory="Skins\Other"/>
           <Skin Name="Harbor" Directory="Skins\Harbor"/></Skins></CORVANE>)";
    settings.LoadFromMemory(text.data(), text.size());
    auto location = FindActiveSkin(settings);
    ASSERT_TRUE(location);
    EXPECT_EQ(location->directory, "Skins\\Harbor");
    EXPECT_FALSE(settings.IsModified());
    SetActiveSkin(settings, "Nowhere");
    EXPECT_TRUE(settings.IsModified());
    EXPECT_FALSE(FindActiveSkin(settings));

    // The skin's description and pictures come from the archive's storage.
    corvane::test::TempDir dir;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> streams;
    for (const char* name : {"description.xml", "button.png", "button@2x.png"}) {
        auto bytes = ReadSkinFile(name);
        ASSERT_TRUE(bytes) << name;
        streams.emplace_back(std::string("Skins\\Harbor\\") + name,
                             std::vector<uint8_t>(bytes->begin(), bytes->end()));
    }
    const std::string archive = (dir / "interface.dat").string();
    WriteDataArchive(archive, streams, kDataArchiveKey);
    auto skin = LoadSkinFromArchive(archive, SkinLocation{"Harbor", "Skins\\Harbor"});
    ASSERT_NE(skin, nullptr);
    EXPECT_NE(skin->Picture(3), nullptr);
    EXPECT_EQ(skin->Picture(10), nullptr); // not in this archive: left out
    EXPECT_EQ(LoadSkinFromArchive(archive, SkinLocation{"Gone", "Skins\\Gone"}), nullptr);
}

TEST(SkinnedControlsTest, ButtonsDrawTheirStatePicture) {
    auto skin = InstalledSkin();
    ASSERT_NE(skin, nullptr);
    UiResources ui(std::unique_ptr<InterfaceTexts>(), std::move(skin));
    QPushButton button("OK");
    button.setStyle(ui.WidgetStyle());
    button.resize(80, 24);
    QImage normal = button.grab().toImage();
    button.setEnabled(false);
    QImage disabled = button.grab().toImage();
    // The disabled picture is a flat light grey; the normal one has a white top.
    EXPECT_NE(normal.pixelColor(6, 4), disabled.pixelColor(6, 4));
    EXPECT_EQ(disabled.pixelColor(6, 12), QColor(0xEE, 0xF1, 0xF5));
}

} // namespace
} // namespace corvane::ui
