// The main window's Disassembler command.
#include "ui/main_form.h"

#include "core/disasm/listing.h"
#include "ui/disasm_form.h"

namespace tarnwick::ui {

// Only the Go result opens the listing window; an image with nothing to disassemble gets a
// warning, and a declined start returns without a word.
void MainForm::Disassembler_Click()
{
    switch (disasm::StartListing(m_ws, m_frontEnd)) {
    case disasm::ListingStart::NothingToDisassemble:
        m_frontEnd.ask("Nothing to disassemble", port::Buttons::Ok, port::Icon::Exclamation);
        return;
    case disasm::ListingStart::Declined:
        return;
    case disasm::ListingStart::Go:
        break;
    }
    Disasm window(m_ws, m_frontEnd, *this, this);
    window.exec();
}

} // namespace tarnwick::ui
