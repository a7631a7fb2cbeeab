// Reading an image file into lines and writing files atomically; bytes in, bytes out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::io {

inline constexpr std::uintmax_t kMaxImageBytes = 16u * 1024u * 1024u;

enum class IoAction { Open, Save };

// A file that could not be read or written: what was tried, on which file, and the system's reason.
struct IoFailure
{
    std::string path, reason;
    IoAction action;

    bool operator==(const IoFailure &) const = default;
};

struct ImageLines
{
    std::vector<std::string> lines; // the non-blank lines, exactly as read
    std::optional<IoFailure> failure;
};

// CR LF, CR and LF each end a line; a line of blanks only is skipped. Refuses files over
// kMaxImageBytes or with more non-blank lines than the row list holds.
ImageLines ReadImageFile(const std::string &path);

// The lines of a file's bytes as ReadImageFile gives them, with the same refusals; path only
// names the file in a refusal.
ImageLines ImageLinesFromBytes(const std::string &path, const std::string &bytes);

// Splits file bytes into non-blank lines (no limits applied).
std::vector<std::string> SplitNonBlankLines(const std::string &bytes);

// Each row's record text followed by CR LF.
std::string ImageBytes(const std::vector<std::string> &rows);

// Writes a temporary file beside path, flushes it to disk and renames it over path, keeping
// the permissions of a file it replaces; a file the user may not write is refused. On failure
// the old file is untouched and no temporary file is left. A process killed while saving may
// leave its hidden ".name.XXXXXX" beside path; later saves use fresh names and leave such files
// alone, as another running save may still own one.
std::optional<IoFailure> WriteFileAtomic(const std::string &path, const std::string &bytes);

// Hands a function that writes the next piece of the file's bytes; see ByteSource.
using ByteSink = std::function<void(std::string_view)>;
// Gives a file's bytes in order, piece by piece, to the sink it is handed.
using ByteSource = std::function<void(const ByteSink &)>;

// Gathers many small writes into pieces of about 64 KiB for a sink, so that neither a whole
// file nor a system call per line is needed.
class PieceWriter
{
public:
    explicit PieceWriter(const ByteSink &sink);
    ~PieceWriter() { finish(); }
    PieceWriter(const PieceWriter &) = delete;
    PieceWriter &operator=(const PieceWriter &) = delete;

    void write(std::string_view bytes);
    void finish(); // hands over what is gathered

private:
    const ByteSink &m_sink;
    std::string m_buffer;
};

// The bytes ImageBytes gives, in pieces.
void ForEachImagePiece(const std::vector<std::string> &rows, const ByteSink &sink);

// WriteFileAtomic for bytes given in pieces, so a large file is never held whole; once a
// piece fails to write, the rest are ignored and the failure is reported.
std::optional<IoFailure> WriteFileAtomicFrom(const std::string &path, const ByteSource &source);

} // namespace tarnwick::io
