// Moving the firmware from one port B pin to another, and the IO_PIN selector's click.
#pragma once

#include "core/transform/window_steps.h"
#include "core/workspace/prompter.h"
#include "core/workspace/workspace.h"

namespace tarnwick::transform {

// Rewrites the program rows for the pin in IoPin; returns the rows whose text changed.
RowRange RemapIoPin(workspace::Workspace &ws, const WindowHooks &hooks = {});

// The user picked item selectedIndex of the IO_PIN selector (item k reads pin k). Asks before
// moving; returns the rows that were rewritten.
RowRange IO_PIN_Click(workspace::Workspace &ws, workspace::Prompter &prompter, int selectedIndex,
    bool selectorEnabled, const WindowHooks &hooks = {});

} // namespace tarnwick::transform
