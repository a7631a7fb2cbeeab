// Layout conversion: count and address rescaled as one number, data words byte-swapped.
#include "core/transform/layout_conversion.h"

#include <cstdint>

#include "core/records/hex_text.h"

namespace tarnwick::transform {

namespace {

namespace ws = tarnwick::workspace;
using records::Positions;

constexpr std::int64_t kLargestCountAndAddress = 0xFFFFFF;

std::string_view Body(std::string_view record)
{
    // The record without its ":" and its checksum.
    return Positions(record, 2, static_cast<std::int64_t>(record.size()) - 2);
}

bool IsEndOfFile(std::string_view body)
{
    return Positions(body, 7, 8) == "01";
}

std::string RefusalText(int rowIndex, records::Layout layout)
{
    std::string label = records::RowLabel(rowIndex + 1);
    label.resize(label.size() - 2); // the two blanks after the number
    return "Row " + label + ": a count of 80 hex words or more cannot be converted to "
        + std::string(records::LayoutName(records::RulesOf(layout).convertsTo));
}

} // namespace

std::optional<std::string> ConvertRecord(std::string_view record, records::Layout layout)
{
    const std::string_view body = Body(record);
    if (IsEndOfFile(body))
        return std::string(record);

    // Count and address scale as one number, so a carry or borrow crosses between them.
    const auto value = static_cast<std::int64_t>(records::ReadHex(Positions(body, 1, 6)));
    const std::int64_t scaled =
        records::RulesOf(layout).addressDivisor == 2 ? records::HalfToEven(value) : value * 2;
    if (scaled > kLargestCountAndAddress)
        return std::nullopt;

    std::string newBody = records::ToHex(static_cast<std::uint64_t>(scaled), 6);
    newBody += "00"; // every converted record becomes a data record
    newBody +=
        records::SwapWordBytes(Positions(body, 9, static_cast<std::int64_t>(body.size())), false);
    return ":" + newBody + records::RecordChecksum(newBody);
}

std::optional<int> FirstUnconvertibleRow(const ws::Workspace &ws)
{
    for (int rowIndex = 0; rowIndex < ws.RowCount(); ++rowIndex) {
        if (!ConvertRecord(
                records::RecordText(ws.Rows[static_cast<std::size_t>(rowIndex)]), ws.FileFormat))
            return rowIndex;
    }
    return std::nullopt;
}

std::optional<port::RowRange> ConvertLayout(ws::Workspace &ws, port::FrontEnd &frontEnd)
{
    // Checked before anything changes, so a refusal leaves the image exactly as it was.
    if (const auto rowIndex = FirstUnconvertibleRow(ws)) {
        frontEnd.ask(
            RefusalText(*rowIndex, ws.FileFormat), port::Buttons::Ok, port::Icon::Critical);
        return std::nullopt;
    }

    ws::SetStatus(ws, frontEnd, "Changing file format", ws::StatusColour::Blue);
    frontEnd.rowsAboutToChange();
    port::RowRange rewritten;
    for (int rowIndex = 0; rowIndex < ws.RowCount(); ++rowIndex) {
        std::string &row = ws.Rows[static_cast<std::size_t>(rowIndex)];
        if (IsEndOfFile(Body(records::RecordText(row))))
            continue;
        records::ReplaceRecord(row, *ConvertRecord(records::RecordText(row), ws.FileFormat));
        rewritten.add(rowIndex);
    }
    ws.FileFormat = records::RulesOf(ws.FileFormat).convertsTo;
    ws.View.Format = records::LayoutName(ws.FileFormat);
    ws.SelectedRow = 0;
    ws.Modified = true;
    ws::SetStatus(ws, frontEnd);
    frontEnd.rowsChanged(rewritten);
    return rewritten;
}

} // namespace tarnwick::transform
