// The main window's command that opens the key-code converter.
#include "ui/convert_form.h"
#include "ui/main_form.h"

namespace tarnwick::ui {

void MainForm::Converter_Click()
{
    Convert converter(m_frontEnd, *this, this);
    converter.exec(); // modal: the image stays untouched while it is open
}

} // namespace tarnwick::ui
