// Writing to a path: atomic replace of a regular file, in place for shared files, straight into
// devices, FIFOs and sockets.
#include "core/io/atomic_writer.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "core/io/descriptor.h"
#include "core/io/kept_copy.h"
#include "core/io/save_target.h"

namespace tarnwick::io {

namespace {

constexpr int kInterrupted = -1;
constexpr int kReplaced = -2;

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
    if (error == kReplaced)
        return "another file took its name during the save, so nothing was written to it";
    return std::strerror(error);
}

IoFailure SaveFailure(const std::string &path, int error)
{
    return IoFailure{path, ErrorText(error), IoAction::Save};
}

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
        std::string name = HiddenNamePrefix(targetName, ".", nameMax()) + "XXXXXX";
        for (int attempt = 0; attempt < 100; ++attempt) {
            FillSuffix(name);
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

    // Gives the file, now holding a whole copy of the old content, its kept copy's name
    // (kKeptCopyTag), so that only a whole copy is ever offered back; 0 or an errno value.
    int keep(const std::string &targetName)
    {
        std::string name = HiddenNamePrefix(targetName, kKeptCopyTag, nameMax()) + "XXXXXX";
        for (int attempt = 0; attempt < 100; ++attempt) {
            FillSuffix(name);
            int result =
                m_calls.renameNoReplaceAt(m_folderFd, m_name.c_str(), m_folderFd, name.c_str());
            // A file system or kernel without it: a new link never replaces a file either.
            if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
                result = ::linkat(m_folderFd, m_name.c_str(), m_folderFd, name.c_str(), 0);
                if (result == 0)
                    m_calls.unlinkAt(m_folderFd, m_name.c_str());
            }
            if (result == 0) {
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
    long nameMax() const
    {
        const long limit = ::fpathconf(m_folderFd, _PC_NAME_MAX);
        return limit > 0 ? limit : 255;
    }
    // The last six characters become random letters and digits.
    static void FillSuffix(std::string &name)
    {
        static constexpr char kLetters[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        std::random_device device; // fresh each time, so forked savers never draw alike
        std::mt19937 random(device());
        std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
        for (std::size_t i = name.size() - 6; i < name.size(); ++i)
            name[i] = kLetters[pick(random)];
    }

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

std::optional<IoFailure> WriteStraight(
    const std::string &path, int fd, const ByteSource &source, FileCalls &calls)
{
    std::int64_t total = 0;
    if (const int error = WritePieces(calls, fd, source, total))
        return SaveFailure(path, error);
    return std::nullopt;
}

// Opens the name as it was examined, or fails with kReplaced: never through a link, and only the
// file that was looked at, so a name swapped since cannot redirect the save.
int OpenExamined(FileCalls &calls, const SaveTarget &target, int folderFd, int flags)
{
    const int fd = calls.openAt(
        folderFd, target.name.c_str(), flags | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) {
        if (errno == ELOOP)
            errno = kReplaced;
        return -1;
    }
    struct stat now
    {
    };
    if (::fstat(fd, &now) != 0 || now.st_dev != target.status.st_dev
        || now.st_ino != target.status.st_ino) {
        ::close(fd);
        errno = kReplaced;
        return -1;
    }
    return fd;
}

// Opens what is not a regular file for writing without replacing it; a FIFO without a reader is
// refused rather than waited for.
int OpenStraight(FileCalls &calls, const SaveTarget &target)
{
    const struct stat &status = target.status;
    if (S_ISSOCK(status.st_mode)) {
        const std::string path = target.pathOf(target.name);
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
    int fd;
    if (target.viaProcess) {
        // The system follows the link to the open file it stands for.
        fd = calls.openAt(target.folder.get(), target.name.c_str(),
            O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (S_ISREG(status.st_mode) ? O_TRUNC : 0),
            0);
    } else {
        fd = OpenExamined(calls, target, target.folder.get(), O_WRONLY);
    }
    if (fd < 0)
        return -1;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

constexpr const char *kAccessAcl = "system.posix_acl_access";

// Carries every extended attribute of from, its ACL included, over to to; 0 or the errno of
// the first that cannot be. An ACL that to inherited from its folder goes when from has none,
// so the permissions after a save are those before. A descriptor opened only as a path (a
// file its owner may write but not read) is read through /proc.
int CopyAttributes(int from, bool fromIsPath, int to)
{
    const std::string viaProcess = "/proc/self/fd/" + std::to_string(from);
    const auto list = [&](char *names, std::size_t size) {
        return fromIsPath ? ::listxattr(viaProcess.c_str(), names, size)
                          : ::flistxattr(from, names, size);
    };
    const auto get = [&](const char *name, void *value, std::size_t size) {
        return fromIsPath ? ::getxattr(viaProcess.c_str(), name, value, size)
                          : ::fgetxattr(from, name, value, size);
    };
    std::vector<char> names;
    for (;;) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? 0 : errno;
        names.resize(static_cast<std::size_t>(size));
        const ssize_t listed = list(names.data(), names.size());
        if (listed >= 0) {
            names.resize(static_cast<std::size_t>(listed));
            break;
        }
        if (errno != ERANGE) // grown in the meantime: asked again
            return errno;
    }
    bool hasAcl = false;
    std::vector<char> value;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        const char *name = names.data() + at;
        ssize_t length;
        for (;;) {
            length = get(name, nullptr, 0);
            if (length < 0)
                break;
            value.resize(static_cast<std::size_t>(length));
            length = get(name, value.data(), value.size());
            if (length >= 0 || errno != ERANGE)
                break;
        }
        if (length < 0) {
            if (errno == ENODATA) // removed in the meantime
                continue;
            return errno;
        }
        if (::fsetxattr(to, name, value.data(), static_cast<std::size_t>(length), 0) != 0)
            return errno;
        hasAcl = hasAcl || std::strcmp(name, kAccessAcl) == 0;
    }
    if (!hasAcl && ::fremovexattr(to, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP)
        return errno;
    return 0;
}

struct RegularTarget
{
    const std::string &path; // as the caller named it, for failures
    const SaveTarget &found;
    int folderFd; // open for reading, so it can be flushed
    bool exists;
};

// Why a file that may be written cannot be replaced whole; the old file stays as it was.
IoFailure CannotReplaceWhole(const std::string &path, int error, const char *why)
{
    return IoFailure{path,
        ErrorText(error) + ": " + why + ", and a half-written file is never risked", IoAction::Save,
        IoFailureKind::CannotReplaceWhole};
}

// Reads all of fd from its start into bytes; 0 or errno.
int ReadWhole(int fd, std::string &bytes)
{
    char buffer[64 * 1024];
    bytes.clear();
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// Writes bytes over all of fd and flushes it; 0 or errno.
int WriteWhole(FileCalls &calls, int fd, const std::string &bytes)
{
    std::int64_t total = 0;
    if (::lseek(fd, 0, SEEK_SET) < 0)
        return errno;
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = calls.write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        written += static_cast<std::size_t>(n);
        total += n;
    }
    if (::ftruncate(fd, total) != 0 || calls.fsync(fd) != 0)
        return errno;
    return 0;
}

// Writes the file in place through fd, the file as checked, locked for the whole save so two
// saves of one file take turns. The old content is kept first: in backup when given, a hidden
// file flushed with its name before the file is touched and removed when the save succeeds;
// otherwise in memory. It is put back if the save fails.
std::optional<IoFailure> WriteInPlace(const RegularTarget &target, int fd, TemporaryFile *backup,
    const ByteSource &source, std::optional<FileStamp> *written, FileCalls &calls)
{
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return SaveFailure(target.path, errno);
        if (SignalGuard::interrupted())
            return SaveFailure(target.path, kInterrupted);
    }
    std::string oldBytes;
    if (backup) {
        if (const int error = CopyFile(calls, fd, backup->fd()))
            return SaveFailure(target.path, error);
        if (calls.fsync(backup->fd()) != 0)
            return SaveFailure(target.path, errno);
        if (const int error = backup->keep(target.found.name))
            return SaveFailure(target.path, error);
        if (calls.fsync(target.folderFd) != 0)
            return SaveFailure(target.path, errno);
    } else if (const int error = ReadWhole(fd, oldBytes)) {
        return SaveFailure(target.path, error);
    }
    if (SignalGuard::interrupted())
        return SaveFailure(target.path, kInterrupted);

    std::int64_t total = 0;
    int error = ::lseek(fd, 0, SEEK_SET) < 0 ? errno : 0;
    if (error == 0)
        error = WritePieces(calls, fd, source, total);
    if (error == 0 && ::ftruncate(fd, total) != 0)
        error = errno;
    if (error == 0 && calls.fsync(fd) != 0)
        error = errno;
    if (error != 0) {
        if (!backup) {
            if (WriteWhole(calls, fd, oldBytes) != 0)
                return IoFailure{target.path,
                    ErrorText(error)
                        + "; putting the old content back failed too, so the file may be damaged",
                    IoAction::Save};
            return SaveFailure(target.path, error);
        }
        if (CopyFile(calls, backup->fd(), fd) != 0 || calls.fsync(fd) != 0) {
            // The only whole copy of the old content now: it stays, and the message names it.
            const std::string kept = target.found.pathOf(backup->name());
            backup->release();
            return IoFailure{target.path, ErrorText(error) + "; the old content is kept in " + kept,
                IoAction::Save};
        }
        return SaveFailure(target.path, error);
    }
    struct stat status
    {
    };
    if (written && ::fstat(fd, &status) == 0)
        *written = StampOf(status);
    if (backup) {
        backup->close();
        if (calls.unlinkAt(target.folderFd, backup->name().c_str()) == 0)
            backup->release();
        calls.fsync(target.folderFd);
    }
    return std::nullopt;
}

std::optional<IoFailure> Replace(const RegularTarget &target, TemporaryFile &temporary,
    const ByteSource &source, std::optional<FileStamp> *written, FileCalls &calls)
{
    mode_t mode;
    if (target.exists) {
        mode = target.found.status.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // After the owner and the ACL: changing the owner clears the set-user-ID bit, and setting
    // an ACL can clear the set-group-ID bit.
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
            target.folderFd, temporary.name().c_str(), target.folderFd, target.found.name.c_str())
        != 0) {
        const int error = errno;
        if (written)
            written->reset();
        if (target.exists
            && (error == EACCES || error == EPERM || error == EBUSY || error == EXDEV))
            return CannotReplaceWhole(
                target.path, error, "the file cannot be replaced by a new one where it is");
        return SaveFailure(target.path, error);
    }
    temporary.release();
    // Makes the rename itself durable; the file is replaced whatever this gives.
    calls.fsync(target.folderFd);
    return std::nullopt;
}

const char *const kForeignHardLinkReason =
    "it has other hard links and another user owns it in a shared folder (sticky and writable "
    "by everyone, like /tmp), so it may be another file's second name";

// A file in a shared folder with other names, which the caller does not own: it may be a second
// name another user made for a file they could not otherwise reach.
bool IsForeignSecondName(const SaveTarget &found)
{
    return found.sharedFolder() && found.status.st_nlink > 1 && found.status.st_uid != ::geteuid();
}

std::optional<IoFailure> SaveRegular(const std::string &path, const SaveTarget &found,
    const ByteSource &source, std::optional<FileStamp> *written, FileCalls &calls)
{
    const struct stat &status = found.status;
    Descriptor folder(calls.openAt(found.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    if (folder.get() < 0)
        return SaveFailure(path, errno);
    const char *name = found.name.c_str();
    // The folder alone would let a read-only file be replaced; the file's own mode must too.
    if (found.exists
        && ::faccessat(folder.get(), name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return SaveFailure(path, errno);
    if (found.exists && found.sharedFolder() && status.st_nlink > 1 && status.st_uid != ::geteuid())
        return IoFailure{path, kForeignHardLinkReason, IoAction::Save};

    bool inPlace = found.exists && status.st_nlink > 1; // a rename would split the names apart
    Descriptor file;
    bool fileIsPath = false;
    if (found.exists) {
        file.reset(OpenExamined(calls, found, folder.get(), inPlace ? O_RDWR : O_RDONLY));
        if (file.get() < 0 && errno == EACCES && !inPlace) {
            file.reset(OpenExamined(calls, found, folder.get(), O_PATH));
            fileIsPath = true;
        }
        if (file.get() < 0)
            return SaveFailure(path, errno);
    }

    TemporaryFile temporary(calls, folder.get());
    if (const int error = temporary.create(found.name)) {
        if (found.exists && (error == EACCES || error == EPERM))
            return CannotReplaceWhole(
                path, error, "no temporary file can be made in its folder to replace it with");
        return SaveFailure(path, error);
    }
    const RegularTarget regular{path, found, folder.get(), found.exists};
    if (found.exists && !inPlace) {
        struct stat created
        {
        };
        const bool sameOwner = ::fstat(temporary.fd(), &created) == 0
            && created.st_uid == status.st_uid && created.st_gid == status.st_gid;
        // Where the owner or an attribute cannot be kept, the file keeps its inode instead.
        if (!sameOwner && ::fchown(temporary.fd(), status.st_uid, status.st_gid) != 0)
            inPlace = true;
        else if (CopyAttributes(file.get(), fileIsPath, temporary.fd()) != 0)
            inPlace = true;
        if (inPlace) {
            file.reset(OpenExamined(calls, found, folder.get(), O_RDWR));
            if (file.get() < 0)
                return SaveFailure(path, errno);
        }
    }
    if (inPlace)
        return WriteInPlace(regular, file.get(), &temporary, source, written, calls);
    return Replace(regular, temporary, source, written, calls);
}

} // namespace

std::optional<IoFailure> WriteFileAtomic(const std::string &path, const ByteSource &source,
    std::optional<FileStamp> *written, FileCalls &calls)
{
    const SignalGuard signals; // first made, last gone: raises a caught signal after cleaning up
    if (written)
        written->reset();
    SaveTarget target;
    if (auto failure = FindSaveTarget(path, target))
        return failure;
    if (target.streamFd >= 0) {
        Descriptor stream(::fcntl(target.streamFd, F_DUPFD_CLOEXEC, 0));
        if (stream.get() < 0)
            return SaveFailure(path, errno);
        return WriteStraight(path, stream.get(), source, calls);
    }
    // A link in /proc is looked at where it leads.
    if (target.viaProcess
        && ::fstatat(target.folder.get(), target.name.c_str(), &target.status, 0) != 0)
        return SaveFailure(path, errno);
    if (target.exists && S_ISDIR(target.status.st_mode))
        return IoFailure{path, "it is a folder, not a file", IoAction::Save};
    if (target.exists && (!S_ISREG(target.status.st_mode) || target.viaProcess)) {
        Descriptor straight(OpenStraight(calls, target));
        if (straight.get() < 0) {
            if (errno == ENXIO && S_ISFIFO(target.status.st_mode))
                return IoFailure{path, "no program is reading from the named pipe", IoAction::Save};
            return SaveFailure(path, errno);
        }
        return WriteStraight(path, straight.get(), source, calls);
    }
    return SaveRegular(path, target, source, written, calls);
}

std::optional<IoFailure> WriteFileInPlace(const std::string &path, const ByteSource &source,
    std::optional<FileStamp> *written, FileCalls &calls)
{
    SaveTarget target;
    if (auto failure = FindSaveTarget(path, target))
        return failure;
    if (target.streamFd >= 0 || target.viaProcess || !target.exists
        || !S_ISREG(target.status.st_mode))
        return WriteFileAtomic(path, source, written, calls);
    const SignalGuard signals;
    if (written)
        written->reset();
    const char *name = target.name.c_str();
    if (::faccessat(target.folder.get(), name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return SaveFailure(path, errno);
    if (IsForeignSecondName(target))
        return IoFailure{path, kForeignHardLinkReason, IoAction::Save};
    Descriptor file(OpenExamined(calls, target, target.folder.get(), O_RDWR));
    if (file.get() < 0)
        return SaveFailure(path, errno);
    const RegularTarget regular{path, target, target.folder.get(), true};
    return WriteInPlace(regular, file.get(), nullptr, source, written, calls);
}

} // namespace tarnwick::io
