// Patching program words in place: each word's own record gets the new word and a fresh checksum.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/disasm/instruction.h"
#include "core/workspace/workspace.h"

namespace tarnwick::editing {

struct Patch
{
    std::int64_t address = 0; // word address
    std::string text;         // one line of assembler: "movlw 0x40", "dw 0x1234"
};

enum class PatchRefusal {
    DoesNotAssemble, // see assembly
    WideWord,        // dw of 4000 hex or more: a program word has 14 bits
    NoRecord,        // no sound record holds a word at the address
    FilledTwice,     // two records fill the word; rows names both
    FaultyRecord,    // the record holding the address failed verification; rows names it
};

struct PatchRefused
{
    std::size_t patch = 0; // which of the patches, from 0
    PatchRefusal why = PatchRefusal::NoRecord;
    std::optional<disasm::AssemblyError> assembly;
    std::vector<int> rows; // row numbers concerned, in file order
};

struct PatchOutcome
{
    std::optional<PatchRefused> refused; // set: no row changed
    std::vector<int> changedRows;        // list indexes, in order
};

// Checks every patch first and changes nothing when one is refused; otherwise writes each word
// into the record that holds it (low byte first in INHX8M) with a new checksum, and sets
// Modified. Words are assembled by the chip chosen now. Verification is the caller's, as after
// any edit.
PatchOutcome PatchWords(workspace::Workspace &ws, const std::vector<Patch> &patches);

} // namespace tarnwick::editing
