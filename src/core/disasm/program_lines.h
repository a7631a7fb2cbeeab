// The program memory as lines of gpasm source: one per word the image fills, in address order,
// labelled where a branch lands and at the vectors, with the register bank followed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/chip.h"
#include "core/workspace/memory_map.h"

namespace tarnwick::disasm {

struct ProgramLine
{
    std::int64_t address = 0;
    std::uint16_t word = 0;
    std::string text;      // as RenderWord writes it, in the bank followed to this word
    bool label = false;    // a GOTO or CALL lands here, or it is the reset or interrupt vector
    bool afterGap = false; // words before it are missing (not the first line)
    workspace::WordSource source;
};

// The words of program memory (000 to 3FF) the model holds. The bank is followed through
// BSF and BCF of STATUS,RP0 (these chips have two banks) from the start of a run of code or a
// label to the next GOTO, RETURN, RETLW, RETFIE or label, and is unknown elsewhere.
std::vector<ProgramLine> ProgramLines(
    const workspace::MemoryModel &memory, const records::ChipRules &chip);

// The include file's symbols that together write the configuration word, one per field in the
// chip's order; empty when they cannot (a field no setting matches, a bit no field uses at 0,
// or a word wider than 14 bits), so the word is then written as its number.
std::vector<std::string_view> ConfigSymbols(std::uint16_t word, const records::ChipRules &chip);

} // namespace tarnwick::disasm
