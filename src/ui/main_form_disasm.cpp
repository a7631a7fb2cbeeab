// The main window's Disassembler command.
#include "ui/main_form.h"

#include "core/disasm/listing.h"
#include "ui/disasm_form.h"

namespace tarnwick::ui {

void MainForm::Disassembler_Click()
{
    if (!disasm::Disassembler_Click(m_ws, m_frontEnd))
        return;
    Disasm window(m_ws, m_frontEnd, *this, this);
    window.exec();
}

} // namespace tarnwick::ui
