// Replacing a file atomically with bytes given whole or in pieces.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/io/byte_stream.h"
#include "core/io/io_failure.h"

namespace tarnwick::io {

// Writes a temporary file beside path, flushes it to disk and renames it over path, keeping
// the permissions of a file it replaces; a file the user may not write is refused. On failure
// the old file is untouched and no temporary file is left. A process killed while saving may
// leave its hidden ".name.XXXXXX" beside path; later saves use fresh names and leave such files
// alone, as another running save may still own one. The bytes come from source in pieces, so a
// large file is never held whole; once a piece fails to write, the rest are ignored and the
// failure is reported.
std::optional<IoFailure> WriteFileAtomic(const std::string &path, const ByteSource &source);

// The same for bytes already held whole.
inline std::optional<IoFailure> WriteFileAtomic(const std::string &path, std::string_view bytes)
{
    return WriteFileAtomic(path, [bytes](const ByteSink &sink) { sink(bytes); });
}

} // namespace tarnwick::io
