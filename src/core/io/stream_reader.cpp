// Reading a stream in pieces with a size bound.
#include "core/io/stream_reader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::io {

FileRead ReadStreamFilePieces(
    const std::string &path, std::uintmax_t maxBytes, const ByteSink &sink)
{
    // A socket cannot be opened, only connected to; the system's reason would not say so.
    struct stat status = {};
    if (::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
        FileRead result;
        result.failure = IoFailure{path, NotAFileReason(status.st_mode), IoAction::Open};
        return result;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        FileRead result;
        result.failure = IoFailure{path, std::strerror(errno), IoAction::Open};
        return result;
    }
    FileRead result = ReadStreamPieces(fd, path, maxBytes, sink);
    ::close(fd);
    return result;
}

bool IsStream(const std::string &path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0)
        return false;
    return !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

} // namespace tarnwick::io
