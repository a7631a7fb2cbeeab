// The "Change format" command: every record rewritten between the INHX8M and INHX16 layouts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/port/front_end.h"
#include "core/records/layout.h"
#include "core/workspace/workspace.h"

namespace tarnwick::transform {

// One record text converted from layout to the one "Change format" produces. An end-of-file record
// (type "01") comes back as it is; nullopt when the new count and address need more than six
// digits.
std::optional<std::string> ConvertRecord(std::string_view record, records::Layout layout);

// List index of the first row the conversion cannot write, nullopt when every row can be.
std::optional<int> FirstUnconvertibleRow(const workspace::Workspace &ws);

// The whole command. When a row cannot be converted it says so and changes nothing (nullopt);
// otherwise it returns the rows it rewrote, telling frontEnd before and after the rewrite.
std::optional<port::RowRange> ConvertLayout(workspace::Workspace &ws, port::FrontEnd &frontEnd);

} // namespace tarnwick::transform
