// Pure helpers on hex record text: digits, checksum, byte swap, binary digits.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/records/layout.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarnwick::records {

inline constexpr unsigned char kNotHexDigit = 0xFF;

// The value of each character as a hex digit, kNotHexDigit for any other character.
inline constexpr std::array<unsigned char, 256> kHexDigitValues = [] {
    std::array<unsigned char, 256> values{};
    values.fill(kNotHexDigit);
    for (int c = '0'; c <= '9'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) {
        values[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'A' + 10);
        values[static_cast<std::size_t>(c - 'A' + 'a')] = static_cast<unsigned char>(c - 'A' + 10);
    }
    return values;
}();

inline unsigned HexDigitAt(const char *text, std::size_t index)
{
    return kHexDigitValues[static_cast<unsigned char>(text[index])];
}

// The byte a pair of digit values spells, as the checksum reads it: nothing when the first is
// no hex digit, the first alone when only the second is not.
inline unsigned PairValue(unsigned high, unsigned low)
{
    if (high >= 16)
        return 0;
    return low < 16 ? high * 16 + low : high;
}

#if defined(__SSE2__)
// The bytes sixteen characters spell, added to sum; false, adding nothing, unless all sixteen
// are hex digits.
inline bool AddSixteenDigits(const char *text, unsigned &sum)
{
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    // Signed compares: a character from 80 hex up is below '0' and below 'a'.
    const __m128i isDigit = _mm_and_si128(
        _mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(c, _mm_set1_epi8('9' + 1)));
    const __m128i lower = _mm_or_si128(c, _mm_set1_epi8(0x20));
    const __m128i isLetter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
        _mm_cmplt_epi8(lower, _mm_set1_epi8('f' + 1)));
    if (_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)) != 0xFFFF)
        return false;
    // A letter's low four bits are 1 to 6 for A to F.
    const __m128i values = _mm_add_epi8(
        _mm_and_si128(c, _mm_set1_epi8(0x0F)), _mm_and_si128(isLetter, _mm_set1_epi8(9)));
    // Each 16-bit lane holds a pair, its high digit in the low byte: the byte it spells.
    const __m128i bytes =
        _mm_add_epi16(_mm_slli_epi16(_mm_and_si128(values, _mm_set1_epi16(0x00FF)), 4),
            _mm_srli_epi16(values, 8));
    const __m128i halves = _mm_sad_epu8(bytes, _mm_setzero_si128());
    sum += static_cast<unsigned>(_mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4));
    return true;
}
#endif

// The sum of the bytes text spells two digits at a time, a last lone digit counting as itself:
// what RecordChecksum sums. Every record is summed by verification, so sixteen digits (with
// SSE2) or four go at once while all are hex digits.
inline unsigned ByteSum(std::string_view text)
{
    const char *digits = text.data();
    const std::size_t size = text.size();
    unsigned sum = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    while (i + 16 <= size && AddSixteenDigits(digits + i, sum))
        i += 16;
#endif
    for (; i + 4 <= size; i += 4) {
        const unsigned d0 = HexDigitAt(digits, i), d1 = HexDigitAt(digits, i + 1);
        const unsigned d2 = HexDigitAt(digits, i + 2), d3 = HexDigitAt(digits, i + 3);
        if ((d0 | d1 | d2 | d3) < 16)
            sum += (d0 + d2) * 16 + d1 + d3;
        else
            sum += PairValue(d0, d1) + PairValue(d2, d3);
    }
    for (; i + 1 < size; i += 2)
        sum += PairValue(HexDigitAt(digits, i), HexDigitAt(digits, i + 1));
    if (i < size)
        sum += PairValue(HexDigitAt(digits, i), kNotHexDigit);
    return sum;
}

// The characters at 1-based positions first..last that exist; an empty range gives "".
// Inline, as verification reads three fields of every record through it.
inline std::string_view Positions(std::string_view text, std::int64_t first, std::int64_t last)
{
    const auto size = static_cast<std::int64_t>(text.size());
    first = first < 1 ? 1 : first;
    last = last < size ? last : size;
    if (first > last)
        return {};
    return text.substr(
        static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

bool IsHexDigit(char c);
int HexDigitValue(char c); // 0 for a character that is no hex digit

// Reads the leading hex digits of text, any case; no leading digit reads as 0.
inline std::uint64_t ReadHex(std::string_view text)
{
    std::uint64_t value = 0;
    for (char c : text) {
        const unsigned char digit = kHexDigitValues[static_cast<unsigned char>(c)];
        if (digit == kNotHexDigit)
            break;
        value = value * 16 + digit;
    }
    return value;
}
// True when text is non-empty and every character is a hex digit.
bool IsHexNumber(std::string_view text);
// Upper-case hex digits, at least minDigits of them (padded with "0"), none wasted beyond that.
std::string ToHex(std::uint64_t value, int minDigits = 1);
// The same digits appended to text, so a caller that reuses a string allocates nothing.
void AppendHex(std::string &text, std::uint64_t value, int minDigits = 1);

// Intel HEX checksum of the bytes the text spells.
inline unsigned RecordChecksumValue(std::string_view text)
{
    return (256 - (ByteSum(text) & 0xFF)) & 0xFF;
}
// The same checksum as two upper-case hex digits.
std::string RecordChecksum(std::string_view text);
// Exchanges the two bytes of every four-digit word; insertBlank puts a blank after each word.
std::string SwapWordBytes(std::string_view text, bool insertBlank);

// Writes RecordChecksum of positions 2 to n-2 over the record's last two characters.
void RenewChecksum(std::string &record);

// The ID record's data characters (positions 10-25) as its words are shown: one blank between
// words where the layout stores them high byte first; swapped, with a blank after each word (the
// last one included), where it stores them low byte first.
std::string IdWordsText(std::string_view stored, Layout layout);
// The low width bits of value, most significant first.
std::string ToBinaryString(std::int64_t value, int width);
// The number a string of binary digits spells; other digits keep their face value.
std::int64_t FromBinaryString(std::string_view text);

} // namespace tarnwick::records
