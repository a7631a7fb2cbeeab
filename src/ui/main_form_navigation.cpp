// The main window's ways to a row: go to a row or an address, find text, the Errors window's
// choice, and the marks on faulty rows.
#include "ui/main_form.h"

#include <algorithm>

#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>

#include "core/records/hex_text.h"
#include "core/workspace/error_report.h"
#include "core/workspace/navigation.h"
#include "ui/row_list_model.h"

namespace tarnwick::ui {

namespace {

// What the user typed, as record text; nullopt when it holds a character no record can hold.
std::optional<std::string> RecordTextOf(const QString &typed)
{
    const bool latin1 =
        std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    if (!latin1)
        return std::nullopt;
    return typed.toLatin1().toStdString();
}

// Asks for one line of text in a small window of the program's own; nullopt when cancelled.
std::optional<QString> AskLine(QWidget *owner, const char *name, const QString &title,
    const QString &label, const QString &text)
{
    QInputDialog dialog(owner);
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace

void MainForm::selectRow(int rowIndex)
{
    if (!m_ws.HasRow(rowIndex))
        return;
    m_ws.SelectedRow = rowIndex;
    highlightSelectedRow();
    m_listFile->setFocus();
}

void MainForm::GoTo_Click()
{
    if (m_ws.Rows.empty())
        return;
    const auto typed = AskLine(this, "GoToDialog", QStringLiteral("Tarnwick - Go to"),
        QStringLiteral("Row number, or word address as 0x2007 or 2007h:"), QString());
    if (!typed)
        return;
    const auto text = RecordTextOf(*typed);
    const auto target = text ? workspace::ParseGoTo(*text) : std::nullopt;
    if (!target) {
        m_frontEnd.ask("Type a row number, or a word address as 0x2007 or 2007h", port::Buttons::Ok,
            port::Icon::Exclamation);
        return;
    }
    if (const auto rowIndex = workspace::RowOfTarget(m_ws, *target)) {
        selectRow(*rowIndex);
        return;
    }
    if (target->kind == workspace::GoToTarget::Kind::RowNumber)
        m_frontEnd.ask("There is no row " + std::to_string(target->value), port::Buttons::Ok,
            port::Icon::Information);
    else
        m_frontEnd.ask("No record holds word address "
                + records::ToHex(static_cast<std::uint64_t>(target->value), 4),
            port::Buttons::Ok, port::Icon::Information);
}

void MainForm::Find_Click()
{
    if (m_ws.Rows.empty())
        return;
    const auto typed = AskLine(this, "FindDialog", QStringLiteral("Tarnwick - Find"),
        QStringLiteral("Find in the rows:"), m_findText);
    if (!typed || typed->isEmpty())
        return;
    m_findText = *typed;
    FindNext_Click();
}

void MainForm::FindNext_Click()
{
    if (m_ws.Rows.empty())
        return;
    if (m_findText.isEmpty()) {
        Find_Click();
        return;
    }
    const QModelIndex current = m_listFile->currentIndex();
    const int fromIndex = current.isValid() ? current.row() : -1;
    const auto needle = RecordTextOf(m_findText);
    const auto rowIndex = needle ? workspace::FindRow(m_ws, *needle, fromIndex) : std::nullopt;
    if (rowIndex) {
        selectRow(*rowIndex);
        return;
    }
    const QByteArray shown = m_findText.toLatin1();
    m_frontEnd.ask(
        "Cannot find \"" + shown.toStdString() + "\"", port::Buttons::Ok, port::Icon::Information);
}

void MainForm::showFaults()
{
    if (m_ws.Facts.faults == m_markedFaults)
        return;
    m_markedFaults = m_ws.Facts.faults;
    m_model->setFaults(workspace::FaultsByRow(m_markedFaults));
}

void MainForm::showFileName()
{
    // The box shortens a long path; its tooltip and its selectable text give it whole.
    const QString path = QFile::decodeName(QByteArray::fromStdString(m_ws.CurrentPath));
    m_fileName->setEnabled(!m_ws.FileName.empty());
    m_fileName->setToolTip(m_ws.FileName.empty() ? QString() : path);
}

} // namespace tarnwick::ui
