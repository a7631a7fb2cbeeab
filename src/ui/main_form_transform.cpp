// The main window's bindings of the layout conversion and the pin relocation.
#include "ui/main_form.h"

#include <QComboBox>

#include "core/transform/layout_conversion.h"
#include "core/transform/pin_relocation.h"
#include "core/workspace/verify.h"

namespace tarnwick::ui {

void MainForm::FormatChange_Click()
{
    const workspace::ImageSnapshot before = workspace::TakeSnapshot(m_ws);
    const bool modifiedBefore = m_ws.Modified;
    // The front end clears the highlight and repaints the rewritten rows as the core goes.
    const transform::ConversionOutcome outcome = transform::ConvertLayout(m_ws, m_frontEnd);
    if (outcome.refused) { // and nothing changed
        m_frontEnd.ask(transform::RefusalText(*outcome.refused, m_ws.FileFormat), port::Buttons::Ok,
            port::Icon::Critical);
        return;
    }
    workspace::Reread(m_ws); // every box shows what the converted rows hold
    recordChange(before, modifiedBefore, QStringLiteral("Change format"));
    refreshFromState();
    highlightSelectedRow();
}

void MainForm::IO_PIN_Click(int index)
{
    const int pinBefore = m_ws.IoPin;
    const workspace::ImageSnapshot before = workspace::TakeSnapshot(m_ws);
    const bool modifiedBefore = m_ws.Modified;
    transform::ChoosePin(m_ws, m_frontEnd, index);
    if (m_ws.IoPin != pinBefore) {
        workspace::Reread(m_ws); // every box shows what the moved rows hold
        recordChange(before, modifiedBefore, QStringLiteral("Change I/O pin"));
    }
    refreshFromState();
    if (m_ws.IoPin != pinBefore)
        highlightSelectedRow();
}

void MainForm::showPinSelectorState()
{
    m_ioPin->setEnabled(m_ws.Commands.pinSelector);
}

} // namespace tarnwick::ui
