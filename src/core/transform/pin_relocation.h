// Moving the firmware from one port B pin to another, and the IO_PIN selector's click.
#pragma once

#include "core/port/front_end.h"
#include "core/workspace/workspace.h"

namespace tarnwick::transform {

// Rewrites the program rows for a move from fromPin, the pin in force until now, to the pin in
// IoPin, telling frontEnd before and after; returns the rows whose text changed.
port::RowRange RemapIoPin(workspace::Workspace &ws, port::FrontEnd &frontEnd, int fromPin);

// The user picked item selectedIndex of the IO_PIN selector (item k reads pin k). Asks before
// moving, and only while View.IO_PINEnabled; returns the rows that were rewritten.
port::RowRange IO_PIN_Click(workspace::Workspace &ws, port::FrontEnd &frontEnd, int selectedIndex);

} // namespace tarnwick::transform
