#pragma once
// The About page of the printer's property sheet: the product logo, a frame under it and the
// notice text inside the frame, from the interface texts and the localisation folder. It is
// built into the page window the sheet created (dialog template 106) and lives as long as it.

#include "shared/data/InterfaceTexts.h"

#include <QImage>
#include <QWidget>

class QFrame;
class QLabel;

namespace corvane::prn {

inline constexpr int kAboutTemplateId = 106;
inline constexpr int kLogoControl = 3001;
inline constexpr int kTextControl = 3002;
inline constexpr int kFrameControl = 3003;

class CCorvaneAbout {
public:
    // Creates the template's controls in `window` and sizes it to the template. The logo is
    // looked for in `localisationFolder`.
    CCorvaneAbout(QWidget* window, const InterfaceTexts& texts, std::string localisationFolder);

    // The page's initialisation: loads the logo from the localisation folder, lays the controls
    // out in the window's client area and sets the notice text. True (the sheet sets the focus).
    bool OnInitDialog();

    QWidget* Window() const { return window_; }
    QWidget* Control(int id) const;
    const QImage& Logo() const { return logo_; }

private:
    QWidget* window_;
    const InterfaceTexts& texts_;
    std::string folder_;
    QImage logo_;
    QLabel* logoControl_;
    QLabel* textControl_;
    QFrame* frameControl_;
};

// Sets `label`'s word-wrapped text smaller, step by step, until it fits the label's box (or the
// smallest size that is still read is reached).
void FitTextToItsBox(QLabel& label);

// The localisation folder: the preference UserInterface\Dir resolved against the Data folder.
std::string LocalisationFolder();

} // namespace corvane::prn
