// Reading a whole file or stream into memory, refusing one larger than the caller allows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/io/file_stamp.h"
#include "core/io/io_failure.h"

namespace tarnwick::io {

struct FileBytes
{
    std::string bytes;
    std::optional<IoFailure> failure;
    std::optional<FileStamp> stamp; // the file as it was read; none for a stream
};

// The reason given for a file over maxBytes, e.g. "the file is larger than 16 MiB".
std::string TooLargeReason(std::uintmax_t maxBytes);

// Why a path that is not a regular file cannot be read as one, e.g. "it is a folder, not a
// file"; empty for a regular file.
std::string NotAFileReason(unsigned mode);

// The file's bytes. Only a regular file is read: a folder, device, FIFO or socket is refused
// before it is opened, so nothing blocks; a file over maxBytes is refused before it is read.
FileBytes ReadFileBytes(const std::string &path, std::uintmax_t maxBytes);

// Everything fd gives until its end (standard input, a pipe), refused once it passes maxBytes;
// name only names the stream in a failure. The descriptor stays open.
FileBytes ReadStreamBytes(int fd, const std::string &name, std::uintmax_t maxBytes);

} // namespace tarnwick::io
