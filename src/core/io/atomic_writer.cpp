// Writing to a path: atomic replace of a regular file, in place for shared files, straight into
// devices, FIFOs and sockets.
#include "core/io/atomic_writer.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tarnwick::io {

FileCalls &DefaultFileCalls()
{
    static FileCalls calls;
    return calls;
}

namespace {

constexpr int kMaxLinks = 40; // as many as the system itself follows
constexpr int kInterrupted = -1;

volatile std::sig_atomic_t g_caughtSignal = 0;

extern "C" void CatchSignal(int signal)
{
    g_caughtSignal = signal;
}

// For the length of a save: SIGINT, SIGTERM and SIGHUP only mark the save as interrupted, so it
// can clean up; the first of them is raised again when the save is over. A closed pipe becomes
// a write error instead of ending the program.
class SignalGuard
{
public:
    SignalGuard()
    {
        g_caughtSignal = 0;
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            struct sigaction catcher
            {
            };
            catcher.sa_handler = CatchSignal; // no SA_RESTART: a blocked write returns
            sigemptyset(&catcher.sa_mask);
            ::sigaction(kSignals[i], nullptr, &m_old[i]);
            // A signal the program ignores (nohup) stays ignored.
            if (m_old[i].sa_handler != SIG_IGN)
                ::sigaction(kSignals[i], &catcher, nullptr);
        }
        struct sigaction ignore
        {
        };
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &m_oldPipe);
    }
    ~SignalGuard()
    {
        ::sigaction(SIGPIPE, &m_oldPipe, nullptr);
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &m_old[i], nullptr);
        if (const int signal = g_caughtSignal; signal != 0) {
            g_caughtSignal = 0;
            ::raise(signal);
        }
    }
    SignalGuard(const SignalGuard &) = delete;
    SignalGuard &operator=(const SignalGuard &) = delete;

    static bool interrupted() { return g_caughtSignal != 0; }

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_old[std::size(kSignals)] = {};
    struct sigaction m_oldPipe = {};
};

std::string ErrorText(int error)
{
    if (error == kInterrupted)
        return "the save was interrupted by a signal";
    return std::strerror(error);
}

IoFailure SaveFailure(const std::string &path, int error)
{
    return IoFailure{path, ErrorText(error), IoAction::Save};
}

class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) { }
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

