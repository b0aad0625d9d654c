/*
 * Wraps Qt's file dialog, always in its non-native form, for opening a file, saving a file or
 * choosing a folder. The interface's "|"-separated filter text is turned into Qt name filters.
 * Each dialog is built, run modally and deleted in one call, returning the chosen path or an empty
 * string.
 */
#include "CORVANE/ui/dialog/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace corvane::ui {

// For "Word Documents (*.doc)|*.doc|All Files (*.*)|*.*||" the split gives text and pattern pairs,
// then two empty pieces. The result is "Word Documents (*.doc)" and "All Files (*.*)".
QStringList FileDialogFilters(const QString& filterText) {
    QStringList parts = filterText.split(QLatin1Char('|'));
    QStringList filters;
    // The condition i + 1 < size means a trailing piece without a partner is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        if (text.isEmpty() || patterns.isEmpty()) break; // the closing "||"
        // The text usually shows the patterns already: keep one list, in the dialog's form.
        if (text.endsWith(QLatin1Char(')'))) {
            // In "Word Documents (*.doc)" the "(" is at index 15, leaving "Word Documents". A text
            // that starts with "(" has open == 0 and is kept whole.
            qsizetype open = text.lastIndexOf(QLatin1Char('('));
            if (open > 0) text = text.left(open).trimmed();
        }
        // Multiple patterns such as "*.doc;*.docx" become "*.doc *.docx", the form Qt expects.
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << text + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

namespace {

QFileDialog* MakeDialog(QWidget* owner, const QString& filterText, const QString& defaultExtension,
                        const QString& initial) {
    auto* dialog = new QFileDialog(owner);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    // RunFileDialog deletes the dialog itself after reading the selection, so it must not also be
    // deleted on close.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    QStringList filters = FileDialogFilters(filterText);
    if (!filters.isEmpty()) dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(defaultExtension);
    // The file name is selected even when its folder does not exist; the folder is only switched
    // to when it does.
    if (!initial.isEmpty()) {
        QFileInfo info(initial);
        if (info.dir().exists()) dialog->setDirectory(info.dir());
        dialog->selectFile(info.fileName());
    }
    return dialog;
}

// Runs the dialog modally and returns the first selected path, or empty when rejected. The dialog
// is always deleted, so callers must not touch it afterwards.
QString RunFileDialog(QFileDialog* dialog) {
    QString chosen;
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().front();
    delete dialog;
    return chosen;
}

} // namespace

QString AskOpenFile(QWidget* owner, const QString& filterText, const QString& defaultExtension,
                    const QString& initial) {
    QFileDialog* dialog = MakeDialog(owner, filterText, defaultExtension, initial);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return RunFileDialog(dialog);
}

QString AskSaveFile(QWidget* owner, const QString& filterText, const QString& defaultExtension,
                    const QString& initial) {
    QFileDialog* dialog = MakeDialog(owner, filterText, defaultExtension, initial);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    return RunFileDialog(dialog);
}

QString AskFolder(QWidget* owner, const QString& title, const QString& initial) {
    auto* dialog = new QFileDialog(owner, title, initial);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    return RunFileDialog(dialog);
}

} // namespace corvane::ui
