// Replacing a file atomically: a temporary file beside it, flushed, then renamed over it.
#include "core/io/atomic_writer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::io {

namespace {

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

// Closes the descriptor and removes the temporary file unless released.
class TemporaryFile
{
public:
    TemporaryFile(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) { }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    int fd() const { return m_fd; }
    const std::string &path() const { return m_path; }
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }
    void release() { m_path.clear(); }

private:
    int m_fd;
    std::string m_path;
};

} // namespace

std::optional<IoFailure> WriteFileAtomic(const std::string &path, const ByteSource &source)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target(path);
    if (fs::is_symlink(target, error)) {
        // Replace the file the link points to, not the link itself.
        const fs::path resolved = fs::canonical(target, error);
        if (!error)
            target = resolved;
    }
    if (target.filename().empty())
        return IoFailure{path, "it names no file", IoAction::Save};
    if (fs::is_directory(target, error))
        return IoFailure{path, "it is a folder, not a file", IoAction::Save};

    struct stat existing
    {
    };
    const bool replacing = ::stat(target.c_str(), &existing) == 0;
    // The folder alone would let a read-only file be replaced; the file's own mode must too.
    if (replacing && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return IoFailure{path, ErrnoText(errno), IoAction::Save};
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    std::string hiddenName = target.filename().string();
    hiddenName.insert(hiddenName.begin(), '.'); // not "." + name: gcc 12 -O3 warns falsely
    std::string pattern = (folder / (hiddenName + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return IoFailure{path, ErrnoText(errno), IoAction::Save};
    TemporaryFile temporary(fd, pattern);

    mode_t mode;
    if (replacing) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        return IoFailure{path, ErrnoText(errno), IoAction::Save};

    int writeError = 0;
    source([fd, &writeError](std::string_view bytes) {
        std::size_t written = 0;
        while (writeError == 0 && written < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (n < 0) {
                if (errno != EINTR)
                    writeError = errno;
                continue;
            }
            written += static_cast<std::size_t>(n);
        }
    });
    if (writeError != 0)
        return IoFailure{path, ErrnoText(writeError), IoAction::Save};
    if (::fsync(fd) != 0)
        return IoFailure{path, ErrnoText(errno), IoAction::Save};
    if (temporary.close() != 0)
        return IoFailure{path, ErrnoText(errno), IoAction::Save};
    if (::rename(temporary.path().c_str(), target.c_str()) != 0)
        return IoFailure{path, ErrnoText(errno), IoAction::Save};
    temporary.release();

    // Make the rename itself durable.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return std::nullopt;
}

} // namespace tarnwick::io
