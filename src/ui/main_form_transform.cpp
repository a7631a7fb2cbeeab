// The main window's bindings of the layout conversion and the pin relocation.
#include "ui/main_form.h"

#include <QComboBox>

#include "core/transform/layout_conversion.h"
#include "core/transform/pin_relocation.h"

namespace tarnwick::ui {

void MainForm::FormatChange_Click()
{
    const workspace::ImageState before = workspace::CaptureImage(m_ws);
    const bool modifiedBefore = m_ws.Modified;
    // The front end clears the highlight and repaints the rewritten rows as the core goes.
    if (!transform::ConvertLayout(m_ws, m_frontEnd))
        return; // refused, and nothing changed
    recordChange(before, modifiedBefore, QStringLiteral("Change format"));
    refreshFromState();
    highlightSelectedRow();
}

void MainForm::IO_PIN_Click(int index)
{
    const int pinBefore = m_ws.IoPin;
    const workspace::ImageState before = workspace::CaptureImage(m_ws);
    const bool modifiedBefore = m_ws.Modified;
    transform::IO_PIN_Click(m_ws, m_frontEnd, index);
    if (m_ws.IoPin != pinBefore)
        recordChange(before, modifiedBefore, QStringLiteral("Change I/O pin"));
    refreshFromState();
    if (m_ws.IoPin != pinBefore)
        highlightSelectedRow();
}

void MainForm::showPinSelectorState()
{
    m_ioPin->setEnabled(m_ws.View.IO_PINEnabled);
}

} // namespace tarnwick::ui
