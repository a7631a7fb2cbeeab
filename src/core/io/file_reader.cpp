// Reading a regular file or a stream in pieces with a size bound.
#include "core/io/file_reader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::io {

namespace {

IoFailure OpenFailure(const std::string &path, const std::string &reason)
{
    return IoFailure{path, reason, IoAction::Open};
}

// Hands what fd gives to sink until its end; false with errno set on a read error, and false
// with errno 0 once more than maxBytes have come. A file whose read would block fails with
// EAGAIN unless waitForData: only a stream is waited for.
bool ReadAll(
    FileCalls &calls, int fd, std::uintmax_t maxBytes, bool waitForData, const ByteSink &sink)
{
    char buffer[64 * 1024];
    std::uintmax_t total = 0;
    for (;;) {
        const ssize_t n = calls.read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EWOULDBLOCK)
                errno = EAGAIN;
            if (errno == EAGAIN && waitForData) {
                // A stream opened without blocking by someone else: wait for it here.
                pollfd ready{fd, POLLIN, 0};
                ::poll(&ready, 1, -1);
                continue;
            }
            return false;
        }
        total += static_cast<std::uintmax_t>(n);
        if (total > maxBytes) {
            errno = 0;
            return false;
        }
        sink(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

} // namespace

const char *const kWouldWaitReason =
    "reading it would wait for data that may never come, as from a device; it is not an ordinary "
    "file";

std::string TooLargeReason(std::uintmax_t maxBytes)
{
    constexpr std::uintmax_t kMiB = 1024u * 1024u;
    if (maxBytes % kMiB == 0)
        return "the file is larger than " + std::to_string(maxBytes / kMiB) + " MiB";
    return "the file is larger than " + std::to_string(maxBytes) + " bytes";
}

std::string NotAFileReason(unsigned mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return {};
    case S_IFDIR:
        return "it is a folder, not a file";
    case S_IFIFO:
        return "it is a named pipe (FIFO), not a file";
    case S_IFSOCK:
        return "it is a socket, not a file";
    case S_IFCHR:
    case S_IFBLK:
        return "it is a device, not a file";
    default:
        return "it is not a regular file";
    }
}

FileRead ReadFilePieces(const std::string &path, std::uintmax_t maxBytes, const SizeHint &sizeKnown,
    const ByteSink &sink, FileCalls &calls)
{
    FileRead result;
    // Looked at before opening: opening a FIFO waits for a writer, and opening a device may
    // act on it.
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) != 0) {
        result.failure = OpenFailure(path, std::strerror(errno));
        return result;
    }
    if (std::string why = NotAFileReason(status.st_mode); !why.empty()) {
        result.failure = OpenFailure(path, why);
        return result;
    }
    // Without blocking, in case another kind of file took the name in the meantime.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.failure = OpenFailure(path, std::strerror(errno));
        return result;
    }
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = errno;
        ::close(fd);
        result.failure = OpenFailure(
            path, S_ISREG(status.st_mode) ? std::strerror(error) : NotAFileReason(status.st_mode));
        return result;
    }
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        ::close(fd);
        result.failure = OpenFailure(path, TooLargeReason(maxBytes));
        return result;
    }
    // The stamp before reading, so a change made while reading counts as a change.
    const FileStamp stamp = StampOf(status);
    if (sizeKnown)
        sizeKnown(static_cast<std::uintmax_t>(status.st_size));
    // A file in /proc or /sys may be "regular" and still wait for data that never comes.
    const bool read = ReadAll(calls, fd, maxBytes, false, sink);
    const int error = errno;
    ::close(fd);
    if (!read) {
        result.failure = OpenFailure(path,
            error == EAGAIN ? kWouldWaitReason
                            : (error ? std::strerror(error) : TooLargeReason(maxBytes)));
        return result;
    }
    result.stamp = stamp;
    return result;
}

FileRead ReadStreamPieces(
    int fd, const std::string &name, std::uintmax_t maxBytes, const ByteSink &sink)
{
    FileRead result;
    if (!ReadAll(DefaultFileCalls(), fd, maxBytes, true, sink)) {
        const int error = errno;
        result.failure = OpenFailure(name, error ? std::strerror(error) : TooLargeReason(maxBytes));
    }
    return result;
}

} // namespace tarnwick::io
