// The Errors window: the error report of the last verification.
#pragma once

#include <QDialog>
#include <QTextCursor>

#include <optional>
#include <string>

class QPlainTextEdit;

namespace tarnwick::ui {

class ErrorsForm : public QDialog
{
    Q_OBJECT

public:
    ErrorsForm(const std::string &errorLog, QWidget *owner);

    // The row of the line the user double clicked or pressed Enter on, as a list index.
    std::optional<int> chosenRowIndex() const { return m_chosenRow; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Closes the window on the line under the cursor when it names a row; false otherwise.
    bool chooseLine(const QTextCursor &cursor);

    QPlainTextEdit *m_text = nullptr;
    std::optional<int> m_chosenRow;
};

} // namespace tarnwick::ui
