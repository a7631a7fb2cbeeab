// Reading a stream in pieces with a size bound.
#include "core/io/stream_reader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::io {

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
