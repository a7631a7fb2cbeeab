// Finding a place in the image: a row by number or by word address, and text in the rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/workspace/workspace.h"

namespace tarnwick::workspace {

struct GoToTarget
{
    enum class Kind { RowNumber, WordAddress };
    Kind kind = Kind::RowNumber;
    std::int64_t value = 0;
};

// "12" is row 12; "0x2007", "2007h" and "2007H" are word addresses. Blanks around are ignored;
// nullopt for anything else.
std::optional<GoToTarget> ParseGoTo(std::string_view text);

// List index of the first data record that holds the program or data word at wordAddress.
std::optional<int> RowOfAddress(const Workspace &ws, std::int64_t wordAddress);

// List index the target names, nullopt when no row matches.
std::optional<int> RowOfTarget(const Workspace &ws, const GoToTarget &target);

// List index of the next row after fromIndex whose text holds needle, ignoring case, going round
// to the top; fromIndex itself is tried last. nullopt for an empty needle or no match.
std::optional<int> FindRow(const Workspace &ws, std::string_view needle, int fromIndex);

} // namespace tarnwick::workspace
