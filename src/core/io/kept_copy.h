// Kept copies: the old content of a file written in place, left beside it when that save was cut
// short, found again and put back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/io/io_failure.h"

namespace tarnwick::io {

// A save that writes a file in place first copies its old content to a hidden temporary file
// ".NAME.XXXXXX" and, once that copy is whole and on disk, renames it ".NAME.kept-XXXXXX"
// before the file is touched. Only a save killed outright, or one that could not put the old
// content back, leaves a kept copy behind; a leftover ".NAME.XXXXXX" is never one (on the
// rename path it is a partial new file).
inline constexpr const char *kKeptCopyTag = ".kept-";

// "." + name + tag, name cut (between UTF-8 characters) so that six more characters still fit
// a name of at most nameMax bytes.
std::string HiddenNamePrefix(const std::string &name, const std::string &tag, long nameMax);

// The kept copies beside the file path names (its links followed as a save follows them), as
// paths, the newest first: regular files of the caller's own, named for this file. None when
// the path cannot be walked or is not a regular file.
std::vector<std::string> FindKeptCopies(const std::string &path);

// Writes the bytes of copy (at most maxBytes) over the file at path as a save does
// (WriteFileAtomic), then removes copy. A failure to read the copy or write the file leaves
// both as they were; one to remove the copy is reported with IoAction::Remove after the file
// was written.
std::optional<IoFailure> PutBackKeptCopy(
    const std::string &path, const std::string &copy, std::uintmax_t maxBytes);

} // namespace tarnwick::io