// A hidden file beside the target, removed when it goes out of scope unless released.
class TemporaryFile
{
public:
    TemporaryFile(FileCalls &calls, int folderFd) : m_calls(calls), m_folderFd(folderFd) { }
    ~TemporaryFile()
    {
        m_fd.reset();
        if (!m_name.empty())
            m_calls.unlinkAt(m_folderFd, m_name.c_str());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    // Creates ".stem.XXXXXX" with a fresh random suffix; an errno value on failure.
    int create(const std::string &targetName)
    {
        long nameMax = ::fpathconf(m_folderFd, _PC_NAME_MAX);
        if (nameMax <= 0)
            nameMax = 255;
        // Room for the dot in front and ".XXXXXX" behind; a cut never splits a UTF-8 character.
        std::size_t stemLength = std::min(targetName.size(), static_cast<std::size_t>(nameMax - 8));
        while (stemLength > 0 && stemLength < targetName.size()
            && (static_cast<unsigned char>(targetName[stemLength]) & 0xC0) == 0x80)
            --stemLength;
        std::string name = "." + targetName.substr(0, stemLength) + ".XXXXXX";
        static constexpr char kLetters[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::random_device device;
        std::mt19937 random(device());
        std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
        for (int attempt = 0; attempt < 100; ++attempt) {
            for (std::size_t i = name.size() - 6; i < name.size(); ++i)
                name[i] = kLetters[pick(random)];
            const int fd = m_calls.openAt(
                m_folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                m_fd.reset(fd);
                m_name = name;
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    int fd() const { return m_fd.get(); }
    const std::string &name() const { return m_name; }
    int close() { return m_fd.close(); }
    void release() { m_name.clear(); }

private:
    FileCalls &m_calls;
    int m_folderFd;
    Descriptor m_fd;
    std::string m_name;
};

// Writes every piece of source to fd; 0, an errno value, or kInterrupted.
int WritePieces(FileCalls &calls, int fd, const ByteSource &source, std::int64_t &total)
{
    int error = 0;
    source([&calls, fd, &error, &total](std::string_view bytes) {
        std::size_t written = 0;
        while (error == 0 && written < bytes.size()) {
            if (SignalGuard::interrupted()) {
                error = kInterrupted;
                break;
            }
            const ssize_t n = calls.write(fd, bytes.data() + written, bytes.size() - written);
            if (n < 0) {
                if (errno != EINTR)
                    error = errno;
                continue;
            }
            written += static_cast<std::size_t>(n);
            total += n;
        }
    });
    if (error == 0 && SignalGuard::interrupted())
        error = kInterrupted;
    return error;
}

// Copies all of from (read from its start) over to, written from its start; 0 or errno.
int CopyFile(FileCalls &calls, int from, int to)
{
    if (::lseek(to, 0, SEEK_SET) < 0)
        return errno;
    char buffer[64 * 1024];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break;
        for (ssize_t written = 0; written < n;) {
            const ssize_t m =
                calls.write(to, buffer + written, static_cast<std::size_t>(n - written));
            if (m < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += m;
        }
        offset += n;
    }
    if (::ftruncate(to, offset) != 0)
        return errno;
    return 0;
}

// The descriptor a name of a standard stream stands for, or -1: these are written through the
// stream the program already has, as a shell does, since reopening a pipe or socket fails.
int StreamDescriptor(const std::string &path)
{
    if (path == "/dev/stdin")
        return 0;
    if (path == "/dev/stdout")
        return 1;
    if (path == "/dev/stderr")
        return 2;
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = path.substr(prefix.size());
        if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::stoi(digits);
    }
    return -1;
}

std::string FolderOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A link in /proc stands for an open file, not for a name; only the system can follow it.
bool IsProcessLink(const std::string &path)
{
    struct statfs fileSystem
    {
    };
    return ::statfs(FolderOf(path).c_str(), &fileSystem) == 0
        && fileSystem.f_type == PROC_SUPER_MAGIC;
}

struct Target
{
    std::string path;  // where the symbolic links end
    int streamFd = -1; // a standard stream to write through
    bool viaProcess = false;
};

// Follows the symbolic links of path one by one, so a dangling link gives the name to create.
std::optional<IoFailure> ResolveLinks(const std::string &path, Target &target)
{
    std::string current = path;
    for (int links = 0;; ++links) {
        if (const int fd = StreamDescriptor(current); fd >= 0) {
            target.streamFd = fd;
            return std::nullopt;
        }
        struct stat status
        {
        };
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            target.path = current;
            return std::nullopt;
        }
        if (links == kMaxLinks)
            return SaveFailure(path, ELOOP);
        if (IsProcessLink(current)) {
            target.path = current;
            target.viaProcess = true;
            return std::nullopt;
        }
        std::vector<char> buffer(
            static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
        const ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return SaveFailure(path, errno);
        const std::string link(buffer.data(), static_cast<std::size_t>(length));
        if (link.empty())
            return SaveFailure(path, ENOENT);
        if (link.front() == '/') {
            current = link;
        } else {
            const auto slash = current.rfind('/');
            current =
                (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + link;
        }
    }
}

std::optional<IoFailure> WriteStraight(
    const std::string &path, int fd, const ByteSource &source, FileCalls &calls)
{
    std::int64_t total = 0;
    if (const int error = WritePieces(calls, fd, source, total))
        return SaveFailure(path, error);
    return std::nullopt;
}

// Opens what is not a regular file for writing without replacing it; a FIFO without a reader is
// refused rather than waited for.
int OpenStraight(const std::string &path, const struct stat &status, bool truncate)
{
    if (S_ISSOCK(status.st_mode)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) {
            errno = ENAMETOOLONG;
            return -1;
        }
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
        return fd;
    }
    const int fd = ::open(
        path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (truncate ? O_TRUNC : 0));
    if (fd < 0)
        return -1;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

struct RegularTarget
{
    const std::string &path; // as the caller named it, for failures
    int folderFd;
    std::string name;
    bool exists;
    struct stat status;
};

// The temporary file is the old content's copy: flushed with its name before the target is
// touched, copied back if the save fails, removed when it succeeds.
std::optional<IoFailure> WriteInPlace(const RegularTarget &target, TemporaryFile &backup,
    const ByteSource &source, std::optional<FileStamp> *written, FileCalls &calls)
{
    {
        Descriptor old(calls.openAt(target.folderFd, target.name.c_str(), O_RDONLY | O_CLOEXEC, 0));
        if (old.get() < 0)
            return SaveFailure(target.path, errno);
        if (const int error = CopyFile(calls, old.get(), backup.fd()))
            return SaveFailure(target.path, error);
    }
    if (calls.fsync(backup.fd()) != 0 || calls.fsync(target.folderFd) != 0)
        return SaveFailure(target.path, errno);
    if (SignalGuard::interrupted())
        return SaveFailure(target.path, kInterrupted);

    Descriptor file(calls.openAt(target.folderFd, target.name.c_str(), O_WRONLY | O_CLOEXEC, 0));
    if (file.get() < 0)
        return SaveFailure(target.path, errno);
    std::int64_t total = 0;
    int error = WritePieces(calls, file.get(), source, total);
    if (error == 0 && ::ftruncate(file.get(), total) != 0)
        error = errno;
    if (error == 0 && calls.fsync(file.get()) != 0)
        error = errno;
    if (error != 0) {
        if (CopyFile(calls, backup.fd(), file.get()) != 0 || calls.fsync(file.get()) != 0) {
            backup.release(); // the only whole copy of the old content now
            return IoFailure{target.path,
                ErrorText(error) + "; the old content is kept in " + backup.name(), IoAction::Save};
        }
        return SaveFailure(target.path, error);
    }
    struct stat status
    {
    };
    if (written && ::fstat(file.get(), &status) == 0)
        *written = StampOf(status);
    file.reset();
    backup.close();
    if (calls.unlinkAt(target.folderFd, backup.name().c_str()) == 0)
        backup.release();
    calls.fsync(target.folderFd);
    return std::nullopt;
}

std::optional<IoFailure> Replace(const RegularTarget &target, TemporaryFile &temporary,
    const ByteSource &source, std::optional<FileStamp> *written, FileCalls &calls)
{
    mode_t mode;
    if (target.exists) {
        mode = target.status.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // After the owner: changing it clears the set-user-ID bit.
    if (::fchmod(temporary.fd(), mode) != 0)
        return SaveFailure(target.path, errno);
    std::int64_t total = 0;
    if (const int error = WritePieces(calls, temporary.fd(), source, total))
        return SaveFailure(target.path, error);
    if (calls.fsync(temporary.fd()) != 0)
        return SaveFailure(target.path, errno);
    struct stat status
    {
    };
    if (written && ::fstat(temporary.fd(), &status) == 0)
        *written = StampOf(status);
    if (temporary.close() != 0)
        return SaveFailure(target.path, errno);
    if (SignalGuard::interrupted())
        return SaveFailure(target.path, kInterrupted);
    if (calls.renameAt(
            target.folderFd, temporary.name().c_str(), target.folderFd, target.name.c_str())
        != 0)
        return SaveFailure(target.path, errno);
    temporary.release();
    // Makes the rename itself durable; the file is replaced whatever this gives.
    calls.fsync(target.folderFd);
    return std::nullopt;
}

} // namespace

std::optional<IoFailure> WriteFileAtomic(const std::string &path, const ByteSource &source,
    std::optional<FileStamp> *written, FileCalls &calls)
{
    const SignalGuard signals; // first made, last gone: raises a caught signal after cleaning up
    if (written)
        written->reset();
    Target target;
    if (auto failure = ResolveLinks(path, target))
        return failure;
    if (target.streamFd >= 0) {
        Descriptor stream(::fcntl(target.streamFd, F_DUPFD_CLOEXEC, 0));
        if (stream.get() < 0)
            return SaveFailure(path, errno);
        return WriteStraight(path, stream.get(), source, calls);
    }

    struct stat status
    {
    };
    const bool exists = ::stat(target.path.c_str(), &status) == 0;
    if (!exists && errno != ENOENT)
        return SaveFailure(path, errno);
    if (exists && S_ISDIR(status.st_mode))
        return IoFailure{path, "it is a folder, not a file", IoAction::Save};
    if (exists && (!S_ISREG(status.st_mode) || target.viaProcess)) {
        Descriptor straight(OpenStraight(target.path, status, S_ISREG(status.st_mode)));
        if (straight.get() < 0) {
            if (errno == ENXIO && S_ISFIFO(status.st_mode))
                return IoFailure{path, "no program is reading from the named pipe", IoAction::Save};
            return SaveFailure(path, errno);
        }
        return WriteStraight(path, straight.get(), source, calls);
    }

    const auto slash = target.path.rfind('/');
    const std::string name =
        slash == std::string::npos ? target.path : target.path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return IoFailure{path, "it names no file", IoAction::Save};
    Descriptor folder(calls.openAt(
        AT_FDCWD, FolderOf(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (folder.get() < 0)
        return SaveFailure(path, errno);
    // The folder alone would let a read-only file be replaced; the file's own mode must too.
    if (exists && ::faccessat(folder.get(), name.c_str(), W_OK, AT_EACCESS) != 0)
        return SaveFailure(path, errno);

    TemporaryFile temporary(calls, folder.get());
    if (const int error = temporary.create(name))
        return SaveFailure(path, error);
    const RegularTarget regular{path, folder.get(), name, exists, status};
    bool inPlace = exists && status.st_nlink > 1; // a rename would split the names apart
    if (exists && !inPlace) {
        struct stat created
        {
        };
        const bool sameOwner = ::fstat(temporary.fd(), &created) == 0
            && created.st_uid == status.st_uid && created.st_gid == status.st_gid;
        // Where the owner cannot be kept, the file keeps its inode instead.
        if (!sameOwner && ::fchown(temporary.fd(), status.st_uid, status.st_gid) != 0)
            inPlace = true;
    }
    if (inPlace)
        return WriteInPlace(regular, temporary, source, written, calls);
    return Replace(regular, temporary, source, written, calls);
}

} // namespace tarnwick::io
