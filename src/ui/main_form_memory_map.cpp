// The main window's View > Memory map command and the map's link back to the row list.
#include "ui/main_form.h"
#include "ui/memory_map_form.h"
#include "ui/program_form.h"

namespace tarnwick::ui {

void MainForm::MemoryMap_Click()
{
    if (!m_memoryMap) {
        m_memoryMap = new MemoryMapForm(
            m_ws,
            [this](int rowNumber) {
                m_ws.SelectedRow = rowNumber - 1;
                highlightSelectedRow();
            },
            this);
        m_memoryMap->setAddressPicked([this](std::int64_t address) {
            if (m_program && m_program->isVisible())
                m_program->showAddress(address);
        });
    }
    m_memoryMap->refresh();
    m_memoryMap->show();
    m_memoryMap->raise();
}

void MainForm::refreshMemoryMap()
{
    if (m_memoryMap && m_memoryMap->isVisible())
        m_memoryMap->refresh();
}

} // namespace tarnwick::ui
