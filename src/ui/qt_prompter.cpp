// Message boxes titled "Tarnwick" and the open and save dialogs.
#include "ui/qt_prompter.h"

#include <QFileDialog>
#include <QMessageBox>

#include "ui/failure_text.h"

namespace tarnwick::ui {

using port::Answer;
using port::Buttons;
using port::Icon;

Answer QtPrompter::ask(const std::string &text, Buttons buttons, Icon icon)
{
    QMessageBox box(m_owner);
    box.setWindowTitle(QStringLiteral("Tarnwick"));
    box.setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::Ok;
    }
}

void SetUpFileDialog(QFileDialog &dialog, bool forSaving, const std::string &currentPath)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog); // its name filters ignore letter case
    if (forSaving) {
        dialog.setAcceptMode(QFileDialog::AcceptSave); // asks before replacing another file
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters({QStringLiteral("*.hex")});
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // "*" rather than "*.*", which would hide names without a dot here.
        dialog.setNameFilters(
            {QStringLiteral("Hex Files (*.hex)"), QStringLiteral("All Files (*)")});
    }
    if (!currentPath.empty())
        dialog.selectFile(QString::fromLocal8Bit(currentPath.c_str()));
}

namespace {

std::optional<std::string> ChoosePath(
    QWidget *owner, bool forSaving, const std::string &currentPath)
{
    QFileDialog dialog(owner);
    SetUpFileDialog(dialog, forSaving, currentPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toLocal8Bit().toStdString();
}

} // namespace

std::optional<std::string> QtPrompter::chooseOpenPath(const std::string &currentPath)
{
    return ChoosePath(m_owner, false, currentPath);
}

std::optional<std::string> QtPrompter::chooseSavePath(const std::string &currentPath)
{
    return ChoosePath(m_owner, true, currentPath);
}

void QtPrompter::reportFailure(const io::IoFailure &failure)
{
    ask(FailureText(failure), Buttons::Ok, Icon::Critical);
}

} // namespace tarnwick::ui
