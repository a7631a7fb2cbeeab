// An image file's bytes: split into the rows' lines on reading, rebuilt from the rows on saving.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/io/byte_stream.h"
#include "core/io/file_reader.h"
#include "core/io/file_stamp.h"
#include "core/io/io_failure.h"
#include "core/records/row_list.h"

namespace tarnwick::workspace {

inline constexpr std::uintmax_t kMaxImageBytes = 16u * 1024u * 1024u;

struct ImageLines
{
    // The non-blank lines, exactly as read, each behind the label of its row number from 1.
    records::RowList rows;
    std::vector<std::int64_t> lineNumbers; // each row's line in the file, when asked for
    std::optional<io::IoFailure> failure;
    std::optional<io::FileStamp> stamp; // the file as it was read
};

// Reads a file's bytes in pieces (io::ReadFilePieces, io::ReadStreamPieces) into a sink, told
// the size first when it is known.
using PieceReader = std::function<io::FileRead(const io::SizeHint &, const io::ByteSink &)>;

// The rows of the file read hands over, as opening lists them: CR LF, CR and LF each end a
// line, and a line of blanks only is skipped. Refuses a file with more non-blank lines than
// the row list holds; path only names the file in a refusal.
ImageLines ReadImageLines(const std::string &path, const PieceReader &read, bool withLineNumbers);

// ReadImageLines of a regular file, refused over kMaxImageBytes.
ImageLines ReadImageFile(const std::string &path);

// The lines of a file's bytes as ReadImageFile gives them, with the same refusals.
ImageLines ImageLinesFromBytes(const std::string &path, const std::string &bytes);

// Splits file bytes into non-blank lines (no limits applied).
std::vector<std::string> SplitNonBlankLines(std::string_view bytes);

// Each row's record text followed by CR LF, handed to sink in pieces.
void ForEachImagePiece(const records::RowList &rows, const io::ByteSink &sink);

// The refusal of a save to path of a file that could not be opened again: over kMaxImageBytes,
// or more non-blank lines than the row list holds. Nothing is written.
std::optional<io::IoFailure> ReopenRefusal(const std::string &path, const records::RowList &rows);

// The bytes ForEachImagePiece gives, joined.
std::string ImageBytes(const records::RowList &rows);

} // namespace tarnwick::workspace
