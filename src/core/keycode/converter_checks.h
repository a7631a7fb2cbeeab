// What the converter window does with a typed or pasted character and with a row to convert.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/port/front_end.h"

namespace tarnwick::keycode {

inline constexpr int kRowCount = 7;

enum class Column { Hex_b, Vantrel };

// A message box with an OK button.
struct Notice
{
    std::string text;
    port::Icon icon = port::Icon::None;
};

enum class KeyEffect {
    Pass,       // the box handles the key as usual
    ConvertRow, // Enter or Tab: convert the row; the key itself is swallowed
    Refuse,     // show the notice; the character is not inserted
};

struct KeyOutcome
{
    KeyEffect effect = KeyEffect::Pass;
    std::optional<Notice> notice;
};

// The character filter of both columns, for the character code keyAscii.
KeyOutcome FilterKey(int keyAscii);

struct PasteOutcome
{
    std::string kept;             // the pasted characters the filter lets through, in order
    std::optional<Notice> notice; // the filter's refusal of the first character it turns down
};

// Pasted text passes the same filter as typing, so no box holds a refused character.
PasteOutcome FilterPaste(std::string_view text);

struct RowOutcome
{
    std::optional<Notice> notice; // shown first: a refusal, or the fourth-digit correction
    bool converted = false;
    std::string boxText;   // the converted box's text afterwards (the corrected key code)
    std::string otherText; // what the other box of the row receives when converted
    int focusRowIndex = 0; // the next row after a conversion, the same row after a refusal
};

// Checks the text of one box of row rowIndex (0 to 6) and converts it into the other box.
RowOutcome ConvertRow(Column column, std::string_view text, int rowIndex);

} // namespace tarnwick::keycode
