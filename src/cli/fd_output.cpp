// Buffered writes to a file descriptor, with the reason of a failure kept.
#include "cli/fd_output.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace tarnwick::cli {

FdOutputBuffer::FdOutputBuffer(int fd) : m_fd(fd)
{
    // The whole array is the put area, so the base class stores characters itself and calls
    // overflow only when all 64 KiB are in use.
    setp(m_buffer, m_buffer + sizeof m_buffer);
}

FdOutputBuffer::~FdOutputBuffer()
{
    // Flushes whatever the stream left in the buffer; a failure at this point is only recorded in
    // m_failure.
    sync();
}

bool FdOutputBuffer::writeAll(const char *bytes, std::size_t count)
{
    // After the first failure every later write is dropped, so failure() keeps the first reason.
    if (!m_failure.empty())
        return false;
    while (count > 0) {
        const ssize_t written = ::write(m_fd, bytes, count);
        // A write interrupted by a signal is retried with the same bytes.
        if (written < 0 && errno == EINTR)
            continue;
        // A zero return also counts as a failure, since count would never shrink and the loop
        // would not end.
        if (written <= 0) {
            m_failure = written < 0 ? std::strerror(errno) : "nothing could be written";
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

int FdOutputBuffer::sync()
{
    const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    // The put area is reset before writing, so the bytes of a failed flush are discarded rather
    // than written again.
    setp(m_buffer, m_buffer + sizeof m_buffer);
    return writeAll(m_buffer, pending) ? 0 : -1;
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c)
{
    if (sync() != 0)
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

std::streamsize FdOutputBuffer::xsputn(const char *bytes, std::streamsize count)
{
    // Large pieces go straight through instead of being copied into the buffer.
    if (count >= static_cast<std::streamsize>(sizeof m_buffer)) {
        // Buffered bytes go out first so the output keeps its order; returning 0 tells the stream
        // that nothing was written.
        if (sync() != 0 || !writeAll(bytes, static_cast<std::size_t>(count)))
            return 0;
        return count;
    }
    return std::streambuf::xsputn(bytes, count);
}

} // namespace tarnwick::cli
