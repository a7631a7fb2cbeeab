// Pin relocation over the program rows, confirmed through the IO_PIN selector.
#include "core/transform/pin_relocation.h"

#include <algorithm>
#include <cassert>
#include <span>
#include <string>

#include "core/records/port_b.h"
#include "core/records/row.h"

namespace tarnwick::transform {

namespace ws = tarnwick::workspace;

port::RowRange RemapIoPin(ws::Workspace &ws, port::FrontEnd &frontEnd, int fromPin)
{
    assert(ws.IoPin >= 0 && ws.IoPin < ws::kNoPin);
    assert(fromPin >= 0 && fromPin < ws::kNoPin);
    ws::SetStatus(ws, frontEnd, "Changing I/O pin", ws::StatusColour::Blue);
    ws.Modified = true; // even when no row holds anything to move
    frontEnd.rowsAboutToChange();

    port::RowRange changed;
    const int programRows = std::min(ws.LastProgramRow, ws.RowCount());
    for (int rowIndex = 0; rowIndex < programRows; ++rowIndex) {
        const std::span<char> row = ws.Rows.characters(static_cast<std::size_t>(rowIndex));
        if (row.size() <= records::kRowLabelWidth)
            continue; // no record text
        // The record keeps its length, so it is rewritten inside the row.
        const std::span<char> record = row.subspan(records::kRowLabelWidth);
        if (records::MoveIoPin(record, ws.FileFormat, fromPin, ws.IoPin))
            changed.add(rowIndex);
    }
    ws.SelectedRow = 0;
    ws::SetStatus(ws, frontEnd);
    frontEnd.rowsChanged(changed);
    return changed;
}

port::RowRange IO_PIN_Click(ws::Workspace &ws, port::FrontEnd &frontEnd, int selectedIndex)
{
    if (selectedIndex < 0 || selectedIndex >= ws::kNoPin)
        return {};
    ws.View.IO_PIN = selectedIndex; // what the selector now shows
    // Selections the program makes itself land here too and must start nothing.
    if (selectedIndex == ws.IoPin || !ws.View.IO_PINEnabled)
        return {};

    ws.View.IO_PINEnabled = false;
    frontEnd.pinSelectorChanged(); // stays disabled while the question is open
    const std::string question = "Change I/O pin from RB" + std::to_string(ws.IoPin) + " to RB"
        + std::to_string(selectedIndex);
    port::RowRange changed;
    if (frontEnd.ask(question, port::Buttons::YesNo, port::Icon::None) == port::Answer::Yes) {
        const int fromPin = ws.IoPin;
        ws.IoPin = selectedIndex;
        changed = RemapIoPin(ws, frontEnd, fromPin);
    } else {
        ws.View.IO_PIN = ws.IoPin; // show the pin in force again
    }
    ws.View.IO_PINEnabled = true;
    return changed;
}

} // namespace tarnwick::transform
