// The main window's bindings of the layout conversion and the pin relocation.
#include "ui/main_form.h"

#include <QComboBox>

#include "core/transform/layout_conversion.h"
#include "core/transform/pin_relocation.h"

namespace tarnwick::ui {

void MainForm::FormatChange_Click()
{
    transform::WindowHooks hooks;
    hooks.clearHighlight = [this] { clearHighlight(); };
    const auto rewritten = transform::ConvertLayout(m_ws, m_prompter, hooks);
    if (!rewritten)
        return; // refused, and nothing changed
    refreshRowRange(rewritten->first, rewritten->last);
    refreshFromState();
    highlightSelectedRow();
}

void MainForm::IO_PIN_Click(int index)
{
    const int pinBefore = m_ws.IoPin;
    transform::WindowHooks hooks;
    hooks.clearHighlight = [this] { clearHighlight(); };
    // The selector stays disabled while the question is open.
    hooks.showSelectorState = [this] { m_ioPin->setEnabled(m_ws.View.IO_PINEnabled); };
    const transform::RowRange changed =
        transform::IO_PIN_Click(m_ws, m_prompter, index, m_ioPin->isEnabled(), hooks);
    if (!changed.empty())
        refreshRowRange(changed.first, changed.last);
    refreshFromState();
    if (m_ws.IoPin != pinBefore)
        highlightSelectedRow();
}

} // namespace tarnwick::ui
