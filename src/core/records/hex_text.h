// Pure helpers on hex record text: digits, checksum, byte swap, binary digits.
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
// Upper-case hex digits, at least minDigits of them (padded with "0"), none wasted beyond that.
std::string ToHex(std::uint64_t value, int minDigits = 1);
// The same digits appended to text, so a caller that reuses a string allocates nothing.
void AppendHex(std::string &text, std::uint64_t value, int minDigits = 1);

// Intel HEX checksum of the bytes the text spells, as two upper-case hex digits.
std::string RecordChecksum(std::string_view text);
// Exchanges the two bytes of every four-digit word; insertBlank puts a blank after each word.
std::string SwapWordBytes(std::string_view text, bool insertBlank);
// The low width bits of value, most significant first.
std::string ToBinaryString(std::int64_t value, int width);
// The number a string of binary digits spells; other digits keep their face value.
std::int64_t FromBinaryString(std::string_view text);

} // namespace tarnwick::records
