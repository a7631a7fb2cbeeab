// Pin relocation over the program rows, confirmed through the IO_PIN selector.
#include "core/transform/pin_relocation.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "core/records/port_b.h"

namespace tarnwick::transform {

namespace ws = tarnwick::workspace;

RowRange RemapIoPin(ws::Workspace &ws, const WindowHooks &hooks)
{
    assert(ws.IoPin >= 0 && ws.IoPin < ws::kNoPin);
    ws::SetStatus(ws, "Changing I/O pin", ws::StatusColour::Blue);
    ws.Modified = true; // even when no row holds anything to move
    if (hooks.clearHighlight)
        hooks.clearHighlight();

    RowRange changed;
    const int programRows = std::min(ws.LastProgramRow, ws.RowCount());
    for (int rowIndex = 0; rowIndex < programRows; ++rowIndex) {
        std::string &row = ws.Rows[static_cast<std::size_t>(rowIndex)];
        std::string record(ws::RecordText(row));
        if (records::RemapIoPinInRow(record, 1, ws.FileFormat, ws.IoPin)) {
            row = row.substr(0, 6) + record;
            changed.add(rowIndex);
        }
    }
    ws.SelectedRow = 0;
    ws::SetStatus(ws);
    return changed;
}

RowRange IO_PIN_Click(ws::Workspace &ws, ws::Prompter &prompter, int selectedIndex,
    bool selectorEnabled, const WindowHooks &hooks)
{
    if (selectedIndex < 0 || selectedIndex >= ws::kNoPin)
        return {};
    ws.View.IO_PIN = selectedIndex; // what the selector now shows
    // Selections the program makes itself land here too and must start nothing.
    if (selectedIndex == ws.IoPin || !selectorEnabled)
        return {};

    ws.View.IO_PINEnabled = false;
    if (hooks.showSelectorState)
        hooks.showSelectorState();
    const std::string question = "Change I/O pin from RB" + std::to_string(ws.IoPin) + " to RB"
        + std::to_string(selectedIndex);
    RowRange changed;
    if (prompter.ask(question, ws::Buttons::YesNo, ws::Icon::None) == ws::Answer::Yes) {
        ws.IoPin = selectedIndex;
        changed = RemapIoPin(ws, hooks);
    } else {
        ws.View.IO_PIN = ws.IoPin; // show the pin in force again
    }
    ws.View.IO_PINEnabled = true;
    return changed;
}

} // namespace tarnwick::transform
