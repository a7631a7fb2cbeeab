// The configuration word editor: a borderless twin of the main window's configuration frame.
#pragma once

#include <QDialog>

#include "core/editing/editors.h"
#include "core/workspace/workspace.h"

class QCheckBox;
class QComboBox;

namespace tarnwick::ui {

class ConfigForm : public QDialog
{
    Q_OBJECT

public:
    // frameToCover is the main window's configuration frame; the editor lies exactly over it.
    ConfigForm(workspace::Workspace &ws, port::FrontEnd &frontEnd, int rowIndex,
        const QWidget *frameToCover, QWidget *owner);

public slots:
    void OK_Click();
    // OK is the only way out: neither Esc nor the window manager closes it.
    void reject() override { }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    editing::ConfigSettings settingsShown() const;

    workspace::Workspace &m_ws;
    port::FrontEnd &m_frontEnd;
    const QWidget *m_frameToCover;
    editing::ConfigEdit m_edit;
    QCheckBox *m_cp = nullptr;
    QCheckBox *m_pwrt = nullptr;
    QCheckBox *m_wdt = nullptr;
    QComboBox *m_osc = nullptr;
};

} // namespace tarnwick::ui
