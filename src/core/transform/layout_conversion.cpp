// Layout conversion: count and address rescaled as one number, data words byte-swapped.
#include "core/transform/layout_conversion.h"

#include <cstdint>

#include "core/records/hex_text.h"

namespace tarnwick::transform {

namespace {

namespace ws = tarnwick::workspace;
using records::Positions;

constexpr std::uint64_t kLargestCountAndAddress = 0xFFFFFF;

// Halves V with an exact half going to the even neighbour.
std::uint64_t HalfToEven(std::uint64_t value)
{
    const std::uint64_t half = value / 2;
    if (value % 2 == 0 || half % 2 == 0)
        return half;
    return half + 1;
}

std::string_view Body(std::string_view record)
{
    // The record without its ":" and its checksum.
    return Positions(record, 2, static_cast<std::int64_t>(record.size()) - 2);
}

bool IsEndOfFile(std::string_view body)
{
    return Positions(body, 7, 8) == "01";
}

std::string RefusalText(int rowIndex, const std::string &fileFormat)
{
    std::string label = records::RowLabel(rowIndex + 1);
    label.resize(label.size() - 2); // the two blanks after the number
    return "Row " + label + ": a count of 80 hex words or more cannot be converted to "
        + OtherLayout(fileFormat);
}

} // namespace

std::string OtherLayout(const std::string &fileFormat)
{
    return fileFormat == "INHX8M" ? "INHX16" : "INHX8M";
}

std::optional<std::string> ConvertRecord(std::string_view record, const std::string &fileFormat)
{
    const std::string_view body = Body(record);
    if (IsEndOfFile(body))
        return std::string(record);

    // Count and address scale as one number, so a carry or borrow crosses between them.
    const std::uint64_t value = records::ReadHex(Positions(body, 1, 6));
    const std::uint64_t scaled = fileFormat == "INHX8M" ? HalfToEven(value) : value * 2;
    if (scaled > kLargestCountAndAddress)
        return std::nullopt;

    std::string newBody = records::ToHex(scaled);
    newBody.insert(0, 6 - newBody.size(), '0');
    newBody += "00"; // every converted record becomes a data record
    newBody +=
        records::SwapWordBytes(Positions(body, 9, static_cast<std::int64_t>(body.size())), false);
    return ":" + newBody + records::RecordChecksum(newBody);
}

std::optional<int> FirstUnconvertibleRow(const ws::Workspace &ws)
{
    for (int rowIndex = 0; rowIndex < ws.RowCount(); ++rowIndex) {
        if (!ConvertRecord(
                ws::RecordText(ws.Rows[static_cast<std::size_t>(rowIndex)]), ws.FileFormat))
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
        if (IsEndOfFile(Body(ws::RecordText(row))))
            continue;
        row = records::RowLabel(rowIndex + 1) + *ConvertRecord(ws::RecordText(row), ws.FileFormat);
        rewritten.add(rowIndex);
    }
    ws.FileFormat = OtherLayout(ws.FileFormat);
    ws.View.Format = ws.FileFormat;
    ws.SelectedRow = 0;
    ws.Modified = true;
    ws::SetStatus(ws, frontEnd);
    frontEnd.rowsChanged(rewritten);
    return rewritten;
}

} // namespace tarnwick::transform
