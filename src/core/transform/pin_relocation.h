// Moving the firmware from one port B pin to another, and the pin selector's choice.
#pragma once

#include "core/port/front_end.h"
#include "core/workspace/workspace.h"

namespace tarnwick::transform {

// Rewrites the program rows for a move from the pin in force (IoPin) to toPin, which becomes
// the pin in force, telling frontEnd before and after; returns the rows whose text changed. The
// facts are not read again: a front end that shows them calls workspace::Reread.
port::RowRange MovePin(workspace::Workspace &ws, port::FrontEnd &frontEnd, int toPin);

// The user picked item selectedIndex of the pin selector (item k reads pin k). Asks before
// moving, and only while the selector is offered; returns the rows that were rewritten.
port::RowRange ChoosePin(workspace::Workspace &ws, port::FrontEnd &frontEnd, int selectedIndex);

} // namespace tarnwick::transform
