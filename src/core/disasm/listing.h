// The disassembly list of the program rows, and whether the Disassembler command may show it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/port/front_end.h"
#include "core/workspace/workspace.h"

namespace tarnwick::disasm {

inline constexpr const char *kListingHeader = "Address\tOpCode\tValue";

// The header, an empty line, one line per word of the data records among rows 1 to
// LastProgramRow ("L", the word's address in hex, TAB, the decoded word), then the note lines for
// configuration, ID words and data.
std::vector<std::string> BuildDisassembly(const workspace::Workspace &ws);

// Hands each line of BuildDisassembly to line in order, without keeping them; a view lasts
// until the next call.
void ForEachListingLine(
    const workspace::Workspace &ws, const std::function<void(std::string_view)> &line);

// Asks what must be asked before the listing opens; true when it may open.
bool Disassembler_Click(const workspace::Workspace &ws, port::FrontEnd &frontEnd);

} // namespace tarnwick::disasm
