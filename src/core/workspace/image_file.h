// An image file's bytes: split into the rows' lines on reading, rebuilt from the rows on saving.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/io/byte_stream.h"
#include "core/io/file_stamp.h"
#include "core/io/io_failure.h"
#include "core/records/row_list.h"

namespace tarnwick::workspace {

inline constexpr std::uintmax_t kMaxImageBytes = 16u * 1024u * 1024u;

struct ImageLines
{
    // The non-blank lines, exactly as read, each behind the label of its row number from 1.
    records::RowList rows;
    std::optional<io::IoFailure> failure;
    std::optional<io::FileStamp> stamp; // the file as it was read
};

// CR LF, CR and LF each end a line; a line of blanks only is skipped. Refuses files over
// kMaxImageBytes or with more non-blank lines than the row list holds.
ImageLines ReadImageFile(const std::string &path);

// The lines of a file's bytes as ReadImageFile gives them, with the same refusals; path only
// names the file in a refusal.
ImageLines ImageLinesFromBytes(const std::string &path, const std::string &bytes);

// Splits file bytes into non-blank lines (no limits applied).
std::vector<std::string> SplitNonBlankLines(std::string_view bytes);

// The 1-based line number in the file of each line SplitNonBlankLines keeps, counting CR LF,
// CR and LF each as one line end.
std::vector<std::int64_t> NonBlankLineNumbers(const std::string &bytes);

// Each row's record text followed by CR LF, handed to sink in pieces.
void ForEachImagePiece(const records::RowList &rows, const io::ByteSink &sink);

// The bytes ForEachImagePiece gives, joined.
std::string ImageBytes(const records::RowList &rows);

} // namespace tarnwick::workspace
