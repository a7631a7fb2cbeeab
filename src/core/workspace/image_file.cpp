// Splitting an image file into the rows' lines, and the file's bytes from the rows.
#include "core/workspace/image_file.h"

#include <algorithm>
#include <cstring>

#include "core/io/file_reader.h"
#include "core/records/row.h"
#include "core/workspace/workspace.h"

namespace tarnwick::workspace {

namespace {

bool IsBlank(std::string_view line)
{
    return line.find_first_not_of(' ') == std::string::npos;
}

} // namespace

namespace {

// Calls onLine with each non-blank line of bytes, in order, until it returns false.
template <typename OnLine> void ForEachNonBlankLine(std::string_view bytes, OnLine onLine)
{
    const std::size_t size = bytes.size();
    // The next CR and the next LF, each found by memchr and kept until the scan passes it: two
    // fast searches instead of looking every byte up in the set of line ends.
    const auto next = [bytes, size](char lineEnd, std::size_t from) {
        const void *found = std::memchr(bytes.data() + from, lineEnd, size - from);
        return found ? static_cast<std::size_t>(static_cast<const char *>(found) - bytes.data())
                     : size;
    };
    std::size_t nextCr = next('\r', 0), nextLf = next('\n', 0);
    std::size_t start = 0;
    while (start <= size) {
        if (nextCr < start)
            nextCr = next('\r', start);
        if (nextLf < start)
            nextLf = next('\n', start);
        const std::size_t end = std::min(nextCr, nextLf);
        const std::string_view line = bytes.substr(start, end - start);
        if (!IsBlank(line) && !onLine(line))
            return;
        // Whatever CR and LF follow only end lines, and a blank line between them is skipped.
        start = end + 1;
    }
}

// The label of row numbers up to kMaxRows, written without making a string.
struct RowLabelText
{
    char text[records::kRowLabelWidth] = {'0', '0', '0', '0', ' ', ' '};

    void set(int rowNumber)
    {
        for (int digit = 3; digit >= 0; --digit, rowNumber /= 10)
            text[digit] = static_cast<char>('0' + rowNumber % 10);
    }
    std::string_view view() const { return {text, records::kRowLabelWidth}; }
};

} // namespace

std::vector<std::string> SplitNonBlankLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    ForEachNonBlankLine(bytes, [&lines](std::string_view line) {
        lines.emplace_back(line);
        return true;
    });
    return lines;
}

std::vector<std::int64_t> NonBlankLineNumbers(const std::string &bytes)
{
    std::vector<std::int64_t> numbers;
    std::int64_t lineNumber = 1;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = bytes.size();
        if (!IsBlank(std::string_view(bytes).substr(start, end - start)))
            numbers.push_back(lineNumber);
        if (end == bytes.size())
            return numbers;
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
            ++start;
        ++lineNumber;
    }
}

ImageLines ReadImageFile(const std::string &path)
{
    io::FileBytes file = io::ReadFileBytes(path, kMaxImageBytes);
    if (file.failure) {
        ImageLines result;
        result.failure = std::move(file.failure);
        return result;
    }
    ImageLines image = ImageLinesFromBytes(path, file.bytes);
    if (!image.failure)
        image.stamp = file.stamp;
    return image;
}

ImageLines ImageLinesFromBytes(const std::string &path, const std::string &bytes)
{
    ImageLines result;
    if (bytes.size() > kMaxImageBytes) {
        result.failure =
            io::IoFailure{path, io::TooLargeReason(kMaxImageBytes), io::IoAction::Open};
        return result;
    }
    // Room for a list of records, each at least 11 characters and a line end, so that the
    // rows are copied once; a file of more rows is refused.
    const std::size_t rows = std::min<std::size_t>(bytes.size() / 12 + 1, kMaxRows);
    result.rows.reserve(rows, bytes.size() + rows * records::kRowLabelWidth);
    RowLabelText label;
    bool tooMany = false;
    ForEachNonBlankLine(bytes, [&](std::string_view line) {
        const int rowNumber = static_cast<int>(result.rows.size()) + 1;
        tooMany = rowNumber > kMaxRows;
        if (tooMany)
            return false;
        label.set(rowNumber);
        result.rows.push_back(label.view(), line);
        return true;
    });
    if (tooMany) {
        result.rows.clear();
        result.failure =
            io::IoFailure{path, "the file has more than 9999 non-blank lines", io::IoAction::Open};
    }
    return result;
}

void ForEachImagePiece(const records::RowList &rows, const io::ByteSink &sink)
{
    io::PieceWriter writer(sink);
    for (const std::string_view row : rows) {
        writer.write(records::RecordText(row));
        writer.write("\r\n");
    }
}

std::string ImageBytes(const records::RowList &rows)
{
    return io::GatherBytes([&rows](const io::ByteSink &sink) { ForEachImagePiece(rows, sink); });
}

} // namespace tarnwick::workspace
