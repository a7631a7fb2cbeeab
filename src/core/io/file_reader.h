// Reading a file or stream in pieces, refusing one larger than the caller allows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/io/byte_stream.h"
#include "core/io/file_calls.h"
#include "core/io/file_stamp.h"
#include "core/io/io_failure.h"

namespace tarnwick::io {

// How reading in pieces ended: a failure, or the file as it was read (none for a stream).
struct FileRead
{
    std::optional<IoFailure> failure;
    std::optional<FileStamp> stamp;
};

// Told a regular file's size before its first piece, so that a reader can make room once.
using SizeHint = std::function<void(std::uintmax_t)>;

// The reason given for a file over maxBytes, e.g. "the file is larger than 16 MiB".
std::string TooLargeReason(std::uintmax_t maxBytes);

// Why a path that is not a regular file cannot be read as one, e.g. "it is a folder, not a
// file"; empty for a regular file.
std::string NotAFileReason(unsigned mode);

// The reason given for a regular file whose read would block (/proc/kmsg).
extern const char *const kWouldWaitReason;

// Hands the file's bytes to sink in pieces of up to 64 KiB, so the whole file is never held
// here. Only a regular file is read: a folder, device, FIFO or socket is refused before it is
// opened, so nothing blocks, and a file whose read would block is refused at once; a file over
// maxBytes is refused before it is read. After a failure the pieces already handed over are not
// the file. The reads go through calls.
FileRead ReadFilePieces(const std::string &path, std::uintmax_t maxBytes, const SizeHint &sizeKnown,
    const ByteSink &sink, FileCalls &calls = DefaultFileCalls());

// Everything fd gives until its end (standard input, a pipe) in pieces, refused once it passes
// maxBytes; name only names the stream in a failure. The descriptor stays open.
FileRead ReadStreamPieces(
    int fd, const std::string &name, std::uintmax_t maxBytes, const ByteSink &sink);

} // namespace tarnwick::io
