// An open file descriptor, closed when it goes out of scope.
#pragma once

#include <unistd.h>

namespace tarnwick::io {

// Owns one descriptor, with -1 meaning none. Moving hands the descriptor over and leaves the
// source at -1, so only one object closes a given descriptor.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) { }
    ~Descriptor() { reset(); }
    Descriptor(Descriptor &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        if (this != &other) {
            reset(other.m_fd);
            other.m_fd = -1;
        }
        return *this;
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    // Closes the held descriptor, if any, before taking fd. With no argument it simply closes and
    // leaves the object at -1.
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Returns close's own result so a caller can report a failed close. The object holds -1
    // afterwards, whatever that result was.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

} // namespace tarnwick::io
