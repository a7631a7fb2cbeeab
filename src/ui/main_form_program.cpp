// The main window's View > Program command: the program window, its link to the row list and its
// patches as undo steps.
#include "ui/main_form.h"

#include "core/editing/patch.h"
#include "core/workspace/verify.h"
#include "ui/memory_map_form.h"
#include "ui/presenter.h"
#include "ui/program_form.h"

namespace tarnwick::ui {

// The program window is built on the first click and kept for later ones. Each click rereads the
// rows into it, brings it to the front and scrolls it to the selected row.
void MainForm::Program_Click()
{
    if (!m_program) {
        ProgramForm::Links links;
        // A row picked in the program window becomes the main window's selection, the same as a
        // click in the row list.
        links.rowPicked = [this](int rowIndex) {
            m_ws.SelectedRow = rowIndex;
            highlightSelectedRow();
        };
        // The address reaches the memory map only once that window has been opened; until then a
        // picked address is dropped.
        links.addressPicked = [this](std::int64_t address) {
            if (m_memoryMap)
                m_memoryMap->selectAddress(address);
        };
        links.patch = [this](std::int64_t address, const std::string &text) {
            patchProgramWord(address, text);
        };
        m_program = new ProgramForm(m_ws, std::move(links), this);
    }
    m_program->refresh();
    m_program->show();
    m_program->raise();
    m_program->showRow(m_ws.SelectedRow);
}

void MainForm::refreshProgram()
{
    if (m_program && m_program->isVisible())
        m_program->refresh();
}

void MainForm::patchProgramWord(std::int64_t address, const std::string &text)
{
    // The snapshot and the Modified flag are taken before PatchWords changes the rows, so
    // recordChange can store the state that undo returns to.
    const workspace::ImageSnapshot before = workspace::TakeSnapshot(m_ws);
    const bool modifiedBefore = m_ws.Modified;
    const editing::PatchOutcome outcome = editing::PatchWords(m_ws, {{address, text}});
    if (outcome.refused) {
        m_frontEnd.ask(PatchRefusalText(*outcome.refused, address).toLatin1().toStdString(),
            port::Buttons::Ok, port::Icon::Exclamation);
        refreshProgram(); // the line shows what the rows hold again
        return;
    }
    workspace::Verify(m_ws);
    // The undo step is named after the address in four upper-case hex digits, so address 6 gives
    // "Patch 0006".
    recordChange(before, modifiedBefore,
        QStringLiteral("Patch %1")
            .arg(QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper()));
    // Only the rows the patch rewrote are repainted; refreshFromState then brings the rest of the
    // window up to date.
    for (int rowIndex : outcome.changedRows)
        refreshRowRange(rowIndex, rowIndex);
    refreshFromState();
    highlightSelectedRow();
}

} // namespace tarnwick::ui
