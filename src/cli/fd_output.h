// A stream buffer over a file descriptor that keeps the reason of its first failed write.
#pragma once

#include <streambuf>
#include <string>

namespace tarnwick::cli {

// Standard output for tarnwick-cli: iostreams forget errno, but a failed write must be
// reported with the system's reason.
class FdOutputBuffer : public std::streambuf
{
public:
    explicit FdOutputBuffer(int fd);
    ~FdOutputBuffer() override;

    // Empty while every write succeeded; otherwise the reason of the first failure. Once a
    // write fails, later bytes are dropped.
    const std::string &failure() const { return m_failure; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char *bytes, std::streamsize count) override;
    int sync() override;

private:
    bool writeAll(const char *bytes, std::size_t count);

    int m_fd;
    char m_buffer[64 * 1024];
    std::string m_failure;
};

} // namespace tarnwick::cli
