// Splitting an image file into the rows' lines, and the file's bytes from the rows.
#include "core/workspace/image_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/io/file_reader.h"
#include "core/records/row.h"
#include "core/workspace/workspace.h"

namespace tarnwick::workspace {

namespace {

bool IsBlank(std::string_view line)
{
    return line.find_first_not_of(' ') == std::string::npos;
}

// Where the first CR or LF at or after from lies in text, or text's size when none does. Every
// byte of an image passes here, so with SSE2 sixteen are compared with both at once.
std::size_t LineEndFrom(std::string_view text, std::size_t from)
{
    const char *bytes = text.data();
    const std::size_t size = text.size();
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    const auto endsIn = [&](std::size_t at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf))));
    };
    // Sixty-four bytes a step through long lines, then sixteen.
    for (; from + 64 <= size; from += 64) {
        const std::uint64_t ends = endsIn(from) | std::uint64_t{endsIn(from + 16)} << 16
            | std::uint64_t{endsIn(from + 32)} << 32 | std::uint64_t{endsIn(from + 48)} << 48;
        if (ends != 0)
            return from + static_cast<std::size_t>(std::countr_zero(ends));
    }
    for (; from + 16 <= size; from += 16) {
        if (const unsigned ends = endsIn(from))
            return from + static_cast<std::size_t>(std::countr_zero(ends));
    }
#endif
    for (; from < size; ++from) {
        if (bytes[from] == '\r' || bytes[from] == '\n')
            return from;
    }
    return size;
}

// Splits bytes handed over in pieces into lines: CR and LF each end a line, and a line of
// blanks only is skipped. Each non-blank line goes to onLine with its 1-based line number in
// the file, where CR LF, CR and LF each count as one line end.
template <typename OnLine> class LineSplitter
{
public:
    explicit LineSplitter(OnLine onLine) : m_onLine(std::move(onLine)) { }

    void add(std::string_view piece)
    {
        const std::size_t size = piece.size();
        std::size_t start = 0;
        while (start < size) {
            const std::size_t end = LineEndFrom(piece, start);
            if (end == size) {
                m_unfinished.append(piece.substr(start)); // the line goes on in the next piece
                return;
            }
            if (m_unfinished.empty()) {
                ended(piece.substr(start, end - start), piece[end]);
            } else {
                m_unfinished.append(piece.substr(start, end - start));
                ended(m_unfinished, piece[end]);
                m_unfinished.clear();
            }
            start = end + 1;
            // The LF of a CR LF in the same piece ends only the empty line between them.
            if (piece[end] == '\r' && start < size && piece[start] == '\n') {
                m_afterCr = false;
                ++start;
            }
        }
    }

    // The last line, which no line end follows.
    void finish()
    {
        if (!IsBlank(m_unfinished))
            m_onLine(std::string_view(m_unfinished), m_lineNumber);
        m_unfinished.clear();
    }

private:
    void ended(std::string_view line, char lineEnd)
    {
        if (!IsBlank(line))
            m_onLine(line, m_lineNumber);
        // The LF of a CR LF ends no further line.
        if (!(lineEnd == '\n' && line.empty() && m_afterCr))
            ++m_lineNumber;
        m_afterCr = lineEnd == '\r';
    }

    OnLine m_onLine;
    std::string m_unfinished; // a line whose end has not come yet
    std::int64_t m_lineNumber = 1;
    bool m_afterCr = false; // the last line end was a CR
};

// The label of row numbers up to kMaxRows, written without making a string.
struct RowLabelText
{
    char text[records::kRowLabelWidth] = {'0', '0', '0', '0', ' ', ' '};

    void set(std::size_t rowNumber)
    {
        for (int digit = 3; digit >= 0; --digit, rowNumber /= 10)
            text[digit] = static_cast<char>('0' + rowNumber % 10);
    }
    std::string_view view() const { return {text, records::kRowLabelWidth}; }
};

// The rows opening lists, made as the pieces of a file come.
class RowMaker
{
public:
    explicit RowMaker(bool withLineNumbers) : m_withLineNumbers(withLineNumbers) { }

    // Room for a list of records, each at least 11 characters and a line end, so that each
    // row is copied once.
    void expect(std::uintmax_t bytes)
    {
        const std::size_t rows = std::min<std::uintmax_t>(bytes / 12 + 1, kMaxRows);
        m_image.rows.reserve(
            rows, static_cast<std::size_t>(bytes) + rows * records::kRowLabelWidth);
        if (m_withLineNumbers)
            m_image.lineNumbers.reserve(rows);
    }

