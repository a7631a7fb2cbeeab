// Rows: labelled record texts.
#include "core/records/row.h"

namespace tarnwick::records {

std::string RowLabel(std::int64_t rowNumber)
{
    std::string digits = std::to_string(rowNumber);
    // Pads to four digits: row 42 becomes "0042  "; row 12345 stays "12345  ", seven characters,
    // wider than kRowLabelWidth.
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    return digits + "  ";
}

std::string MakeRow(std::int64_t rowNumber, std::string_view record)
{
    std::string row = RowLabel(rowNumber);
    row += record;
    return row;
}

void ReplaceRecord(std::string &row, std::string_view record)
{
    // Keeps only the label; a row no longer than the label keeps every character, and the record
    // follows whatever is there.
    if (row.size() > kRowLabelWidth)
        row.resize(kRowLabelWidth);
    row += record;
}

void ReplaceRecord(RowList &rows, std::size_t index, std::string_view record)
{
    // Copied out first, because rows[index] is a view into the buffer that replace rewrites.
    std::string row(rows[index]);
    ReplaceRecord(row, record);
    rows.replace(index, row);
}

} // namespace tarnwick::records
