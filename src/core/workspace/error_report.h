// Reading the error report back by row: which rows have faults, and the row a line names.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::workspace {

// List index of the row a report line names ("Row 0012  ..."), nullopt for any other line.
// The end-of-file fault names the row after the last one; the caller decides what that means.
std::optional<int> RowOfErrorLine(std::string_view line);

// Every row the report names, by list index, with its messages in report order and without the
// padding the report adds.
std::map<int, std::vector<std::string>> FaultsByRow(std::string_view errorLog);

} // namespace tarnwick::workspace
