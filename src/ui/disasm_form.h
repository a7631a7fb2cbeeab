// The disassembler window: the program rows decoded into mnemonics, and the .Asm export.
#pragma once

#include <QDialog>

#include "core/port/front_end.h"
#include "core/workspace/workspace.h"
#include "ui/status_line.h"

class QListView;

namespace tarnwick::ui {

class TabStopDelegate;

class Disasm : public QDialog
{
    Q_OBJECT

public:
    // Reads the workspace and writes only its status line; messages go through prompter.
    // Lists ws; messages go through frontEnd; status is the owner's status line.
    Disasm(const workspace::Workspace &ws, port::FrontEnd &frontEnd, StatusLine &status,
        QWidget *owner);

public slots:
    void Save_Click();
    void Ok_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override; // Escape and the window manager leave through Exit too

private:
    void Form_Load();

    const workspace::Workspace &m_ws;
    port::FrontEnd &m_frontEnd;
    StatusLine &m_status;
    QListView *m_list = nullptr;
    TabStopDelegate *m_tabStops = nullptr;
    bool m_loaded = false;
};

} // namespace tarnwick::ui
