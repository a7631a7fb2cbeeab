// The error report by row, and a line of it read back.
#include "core/workspace/error_report.h"

namespace tarnwick::workspace {

namespace {

constexpr std::string_view kRowWord = "Row ";

// The digits after "Row " end at the first blank; the message starts after the label's two
// blanks, or after one blank when a row number is wider than four digits.
struct ParsedLine
{
    int rowIndex;
    std::string_view message;
};

std::optional<ParsedLine> Parse(std::string_view line)
{
    if (line.substr(0, kRowWord.size()) != kRowWord)
        return std::nullopt;
    std::size_t position = kRowWord.size();
    std::int64_t rowNumber = 0;
    const std::size_t firstDigit = position;
    while (position < line.size() && line[position] >= '0' && line[position] <= '9'
        && position - firstDigit < 9) {
        rowNumber = rowNumber * 10 + (line[position] - '0');
        ++position;
    }
    if (position == firstDigit || rowNumber < 1)
        return std::nullopt;
    while (position < line.size() && line[position] == ' ')
        ++position;
    std::string_view message = line.substr(position);
    while (!message.empty() && (message.back() == ' ' || message.back() == '\r'))
        message.remove_suffix(1);
    return ParsedLine{static_cast<int>(rowNumber - 1), message};
}

} // namespace

std::optional<int> RowOfErrorLine(std::string_view line)
{
    if (const auto parsed = Parse(line))
        return parsed->rowIndex;
    return std::nullopt;
}

std::map<int, std::vector<std::string>> FaultsByRow(const std::vector<Fault> &faults)
{
    std::map<int, std::vector<std::string>> byRow;
    for (const Fault &fault : faults)
        byRow[static_cast<int>(fault.rowNumber - 1)].push_back(fault.message);
    return byRow;
}

} // namespace tarnwick::workspace
