// The converter's character filter, row checks and the conversion they guard.
#include "core/keycode/converter_checks.h"

#include <cassert>

#include "core/keycode/key_code.h"

namespace tarnwick::keycode {

using port::Icon;

namespace {

constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;

// Both cases are listed: the search is exact.
constexpr std::string_view kHexDigits = "0123456789AaBbCcDdEeFf";

// A key code's first three characters, checked in this order; the first failure wins.
struct DigitRule
{
    std::size_t index;
    char low, high;
    const char *message;
};

// The window shows text as Latin-1, where B0 hex is the degree sign.
constexpr DigitRule kKeyCodeDigits[] = {
    {0, '1', '8', "1\xB0 digit must be between 1 and 8"},
    {1, '1', '8', "2\xB0 digit must be between 1 and 8"},
    {2, '0', '3', "3\xB0 digit must be between 0 and 3"},
};

bool PassesFilter(char c)
{
    return kHexDigits.find(c) != std::string_view::npos;
}

Notice Refusal(char c)
{
    return {std::string("<") + c + "> is not a valid hex digit", Icon::Critical};
}

char RowDigit(int rowIndex)
{
    return static_cast<char>('0' + rowIndex);
}

int NextRowIndex(int rowIndex)
{
    return (rowIndex + 1) % kRowCount;
}

RowOutcome Refused(std::string_view text, int rowIndex, const char *message)
{
    return {Notice{message, Icon::Critical}, false, std::string(text), {}, rowIndex};
}

RowOutcome ConvertHexKey(std::string_view text, int rowIndex)
{
    if (text.size() != 2)
        return Refused(text, rowIndex, "Hex key must be of 2 digit");
    return {std::nullopt, true, std::string(text), ComputeVantrel(text, rowIndex),
        NextRowIndex(rowIndex)};
}

RowOutcome ConvertKeyCode(std::string_view text, int rowIndex)
{
    if (text.size() != 4)
        return Refused(text, rowIndex, "Vantrel key must be of 4 digit");
    for (const DigitRule &rule : kKeyCodeDigits) {
        const char c = text[rule.index];
        if (c < rule.low || c > rule.high)
            return Refused(text, rowIndex, rule.message);
    }
    RowOutcome outcome{std::nullopt, true, std::string(text), {}, NextRowIndex(rowIndex)};
    if (text[3] != RowDigit(rowIndex)) {
        outcome.notice =
            Notice{"4\xB0 digit must be the index : setted as request", Icon::Information};
        outcome.boxText[3] = RowDigit(rowIndex);
    }
    outcome.otherText = ComputeHex(outcome.boxText, rowIndex);
    return outcome;
}

} // namespace

KeyOutcome FilterKey(int keyAscii)
{
    if (keyAscii == kBackspace)
        return {KeyEffect::Pass, std::nullopt};
    if (keyAscii == kEnter || keyAscii == kTab)
        return {KeyEffect::ConvertRow, std::nullopt};
    // A code outside one byte is no character the window can show; it is refused as '?'.
    const char c = keyAscii >= 0 && keyAscii <= 255 ? static_cast<char>(keyAscii) : '?';
    if (keyAscii >= 0 && keyAscii <= 255 && PassesFilter(c))
        return {KeyEffect::Pass, std::nullopt};
    return {KeyEffect::Refuse, Refusal(c)};
}

PasteOutcome FilterPaste(std::string_view text)
{
    PasteOutcome outcome;
    for (const char c : text) {
        if (PassesFilter(c))
            outcome.kept += c;
        else if (!outcome.notice)
            outcome.notice = Refusal(c);
    }
    return outcome;
}

RowOutcome ConvertRow(Column column, std::string_view text, int rowIndex)
{
    assert(rowIndex >= 0 && rowIndex < kRowCount);
    return column == Column::Hex_b ? ConvertHexKey(text, rowIndex) : ConvertKeyCode(text, rowIndex);
}

} // namespace tarnwick::keycode
