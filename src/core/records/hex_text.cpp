// Pure helpers on hex record text.
#include "core/records/hex_text.h"

#include <algorithm>

namespace tarnwick::records {

std::string_view Positions(std::string_view text, std::int64_t first, std::int64_t last)
{
    const auto size = static_cast<std::int64_t>(text.size());
    first = std::max<std::int64_t>(first, 1);
    last = std::min(last, size);
    if (first > last)
        return {};
    return text.substr(
        static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

std::uint64_t ReadHex(std::string_view text)
{
    std::uint64_t value = 0;
    for (char c : text) {
        if (!IsHexDigit(c))
            break;
        value = value * 16 + static_cast<std::uint64_t>(HexDigitValue(c));
    }
    return value;
}

bool IsHexNumber(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), IsHexDigit);
}

std::string ToHex(std::uint64_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    do {
        digits.push_back(kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::string RecordChecksum(std::string_view text)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < text.size(); i += 2)
        sum += static_cast<unsigned>(ReadHex(text.substr(i, 2)));
    const unsigned checksum = (256 - (sum & 0xFF)) & 0xFF;
    std::string result = ToHex(checksum);
    return result.size() == 1 ? "0" + result : result;
}

std::string SwapWordBytes(std::string_view text, bool insertBlank)
{
    std::string result;
    result.reserve(text.size() + (insertBlank ? text.size() / 4 + 1 : 0));
    for (std::size_t p = 0; p < text.size(); p += 4) {
        const std::string_view word = text.substr(p, 4);
        if (word.size() > 2)
            result.append(word.substr(2));
        result.append(word.substr(0, 2));
        if (insertBlank)
            result.push_back(' ');
    }
    return result;
}

std::string RowLabel(std::int64_t rowNumber)
{
    std::string digits = std::to_string(rowNumber);
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    return digits + "  ";
}

std::string PadHex4(std::string_view text)
{
    std::string result(text);
    if (result.size() < 4)
        result.insert(0, 4 - result.size(), '0');
    return result;
}

std::string ToBinaryString(std::int64_t value, int width)
{
    width = std::clamp(width, 0, 64);
    std::string digits(static_cast<std::size_t>(width), '0');
    auto bits = static_cast<std::uint64_t>(value);
    for (int i = width - 1; i >= 0 && bits != 0; --i, bits >>= 1)
        digits[static_cast<std::size_t>(i)] = (bits & 1) ? '1' : '0';
    return digits;
}

std::int64_t FromBinaryString(std::string_view text)
{
    // Weights wrap like unsigned arithmetic, so an over-long text still gives a defined result.
    std::uint64_t total = 0;
    std::uint64_t weight = 1;
    for (auto it = text.rbegin(); it != text.rend(); ++it, weight <<= 1) {
        if (*it >= '0' && *it <= '9')
            total += static_cast<std::uint64_t>(*it - '0') * weight;
    }
    return static_cast<std::int64_t>(total);
}

} // namespace tarnwick::records
