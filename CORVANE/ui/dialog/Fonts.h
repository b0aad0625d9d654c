#pragma once
// Fonts of the dialogs. The templates and the skin name the faces their texts were designed
// with ("MS Shell Dlg", "Tahoma", ...); those faces are mapped once to installed faces of similar
// metrics so that every text keeps the room its control gives it.

#include <QFont>

namespace corvane::ui {

// Maps the dialog faces to installed ones; safe to call more than once.
void InstallFontSubstitutes();

// The dialog font of every template: "MS Shell Dlg" at 8 points.
QFont DialogFont();

} // namespace corvane::ui
