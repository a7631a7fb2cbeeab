// The instruction decoder: one 14-bit program word, as hex text, to one line of assembler text.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick::disasm {

// Decodes a word given as hex digits, most significant first. Only upper-case digits match;
// a shorter text is decoded on the characters it has. Gives a mnemonic, a mnemonic, TAB and
// its operands, "None" or the empty text; never fails.
std::string GetOpcodeName(std::string_view opCode);

// Appends what GetOpcodeName gives for opCode to text. Program words (four upper-case hex
// digits up to 3FFF) are read from a table of them all, which the compiler decodes.
void AppendOpcodeName(std::string &text, std::string_view opCode);

// Register and destination of a byte-oriented instruction from the word's last two digits:
// "0x25,0" for 25, "0x25,1" for A5, "None" when the first digit is no upper-case hex digit.
std::string GetDF(std::string_view lastTwo);

} // namespace tarnwick::disasm
