// Reading a whole file into memory, refusing one larger than the caller allows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/io/io_failure.h"

namespace tarnwick::io {

struct FileBytes
{
    std::string bytes;
    std::optional<IoFailure> failure;
};

// The reason given for a file over maxBytes, e.g. "the file is larger than 16 MiB".
std::string TooLargeReason(std::uintmax_t maxBytes);

// The file's bytes; a folder, an unreadable file or one over maxBytes is refused before
// anything is read, so a huge file is never held in memory.
FileBytes ReadFileBytes(const std::string &path, std::uintmax_t maxBytes);

} // namespace tarnwick::io
