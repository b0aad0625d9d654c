#pragma once
// The open-file, save-file and folder dialogs. Filters come from the interface texts in pairs
// separated by "|" and ended by "||" ("Word Documents (*.doc)|*.doc|All Files (*.*)|*.*||"); the
// default extension is added to a typed name that has none.

#include <QString>
#include <QStringList>

class QWidget;

namespace corvane::ui {

// The filter pairs as the file dialog lists them: "Text (*.a *.b)". Empty for an empty text.
QStringList FileDialogFilters(const QString& filterText);

// A file to open (it must exist); empty when cancelled. `initial` is the starting path.
QString AskOpenFile(QWidget* owner, const QString& filterText, const QString& defaultExtension,
                    const QString& initial);
// A file to save; asks before replacing an existing file. Empty when cancelled.
QString AskSaveFile(QWidget* owner, const QString& filterText, const QString& defaultExtension,
                    const QString& initial);
// A folder; empty when cancelled.
QString AskFolder(QWidget* owner, const QString& title, const QString& initial);

} // namespace corvane::ui
