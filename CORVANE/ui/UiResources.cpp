/*
 * Holds the interface texts and, when one is found, the active skin. Text and Caption pass every
 * string through ShownText. The widget style is built lazily over whatever skin is present, which
 * may be none.
 */
#include "CORVANE/ui/UiResources.h"

#include "CORVANE/ui/skin/ActiveSkin.h"
#include "CORVANE/ui/skin/SkinnedWidgetStyle.h"
#include "platform/debug/DebugOutput.h"

namespace corvane::ui {

UiResources::UiResources(const std::string& archivePath, const std::string& interfaceFilePath)
    : texts_(std::make_unique<InterfaceTexts>(archivePath)) {
    // Without a settings file, skin_ stays null and controls are drawn plain.
    if (interfaceFilePath.empty()) return;
    XmlDocument settings;
    settings.Load(interfaceFilePath);
    auto location = FindActiveSkin(settings);
    if (!location) {
        platform::outputDebugString("No active skin in " + interfaceFilePath +
                                    "; drawing plain controls");
        return;
    }
    // The skin is read from the same archive as the texts.
    skin_ = LoadSkinFromArchive(archivePath, *location);
}

UiResources::UiResources(std::unique_ptr<InterfaceTexts> texts, std::unique_ptr<Skin> skin)
    : texts_(std::move(texts)), skin_(std::move(skin)) {
    // Null texts are replaced with empty ones, so Text never dereferences null.
    if (!texts_) texts_ = std::make_unique<InterfaceTexts>(std::string());
}

UiResources::~UiResources() = default;

QStyle* UiResources::WidgetStyle() const {
    // Created on the first request and reused afterwards; a null skin is passed through as is.
    if (!style_) style_ = std::make_unique<SkinnedWidgetStyle>(skin_.get());
    return style_.get();
}

QString UiResources::Text(std::string_view valuePath) const {
    return ShownText(texts_->Lookup(valuePath));
}

QString UiResources::Caption(std::string_view entryPath) const {
    XmlNode* entry = Entry(entryPath);
    // A missing entry gives an empty string.
    return entry ? ShownText(entry->GetAttribute("Caption")) : QString();
}

QString ShownText(std::string_view utf8) {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // "One%NL%two" is shown on two lines.
    text.replace(QStringLiteral("%NL%"), QStringLiteral("\n"));
    return text;
}

} // namespace corvane::ui
