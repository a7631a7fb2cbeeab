// Pure helpers on hex record text.
#include "core/records/hex_text.h"

#include <algorithm>

namespace tarnwick::records {

namespace {

// Indexed by a digit value from 0 to 15, so every digit written is upper case.
constexpr char kHexDigits[] = "0123456789ABCDEF";

} // namespace

bool IsHexDigit(char c)
{
    // The cast to unsigned char keeps characters from 80 hex up inside the 256-entry table.
    return kHexDigitValues[static_cast<unsigned char>(c)] != kNotHexDigit;
}

int HexDigitValue(char c)
{
    const unsigned char value = kHexDigitValues[static_cast<unsigned char>(c)];
    // A non-digit reads as 0, the same as '0', so a caller that must tell them apart checks
    // IsHexDigit first.
    return value == kNotHexDigit ? 0 : value;
}

bool IsHexNumber(std::string_view text)
{
    // The empty check is needed because all_of is true for an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), IsHexDigit);
}

namespace {

constexpr int kMostDigits = 16; // of a 64-bit value

// Writes value's digits, at least minDigits up to kMostDigits, so that they end at end; returns
// where they start.
char *WriteHex(char *end, std::uint64_t value, int minDigits)
{
    char *first = end;
    // Do-while, so a value of 0 still writes one digit "0".
    do {
        *--first = kHexDigits[value % 16];
        value /= 16;
    } while (value != 0);
    // Pads with zeros up to minDigits, capped at 16 because the buffer holds only 16. For example,
    // 1F hex with minDigits 4 gives "001F".
    for (char *least = end - std::min(minDigits, kMostDigits); first > least;)
        *--first = '0';
    return first;
}

} // namespace

void AppendHex(std::string &text, std::uint64_t value, int minDigits)
{
    char buffer[kMostDigits];
    char *end = buffer + kMostDigits;
    char *first = WriteHex(end, value, minDigits);
    // Zeros beyond the buffer go in first: minDigits 20 gives four zeros and then the sixteen
    // buffered digits.
    if (minDigits > kMostDigits)
        text.append(static_cast<std::size_t>(minDigits - kMostDigits), '0');
    text.append(first, end);
}

std::string ToHex(std::uint64_t value, int minDigits)
{
    char buffer[kMostDigits];
    char *end = buffer + kMostDigits;
    char *first = WriteHex(end, value, minDigits);
    if (minDigits > kMostDigits)
        return std::string(static_cast<std::size_t>(minDigits - kMostDigits), '0')
            .append(first, end);
    return std::string(first, end);
}

std::string RecordChecksum(std::string_view text)
{
    const unsigned checksum = RecordChecksumValue(text);
    // Two digits from the table at once: verification formats one checksum per record, and
    // this is measurably faster there than the general formatter.
    return {kHexDigits[checksum >> 4], kHexDigits[checksum & 0xF]};
}

std::string SwapWordBytes(std::string_view text, bool insertBlank)
{
    std::string result;
    result.reserve(text.size() + (insertBlank ? text.size() / 4 + 1 : 0));
    for (std::size_t p = 0; p < text.size(); p += 4) {
        // A short last word is swapped as far as it goes: "ABC" becomes "CAB", and one or two
        // digits stay as they are.
        const std::string_view word = text.substr(p, 4);
        if (word.size() > 2)
            result.append(word.substr(2));
        result.append(word.substr(0, 2));
        if (insertBlank)
            result.push_back(' ');
    }
    return result;
}

std::string ToBinaryString(std::int64_t value, int width)
{
    width = std::clamp(width, 0, 64);
    std::string digits(static_cast<std::size_t>(width), '0');
    auto bits = static_cast<std::uint64_t>(value);
    // The loop stops once no set bits remain; the places above are already '0'. For example, 5 at
    // width 4 gives "0101".
    for (int i = width - 1; i >= 0 && bits != 0; --i, bits >>= 1)
        digits[static_cast<std::size_t>(i)] = (bits & 1) ? '1' : '0';
    return digits;
}

std::int64_t FromBinaryString(std::string_view text)
{
    // Weights wrap like unsigned arithmetic, so an over-long text still gives a defined result.
    std::uint64_t total = 0;
    std::uint64_t weight = 1;
    // Each character takes the next power of two from the right, even a non-digit, which adds
    // nothing. For example, "102" gives 4 + 0 + 2 = 6.
    for (auto it = text.rbegin(); it != text.rend(); ++it, weight <<= 1) {
        if (*it >= '0' && *it <= '9')
            total += static_cast<std::uint64_t>(*it - '0') * weight;
    }
    return static_cast<std::int64_t>(total);
}

void RenewChecksum(std::string &record)
{
    const auto length = static_cast<std::int64_t>(record.size());
    if (length < 2)
        return;
    // Sums from position 2 to n-2, leaving out the first character and the two old checksum
    // digits.
    record.replace(record.size() - 2, 2, RecordChecksum(Positions(record, 2, length - 2)));
}

std::string IdWordsText(std::string_view stored, Layout layout)
{
    if (RulesOf(layout).idWords == ByteOrder::LowFirst)
        return SwapWordBytes(stored, true);
    std::string text(stored.substr(0, 4));
    // Words two to four each get a leading blank even when stored runs short: "12345678" gives
    // "1234 5678  ".
    for (std::size_t first = 4; first < 16; first += 4)
        text.append(" ").append(first < stored.size() ? stored.substr(first, 4) : "");
    return text;
}

} // namespace tarnwick::records
