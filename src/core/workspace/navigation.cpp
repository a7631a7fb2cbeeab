// Going to a row or an address, and finding text in the rows.
#include "core/workspace/navigation.h"

#include <algorithm>
#include <cctype>

#include "core/records/hex_text.h"
#include "core/records/layout.h"
#include "core/records/row.h"

namespace tarnwick::workspace {

namespace {

std::string_view Trimmed(std::string_view text)
{
    // The cast to unsigned char keeps bytes above 0x7F from reaching isspace as negative values,
    // which is undefined.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Digits in base 10 or 16, at most 8 of them so the value stays far from overflow.
std::optional<std::int64_t> Number(std::string_view digits, int base)
{
    // Eight digits reach at most 0xFFFFFFFF or 99999999, far below the int64 limit.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : digits) {
        const auto u = static_cast<unsigned char>(c);
        int digit = 0;
        // Letters are accepted only in base 16, so "1f" in base 10 yields nullopt.
        if (std::isdigit(u))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(u))
            digit = std::tolower(u) - 'a' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
    }
    return value;
}

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool Holds(std::string_view text, std::string_view needle)
{
    // The search compares each pair of characters in lower case.
    return std::search(text.begin(), text.end(), needle.begin(), needle.end(), [](char a, char b) {
        return Lower(a) == Lower(b);
    }) != text.end();
}

} // namespace

std::optional<GoToTarget> ParseGoTo(std::string_view text)
{
    text = Trimmed(text);
    std::optional<std::int64_t> value;
    GoToTarget::Kind kind = GoToTarget::Kind::WordAddress;
    // "0x" needs at least one digit after it. A bare "0x" or "h" falls through to the decimal
    // branch and fails there.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        value = Number(text.substr(2), 16);
    else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H'))
        value = Number(text.substr(0, text.size() - 1), 16);
    else {
        // Any text without a hex marker must be a decimal row number.
        kind = GoToTarget::Kind::RowNumber;
        value = Number(text, 10);
    }
    if (!value)
        return std::nullopt;
    return GoToTarget{kind, *value};
}

std::optional<int> RowOfAddress(const Workspace &ws, std::int64_t wordAddress)
{
    const records::LayoutRules &rules = records::RulesOf(ws.FileFormat);
    for (int rowIndex = 0; rowIndex < ws.RowCount(); ++rowIndex) {
        const std::string_view record =
            records::RecordText(ws.Rows[static_cast<std::size_t>(rowIndex)]);
        // Only type 00 data records are tried. The type is compared as text, not as a number.
        if (record.size() < 11 || record.front() != ':' || records::Positions(record, 8, 9) != "00")
            continue;
        const auto count =
            static_cast<std::int64_t>(records::ReadHex(records::Positions(record, 2, 3)));
        const auto address =
            static_cast<std::int64_t>(records::ReadHex(records::Positions(record, 4, 7)));
        // A count unit is one byte in INHX8M and one word in INHX16.
        const std::int64_t words = count * rules.charsPerCountUnit / 4;
        const std::int64_t first = address / rules.addressDivisor;
        // The first record in row order that covers the address wins, even when a later record
        // fills the same word again.
        if (wordAddress >= first && wordAddress < first + words)
            return rowIndex;
    }
    return std::nullopt;
}

std::optional<int> RowOfTarget(const Workspace &ws, const GoToTarget &target)
{
    if (target.kind == GoToTarget::Kind::WordAddress)
        return RowOfAddress(ws, target.value);
    // Row numbers are 1-based, so "0" becomes -1 and finds no row.
    const std::int64_t rowIndex = target.value - 1;
    if (rowIndex < 0 || rowIndex >= ws.RowCount())
        return std::nullopt;
    return static_cast<int>(rowIndex);
}

std::optional<int> FindRow(const Workspace &ws, std::string_view needle, int fromIndex)
{
    const int rows = ws.RowCount();
    if (needle.empty() || rows == 0)
        return std::nullopt;
    // Clamping lets -1 start the search at row 0, and an index past the end wraps to row 0 as
    // well.
    const int start = std::clamp(fromIndex, -1, rows - 1);
    // With 5 rows and fromIndex 3, rows 4, 0, 1, 2 and 3 are tried in that order.
    for (int step = 1; step <= rows; ++step) {
        const int rowIndex = (start + step) % rows;
        if (Holds(ws.Rows[static_cast<std::size_t>(rowIndex)], needle))
            return rowIndex;
    }
    return std::nullopt;
}

} // namespace tarnwick::workspace
