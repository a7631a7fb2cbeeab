// Message boxes titled "Tarnwick" and the open and save dialogs.
#include "ui/qt_prompter.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include "ui/failure_text.h"

namespace tarnwick::ui {

using port::Answer;
using port::Buttons;
using port::Icon;

namespace {

// Each byte becomes one character, with no decoding.
QString Latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A name as the file system spells it for people; the bytes stay for the system calls.
QString FileNameText(const std::string &name)
{
    // Decoded as Qt decodes file names from the system's local encoding; ChoosePath uses
    // encodeName to return the bytes.
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

} // namespace

Answer QtPrompter::ask(const std::string &text, Buttons buttons, Icon icon)
{
    return show(Latin1(text), buttons, icon);
}

Answer QtPrompter::askNamingFile(const std::string &before, const std::string &fileName,
    const std::string &after, Buttons buttons, Icon icon)
{
    // Only the file name is decoded as a file name; the surrounding text is taken as Latin-1.
    return show(Latin1(before) + FileNameText(fileName) + Latin1(after), buttons, icon);
}

Answer QtPrompter::show(const QString &text, Buttons buttons, Icon icon)
{
    // A modal box parented to m_owner; exec() blocks until it is answered.
    QMessageBox box(m_owner);
    box.setWindowTitle(QStringLiteral("Tarnwick"));
    box.setTextFormat(Qt::PlainText); // a name holding markup is shown as it is spelt
    box.setText(text);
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
    case Buttons::YesNoDefaultNo:
        // Same buttons as YesNo; only the default button, which port::DefaultAnswer gives, tells
        // them apart.
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    switch (port::DefaultAnswer(buttons)) {
    case Answer::Ok:
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case Answer::Yes:
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case Answer::No:
        box.setDefaultButton(QMessageBox::No);
        break;
    case Answer::Cancel:
        box.setDefaultButton(QMessageBox::Cancel);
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
        // Any other result counts as Cancel when the box offers Cancel, and as Ok otherwise.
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
    // With an empty path the dialog opens at its own default place.
    if (!currentPath.empty())
        dialog.selectFile(FileNameText(currentPath));
}

namespace {

std::optional<std::string> ChoosePath(
    QWidget *owner, bool forSaving, const std::string &currentPath)
{
    QFileDialog dialog(owner);
    SetUpFileDialog(dialog, forSaving, currentPath);
    // A cancelled dialog or one with nothing selected gives no path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The chosen name goes back to file system bytes, the reverse of FileNameText.
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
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

namespace {

// Worded as FailureText words it, with the name and the system's reason decoded.
QString FailureMessage(const io::IoFailure &failure)
{
    // The text is the verb and the decoded file name, then the system's reason on its own line,
    // decoded in the local 8-bit encoding.
    return QString::fromLatin1(FailureVerb(failure.action)) + FileNameText(failure.path)
        + QLatin1Char('\n')
        + QString::fromLocal8Bit(
            failure.reason.data(), static_cast<qsizetype>(failure.reason.size()));
}

} // namespace

void QtPrompter::reportFailure(const io::IoFailure &failure)
{
    show(FailureMessage(failure), Buttons::Ok, Icon::Critical);
}

Answer QtPrompter::offerWritingInPlace(const io::IoFailure &failure)
{
    // The failure text is followed by the in-place offer, and No is the default answer.
    return show(FailureMessage(failure) + QString::fromLatin1(kInPlaceOffer),
        Buttons::YesNoDefaultNo, Icon::Exclamation);
}

Answer QtPrompter::askPuttingBackKeptCopy(const std::string &fileName, const std::string &copy)
{
    // The file's name comes first, then kKeptCopyMiddle, the copy's name and kKeptCopyAfter. Both
    // names are decoded as file names, and No is the default answer.
    return show(FileNameText(fileName) + QString::fromLatin1(kKeptCopyMiddle) + FileNameText(copy)
            + QString::fromLatin1(kKeptCopyAfter),
        Buttons::YesNoDefaultNo, Icon::Exclamation);
}

} // namespace tarnwick::ui
