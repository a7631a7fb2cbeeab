// The row editor: one record text, edited as typed.
#pragma once

#include <QDialog>

#include <string>

#include "core/workspace/workspace.h"

class QLineEdit;

namespace tarnwick::ui {

class CorrectForm : public QDialog
{
    Q_OBJECT

public:
    // Loads the editor for row EditRow, which the caller has set, showing recordText.
    CorrectForm(workspace::Workspace &ws, port::FrontEnd &frontEnd, const std::string &recordText,
        QWidget *owner);

public slots:
    void SaveChange_Click();
    void CancelChange_Click();
    // Save and Cancel are the only ways out: neither Esc nor the window manager closes it.
    void reject() override { }

protected:
    void showEvent(QShowEvent *event) override;

private:
    workspace::Workspace &m_ws;
    port::FrontEnd &m_frontEnd;
    QLineEdit *m_correctRow = nullptr;
};

} // namespace tarnwick::ui
