// Reading a stream in pieces with a size bound.
#include "core/io/stream_reader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::io {

FileBytes ReadStreamBytes(int fd, const std::string &path, std::uintmax_t maxBytes)
{
    FileBytes result;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return result;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result.bytes.clear();
            result.failure = IoFailure{path, std::strerror(errno), IoAction::Open};
            return result;
        }
        if (result.bytes.size() + static_cast<std::uintmax_t>(got) > maxBytes) {
            result.bytes.clear();
            result.failure = IoFailure{path, TooLargeReason(maxBytes), IoAction::Open};
            return result;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

FileBytes ReadStreamFile(const std::string &path, std::uintmax_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        FileBytes result;
        result.failure = IoFailure{path, std::strerror(errno), IoAction::Open};
        return result;
    }
    FileBytes result = ReadStreamBytes(fd, path, maxBytes);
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
