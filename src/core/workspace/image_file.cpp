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

std::vector<std::string> SplitNonBlankLines(const std::string &bytes)
{
    const std::size_t size = bytes.size();
    // The next CR and the next LF, each found by memchr and kept until the scan passes it: two
    // fast searches instead of looking every byte up in the set of line ends.
    const auto next = [&bytes, size](char lineEnd, std::size_t from) {
        const void *found = std::memchr(bytes.data() + from, lineEnd, size - from);
        return found ? static_cast<std::size_t>(static_cast<const char *>(found) - bytes.data())
                     : size;
    };
    std::size_t nextCr = next('\r', 0), nextLf = next('\n', 0);

    std::vector<std::string> lines;
    // Room for a row list of records, each at least 11 characters and a line end, so the list
    // is not copied as it grows; a file of more rows is refused by its caller anyway.
    lines.reserve(std::min<std::size_t>(size / 12 + 1, kMaxRows + 1));
    std::size_t start = 0;
    while (start <= size) {
        if (nextCr < start)
            nextCr = next('\r', start);
        if (nextLf < start)
            nextLf = next('\n', start);
        const std::size_t end = std::min(nextCr, nextLf);
        const std::string_view line = std::string_view(bytes).substr(start, end - start);
        if (!IsBlank(line)) {
            // Room for the row label in front, so listing the line as a row copies nothing.
            std::string &kept = lines.emplace_back();
            kept.reserve(line.size() + records::kRowLabelWidth);
            kept.assign(line);
        }
        // Whatever CR and LF follow only end lines, and a blank line between them is skipped.
        start = end + 1;
    }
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
    result.lines = SplitNonBlankLines(bytes);
    if (result.lines.size() > static_cast<std::size_t>(kMaxRows)) {
        result.lines.clear();
        result.failure =
            io::IoFailure{path, "the file has more than 9999 non-blank lines", io::IoAction::Open};
    }
    return result;
}

void ForEachImagePiece(const std::vector<std::string> &rows, const io::ByteSink &sink)
{
    io::PieceWriter writer(sink);
    for (const std::string &row : rows) {
        writer.write(records::RecordText(row));
        writer.write("\r\n");
    }
}

std::string ImageBytes(const std::vector<std::string> &rows)
{
    return io::GatherBytes([&rows](const io::ByteSink &sink) { ForEachImagePiece(rows, sink); });
}

} // namespace tarnwick::workspace
