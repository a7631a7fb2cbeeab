// Writing a file's bytes to whatever a path names: a regular file replaced whole, a device,
// FIFO or socket written straight.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/io/byte_stream.h"
#include "core/io/file_calls.h"
#include "core/io/file_stamp.h"
#include "core/io/io_failure.h"

namespace tarnwick::io {

// Writes the bytes source gives to path, following symbolic links to the file they end at
// (created when missing; a loop is refused). The path is walked on open folders
// (save_target.h): in a sticky folder anyone may write to, a link is followed only when the
// caller or the folder's owner owns it, and a file there with other hard links is written only
// by its owner; otherwise the save is refused. Every later step opens the name without following
// a link and checks it is the file examined, so a name swapped during the save cannot redirect
// it.
//
// A regular file is replaced atomically: a temporary file beside it is written, flushed to
// disk and renamed over it, then the folder is flushed. It keeps the old file's mode, owner,
// group, ACL and other extended attributes. Where the owner, group or an attribute cannot be
// kept, or the file has other hard links, the file is written in place instead, through the
// descriptor that was checked and under an exclusive lock (flock) for the whole save, so two
// such saves take turns; a hidden copy of the old content is flushed to disk first and named a
// kept copy (kept_copy.h), removed when the save is done, and left behind only by a save killed
// outright or when putting the old content back failed too (the failure then names it). A file
// the user may not write is refused. Where no temporary file can be made beside an existing
// file, or the rename is refused (a file mounted on its own), the file is left as it was and the
// failure's kind is IoFailureKind::CannotReplaceWhole. On failure the old file is as it was and no
// temporary file is left. Temporary names are ".name.XXXXXX", kept copies ".name.kept-XXXXXX", the
// name shortened to fit the file system's limit.
//
// A device, FIFO or socket, and the standard streams by name (/dev/stdout, /dev/fd/N), are
// written straight and never replaced; a FIFO no program reads from is refused at once.
//
// SIGINT, SIGTERM and SIGHUP during a save end it as a failure: the temporary file goes, the
// old file stays, and the signal is raised again once the save has cleaned up.
//
// The bytes come from source in pieces, so a large file is never held whole; once a piece
// fails to write, the rest are ignored and the failure is reported. When written is given, it
// receives the saved file's stamp after a regular file was saved, and nothing otherwise.
std::optional<IoFailure> WriteFileAtomic(const std::string &path, const ByteSource &source,
    std::optional<FileStamp> *written = nullptr, FileCalls &calls = DefaultFileCalls());

// For a file WriteFileAtomic left as it was with IoFailureKind::CannotReplaceWhole, once the
// user has accepted the risk: writes the existing regular file at path in place, found and
// checked as WriteFileAtomic finds it, through one descriptor locked for the whole save. Its old
// content is read into memory first and written back on any failure the save sees; a crash or
// power loss during the write can still leave the file damaged, which a front end says before
// calling this. Anything but an existing regular file is saved as WriteFileAtomic saves it.
std::optional<IoFailure> WriteFileInPlace(const std::string &path, const ByteSource &source,
    std::optional<FileStamp> *written = nullptr, FileCalls &calls = DefaultFileCalls());

// The same for bytes already held whole.
inline std::optional<IoFailure> WriteFileAtomic(const std::string &path, std::string_view bytes)
{
    return WriteFileAtomic(path, [bytes](const ByteSink &sink) { sink(bytes); });
}
inline std::optional<IoFailure> WriteFileInPlace(const std::string &path, std::string_view bytes)
{
    return WriteFileInPlace(path, [bytes](const ByteSink &sink) { sink(bytes); });
}

} // namespace tarnwick::io
