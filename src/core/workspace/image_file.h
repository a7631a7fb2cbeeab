// Reading an image file into lines and writing files atomically; bytes in, bytes out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::workspace {

inline constexpr std::uintmax_t kMaxImageBytes = 16u * 1024u * 1024u;

struct IoFailure
{
    std::string path, reason;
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

} // namespace tarnwick::workspace
