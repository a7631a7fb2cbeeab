// Moving the firmware from one port B pin to another, and the pin selector's choice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/port/front_end.h"
#include "core/workspace/workspace.h"

namespace tarnwick::transform {

// A move from pin N to pin M exchanges the two pins: in every bit instruction on
// file 6 (BCF, BSF, BTFSC, BTFSS) bit N becomes M and bit M becomes N, and so in every MOVLW
// literal that reaches file 6 through MOVWF 6, TRIS 6, IORWF 6,f, ANDWF 6,f or XORWF 6,f, directly
// or over bank selects (BSF/BCF STATUS,RP0/RP1), wherever in the rows the next word stands. Other
// bits stay. A program that drives one pin gets every one of its pin instructions and masks
// moved to the new pin.
//
// A write to file 6 that does not treat every pin alike and that no such literal feeds makes the
// move unproven: MOVWF 6, TRIS 6, IORWF/ANDWF/XORWF 6,f of a W no literal set just before (also
// when a jump lands between the literal and the write, or a skip may pass over the literal), and
// ADDWF, SUBWF, INCF, DECF, INCFSZ, DECFSZ, RLF, RRF and SWAPF of file 6 into itself. CLRF, COMF
// and MOVF treat every pin alike and are fine.

// The word addresses in program memory of the unproven writes to port B, ascending; empty when
// the move is proven. Read from the memory model of the rows as they stand.
std::vector<std::int64_t> ComputedPortBWrites(const workspace::Workspace &ws);

// What to do with an unproven move.
enum class Unproven { Refuse, Move };

struct PinMoveOutcome
{
    bool moved = false;                       // false: refused or not asked for; no row changed
    port::RowRange changed;                   // the rows whose text changed
    std::vector<std::int64_t> computedWrites; // as ComputedPortBWrites found them
};

// Rewrites the program rows for a move from the pin in force (IoPin) to toPin, which becomes the
// pin in force, telling frontEnd before and after. An unproven move is refused, nothing touched,
// unless unproven is Move. The facts are not read again: a front end that shows them calls
// workspace::Reread.
PinMoveOutcome MovePin(workspace::Workspace &ws, port::FrontEnd &frontEnd, int toPin,
    Unproven unproven = Unproven::Refuse);

// "Port B is also written from computed values at 0012, 0034: the pin may not move everywhere.
// Move anyway?"
std::string UnprovenMoveQuestion(const std::vector<std::int64_t> &computedWrites);

// The user picked item selectedIndex of the pin selector (item k reads pin k). Asks before
// moving, and asks again before an unproven move, only while the selector is offered.
PinMoveOutcome ChoosePin(workspace::Workspace &ws, port::FrontEnd &frontEnd, int selectedIndex);

} // namespace tarnwick::transform
