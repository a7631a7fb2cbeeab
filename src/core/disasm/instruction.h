// Program words as gpasm reads them, one line each, and that line read back: the renderer and
// its exact inverse, the one-line assembler.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/records/chip.h"

namespace tarnwick::disasm {

// The register bank in force (STATUS bits RP1 and RP0 as 0 to 3); nullopt where it is unknown.
using Bank = std::optional<int>;

// One word as gpasm reads it: "movlw 0x40", "bsf PORTB,5", "goto L0012", "addwf 0x0C,f".
// Registers and bits by the chip's names where the bank in force names them (a register both
// banks share is named whatever the bank), the number otherwise; the pins of a port and of its
// direction register by number. A word gpasm would write otherwise (a bit no field uses set,
// such as 3107 for gpasm's 3007), one no instruction has, and a word of 4000 hex or more are
// "dw 0x3107".
std::string RenderWord(std::uint16_t word, const records::ChipRules &chip, Bank bank);

// Why a line does not assemble.
enum class AssemblyFault {
    Empty,           // nothing but blanks
    UnknownMnemonic, // no instruction or directive of that name
    MissingOperand,  // fewer operands than the instruction takes
    ExtraOperand,    // more operands than it takes, or text after them
    BadNumber,       // an operand that is no number, name or label in any form gpasm reads
    UnknownName,     // a name the chip does not define, and no label
    OutOfRange,      // a number too large (or small) for its field
};

struct AssemblyError
{
    AssemblyFault fault;
    std::string operand; // the text that is at fault, where one is
};

// Assembles one line as gpasm would: the 35 instructions and OPTION and TRIS, "dw" with a
// 16-bit value, register and bit names of the chip, labels written "L" and four hex digits, and
// the literal forms 0x40, H'40', b'0100', d'64', .64, 'A' and plain hex digits (gpasm's radix).
// Mnemonics in any case; names as the include file spells them.
std::variant<std::uint16_t, AssemblyError> AssembleLine(
    std::string_view line, const records::ChipRules &chip);

} // namespace tarnwick::disasm
