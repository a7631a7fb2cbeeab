// The "Change format" command: every record rewritten between the INHX8M and INHX16 layouts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/port/front_end.h"
#include "core/records/layout.h"
#include "core/workspace/workspace.h"

namespace tarnwick::transform {

// Why a record cannot be converted: its converted count and address would not describe it.
enum class Refusal {
    None,
    WideCount,   // 80 hex words or more: the byte count needs more than two digits
    HighAddress, // word address 8000 hex or more: the byte address needs more than four digits
    OddCount,    // an odd number of bytes ends in half a word
    OddAddress,  // an odd byte address starts in the middle of a word
};

// Whether a record in layout can be converted; an end-of-file record (type "01") always can.
Refusal CheckRecord(std::string_view record, records::Layout layout);

// One record text converted from layout to the one "Change format" produces: count and address
// rescaled, the type kept, data words byte-swapped, a fresh checksum. An end-of-file record comes
// back as it is; nullopt when CheckRecord refuses the record.
std::optional<std::string> ConvertRecord(std::string_view record, records::Layout layout);

struct UnconvertibleRow
{
    int rowIndex;
    Refusal why;
};

// The first row the conversion cannot write, nullopt when every row can be written.
std::optional<UnconvertibleRow> FirstUnconvertibleRow(const workspace::Workspace &ws);

// The sentence both front ends give for a refusal: "Row 0001: ... cannot be converted to INHX16".
std::string RefusalText(const UnconvertibleRow &unconvertible, records::Layout layout);

struct ConversionOutcome
{
    std::optional<UnconvertibleRow> refused; // set: nothing changed
    port::RowRange rewritten;
};

// The whole command. When a row cannot be converted it returns which and why and changes
// nothing; otherwise it rewrites the rows, telling frontEnd before and after. The facts are not
// read again: a front end that shows them calls workspace::Reread.
ConversionOutcome ConvertLayout(workspace::Workspace &ws, port::FrontEnd &frontEnd);

} // namespace tarnwick::transform
