#pragma once
// What every dialog draws its texts and looks from: the interface texts and the active skin,
// loaded together and living as long as each other. Texts are looked up by value path or by
// element path ("Caption" of the entry); "%NL%" becomes a line break.

#include "CORVANE/ui/skin/Skin.h"
#include "shared/data/InterfaceTexts.h"

#include <QString>
#include <QStyle>
#include <memory>
#include <string>
#include <string_view>

namespace corvane::ui {

class UiResources {
public:
    // Texts from the localisation archive at `archivePath`; the skin that the user-interface
    // settings document at `interfaceFilePath` names, read from the same archive. Either path
    // may be empty: no texts, or no skin (plain controls).
    UiResources(const std::string& archivePath, const std::string& interfaceFilePath);
    // Texts and skin made elsewhere (tests, tools); the skin may be none.
    UiResources(std::unique_ptr<InterfaceTexts> texts, std::unique_ptr<Skin> skin);
    ~UiResources();
    UiResources(const UiResources&) = delete;
    UiResources& operator=(const UiResources&) = delete;

    const InterfaceTexts& Texts() const { return *texts_; }
    const Skin* GetSkin() const { return skin_.get(); }
    // The widget style that draws standard controls with the skin (plain without one); made on
    // first use, once an application object exists.
    QStyle* WidgetStyle() const;

    // The text at a value path, ready to show; empty when missing.
    QString Text(std::string_view valuePath) const;
    // The "Caption" of the entry at an element path, ready to show; empty when missing.
    QString Caption(std::string_view entryPath) const;
    // The entry at an element path; none when missing.
    XmlNode* Entry(std::string_view entryPath) const { return texts_->Find(entryPath); }

private:
    std::unique_ptr<InterfaceTexts> texts_;
    std::unique_ptr<Skin> skin_;
    mutable std::unique_ptr<QStyle> style_;
};

// An interface text as shown: UTF-8 to text, "%NL%" to a line break.
QString ShownText(std::string_view utf8);

} // namespace corvane::ui
