// Reading a pipe, a terminal or another stream whose size is not known until its end.
#pragma once

#include <cstdint>
#include <string>

#include "core/io/file_reader.h"

namespace tarnwick::io {

// Opens path (a FIFO, a device, a /dev/fd entry) and reads it as ReadStreamPieces
// (file_reader.h) does. A socket is refused as one.
FileRead ReadStreamFilePieces(
    const std::string &path, std::uintmax_t maxBytes, const ByteSink &sink);

// True when path names something other than a regular file or a folder, such as a FIFO, a
// character device or the /dev/fd entry of a pipe; false when it does not exist.
bool IsStream(const std::string &path);

} // namespace tarnwick::io
