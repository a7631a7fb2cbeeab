// A row of the list: a label with its row number, then the record text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/records/row_list.h"

namespace tarnwick::records {

// Four digits and two blanks; rows never number past 9999.
inline constexpr std::size_t kRowLabelWidth = 6;

// Row number in four digits padded with "0", then two blanks; wider numbers are written in full.
std::string RowLabel(std::int64_t rowNumber);

std::string MakeRow(std::int64_t rowNumber, std::string_view record);

// The record text of a row: everything after its label.
inline std::string_view RecordText(std::string_view row)
{
    return row.size() > kRowLabelWidth ? row.substr(kRowLabelWidth) : std::string_view();
}

// Keeps the row's label and puts record after it.
void ReplaceRecord(std::string &row, std::string_view record);
// The same for the row at index of a row list.
void ReplaceRecord(RowList &rows, std::size_t index, std::string_view record);

} // namespace tarnwick::records
