// Pin relocation over the program rows, confirmed through the pin selector.
#include "core/transform/pin_relocation.h"

#include <algorithm>
#include <cassert>
#include <span>
#include <string>

#include "core/records/port_b.h"
#include "core/records/row.h"

namespace tarnwick::transform {

port::RowRange MovePin(workspace::Workspace &ws, port::FrontEnd &frontEnd, int toPin)
{
    assert(toPin >= 0 && toPin < workspace::kNoPin);
    assert(ws.IoPin >= 0 && ws.IoPin < workspace::kNoPin);
    const int fromPin = ws.IoPin;
    ws.IoPin = toPin;
    ws.PinShown = toPin;
    workspace::SetStatus(ws, frontEnd, workspace::Activity::ChangingPin);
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
    workspace::SetStatus(ws, frontEnd);
    frontEnd.rowsChanged(changed);
    return changed;
}

port::RowRange ChoosePin(workspace::Workspace &ws, port::FrontEnd &frontEnd, int selectedIndex)
{
    if (selectedIndex < 0 || selectedIndex >= workspace::kNoPin)
        return {};
    ws.PinShown = selectedIndex; // what the selector now shows
    // Selections the program makes itself land here too and must start nothing.
    if (selectedIndex == ws.IoPin || !ws.Commands.pinSelector)
        return {};

    ws.Commands.pinSelector = false;
    frontEnd.pinSelectorChanged(); // stays disabled while the question is open
    const std::string question = "Change I/O pin from RB" + std::to_string(ws.IoPin) + " to RB"
        + std::to_string(selectedIndex);
    port::RowRange changed;
    if (frontEnd.ask(question, port::Buttons::YesNo, port::Icon::None) == port::Answer::Yes)
        changed = MovePin(ws, frontEnd, selectedIndex);
    else
        ws.PinShown = ws.IoPin; // show the pin in force again
    ws.Commands.pinSelector = true;
    return changed;
}

} // namespace tarnwick::transform