    void add(std::string_view piece) { m_splitter.add(piece); }

    // The rows, or the refusal of a file of more lines than the list holds.
    ImageLines finish(const std::string &path)
    {
        m_splitter.finish();
        if (m_tooMany) {
            ImageLines refused;
            refused.failure = io::IoFailure{
                path, "the file has more than 9999 non-blank lines", io::IoAction::Open};
            return refused;
        }
        return std::move(m_image);
    }

private:
    struct AddRow
    {
        RowMaker *maker;
        void operator()(std::string_view line, std::int64_t lineNumber) const
        {
            maker->addRow(line, lineNumber);
        }
    };

    void addRow(std::string_view line, std::int64_t lineNumber)
    {
        const std::size_t rowNumber = m_image.rows.size() + 1;
        if (rowNumber > static_cast<std::size_t>(kMaxRows)) {
            m_tooMany = true; // the file is refused; its other lines are not kept
            return;
        }
        m_label.set(rowNumber);
        m_image.rows.push_back(m_label.view(), line);
        if (m_withLineNumbers)
            m_image.lineNumbers.push_back(lineNumber);
    }

    bool m_withLineNumbers;
    ImageLines m_image;
    RowLabelText m_label;
    bool m_tooMany = false;
    LineSplitter<AddRow> m_splitter{AddRow{this}};
};

} // namespace

std::vector<std::string> SplitNonBlankLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    LineSplitter splitter(
        [&lines](std::string_view line, std::int64_t) { lines.emplace_back(line); });
    splitter.add(bytes);
    splitter.finish();
    return lines;
}

ImageLines ReadImageLines(const std::string &path, const PieceReader &read, bool withLineNumbers)
{
    RowMaker maker(withLineNumbers);
    io::FileRead file = read([&maker](std::uintmax_t size) { maker.expect(size); },
        [&maker](std::string_view piece) { maker.add(piece); });
    if (file.failure) {
        ImageLines result;
        result.failure = std::move(file.failure);
        return result;
    }
    ImageLines image = maker.finish(path);
    if (!image.failure)
        image.stamp = file.stamp;
    return image;
}

ImageLines ReadImageFile(const std::string &path)
{
    return ReadImageLines(
        path,
        [&path](const io::SizeHint &sizeKnown, const io::ByteSink &sink) {
            return io::ReadFilePieces(path, kMaxImageBytes, sizeKnown, sink);
        },
        false);
}

ImageLines ImageLinesFromBytes(const std::string &path, const std::string &bytes)
{
    if (bytes.size() > kMaxImageBytes) {
        ImageLines result;
        result.failure =
            io::IoFailure{path, io::TooLargeReason(kMaxImageBytes), io::IoAction::Open};
        return result;
    }
    return ReadImageLines(
        path,
        [&bytes](const io::SizeHint &sizeKnown, const io::ByteSink &sink) {
            sizeKnown(bytes.size());
            sink(bytes);
            return io::FileRead{};
        },
        false);
}

void ForEachImagePiece(const records::RowList &rows, const io::ByteSink &sink)
{
    io::PieceWriter writer(sink);
    for (const std::string_view row : rows) {
        writer.write(records::RecordText(row));
        writer.write("\r\n");
    }
}

std::optional<io::IoFailure> ReopenRefusal(const std::string &path, const records::RowList &rows)
{
    // Counted as reading would count them, from the very bytes a save writes.
    std::uintmax_t bytes = 0;
    std::size_t lines = 0;
    LineSplitter splitter([&lines](std::string_view, std::int64_t) { ++lines; });
    ForEachImagePiece(rows, [&](std::string_view piece) {
        bytes += piece.size();
        splitter.add(piece);
    });
    splitter.finish();
    std::string reason;
    if (bytes > kMaxImageBytes)
        reason = "the file would be larger than " + std::to_string(kMaxImageBytes / (1024 * 1024))
            + " MiB";
    else if (lines > static_cast<std::size_t>(kMaxRows))
        reason = "the file would have more than " + std::to_string(kMaxRows) + " non-blank lines";
    if (reason.empty())
        return std::nullopt;
    return io::IoFailure{path, reason + ", more than can be opened again", io::IoAction::Save};
}

std::string ImageBytes(const records::RowList &rows)
{
    return io::GatherBytes([&rows](const io::ByteSink &sink) { ForEachImagePiece(rows, sink); });
}

} // namespace tarnwick::workspace
