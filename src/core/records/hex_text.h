// Pure helpers on hex record text: checksum, byte swap, row label, padding, binary digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::records {

// The characters at 1-based positions first..last that exist; an empty range gives "".
std::string_view Positions(std::string_view text, std::int64_t first, std::int64_t last);

bool IsHexDigit(char c);
int HexDigitValue(char c); // 0 for a character that is no hex digit

// Reads the leading hex digits of text, any case; no leading digit reads as 0.
std::uint64_t ReadHex(std::string_view text);
// True when text is non-empty and every character is a hex digit.
bool IsHexNumber(std::string_view text);
// Upper-case hex digits without leading zeros ("0" for zero).
std::string ToHex(std::uint64_t value);

// Intel HEX checksum of the bytes the text spells, as two upper-case hex digits.
std::string RecordChecksum(std::string_view text);
// Exchanges the two bytes of every four-digit word; insertBlank puts a blank after each word.
std::string SwapWordBytes(std::string_view text, bool insertBlank);
// Row number in four digits padded with "0", then two blanks; wider numbers are written in full.
std::string RowLabel(std::int64_t rowNumber);
// Right-aligns up to four hex digits in "0000"; longer text is returned as it is.
std::string PadHex4(std::string_view text);
// The low width bits of value, most significant first.
std::string ToBinaryString(std::int64_t value, int width);
// The number a string of binary digits spells; other digits keep their face value.
std::int64_t FromBinaryString(std::string_view text);

} // namespace tarnwick::records
