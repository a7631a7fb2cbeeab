// Walking a save's path on open folders, with the shared-folder rule for symbolic links.
#include "core/io/save_target.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tarnwick::io {

const char *const kForeignLinkReason =
    "it leads through a symbolic link that another user owns in a shared folder (sticky and "
    "writable by everyone, like /tmp), and such a link is not followed";

namespace {

constexpr int kMaxLinks = 40; // as many as the system itself follows

// The reason is the system's text for the errno value.
IoFailure SaveFailure(const std::string &path, int error)
{
    return IoFailure{path, std::strerror(error), IoAction::Save};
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
    // Worked example: "/dev/fd/12" gives the digits "12" and so the descriptor 12, while
    // "/dev/fd/1x" gives -1. The six-digit cap keeps std::stoi in range, and a bare prefix does
    // not match.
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

// The names of path in order; empty names (doubled or trailing slashes) are left out.
void PushNames(const std::string &path, std::deque<std::string> &names)
{
    // Worked example: "a//b/" gives "a" and "b". The names go in front of the ones still waiting,
    // so a link's names are walked before the names after it.
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start)
            found.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    names.insert(names.begin(), found.begin(), found.end());
}

// The rule the kernel applies with fs.protected_symlinks set.
bool MayFollow(const struct stat &folder, const struct stat &link)
{
    // A folder that is not both sticky and writable by everyone follows any link. In a shared
    // folder, the link must belong to the effective user or to the folder's owner.
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// This tells whether the folder lies on procfs, whose fd links stand for open files rather than
// paths to walk.
bool OnProcess(int folderFd)
{
    struct statfs fileSystem
    {
    };
    return ::fstatfs(folderFd, &fileSystem) == 0 && fileSystem.f_type == PROC_SUPER_MAGIC;
}

// An empty folder text means the current folder, so the name stands alone, and no second slash is
// added after "/".
std::string Joined(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The text of the folder above folder, for messages only.
std::string ParentText(const std::string &folder)
{
    // Worked examples: "/" stays "/", "" gives "..", ".." gives "../..", "/a" gives "/", "a/b"
    // gives "a", and "a" gives the empty text of the current folder.
    if (folder == "/")
        return folder;
    if (folder.empty() || folder == ".." || folder.ends_with("/.."))
        return Joined(folder, "..");
    const auto slash = folder.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : folder.substr(0, slash);
}

} // namespace

std::string SaveTarget::pathOf(const std::string &entry) const
{
    return Joined(folderText, entry);
}

std::optional<IoFailure> FindSaveTarget(const std::string &path, SaveTarget &target)
{
    // Standard streams are checked before the empty test, and only streamFd is set for them.
    if (const int fd = StreamDescriptor(path); fd >= 0) {
        target.streamFd = fd;
        return std::nullopt;
    }
    if (path.empty())
        return SaveFailure(path, ENOENT);
    // The walk starts from "/" or from the current folder, opened as O_PATH, with folderText set
    // to match.
    const auto start = [&target](bool fromRoot) {
        target.folder.reset(::open(fromRoot ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        target.folderText = fromRoot ? "/" : "";
        return target.folder.get() >= 0;
    };
    if (!start(path.front() == '/'))
        return SaveFailure(path, errno);
    std::deque<std::string> names;
    PushNames(path, names);
    const IoFailure isFolder{path, "it is a folder, not a file", IoAction::Save};
    int links = 0;
    for (;;) {
        if (names.empty())
            return isFolder; // "/", ".", "dir/.."
        const std::string name = names.front();
        names.pop_front();
        // "last" is judged after the pop, so a link found at the end pushes its own names and the
        // walk goes on.
        const bool last = names.empty();
        if (name == "." || name == "..") {
            if (last)
                return isFolder;
            // ".." is opened on the folder itself rather than cut from the text, so that after a
            // link it leads to the real parent.
            if (name == "..") {
                Descriptor parent(::openat(
                    target.folder.get(), "..", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (parent.get() < 0)
                    return SaveFailure(path, errno);
                target.folder = std::move(parent);
                target.folderText = ParentText(target.folderText);
            }
            continue;
        }
        // folderStatus is refreshed on each step, so MayFollow and the caller's sharedFolder see
        // the folder that holds the current name.
        if (::fstat(target.folder.get(), &target.folderStatus) != 0)
            return SaveFailure(path, errno);
        struct stat status
        {
        };
        // A missing name is accepted only at the end, as a file the save will create; a missing
        // folder on the way is a failure.
        if (::fstatat(target.folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !last)
                return SaveFailure(path, errno);
            target.name = name;
            target.exists = false;
            return std::nullopt;
        }
        if (S_ISLNK(status.st_mode)) {
            // A final link on procfs is recorded unread with viaProcess set, and it is not counted
            // against kMaxLinks.
            if (last && OnProcess(target.folder.get())) {
                target.name = name;
                target.exists = true;
                target.status = status;
                target.viaProcess = true;
                return std::nullopt;
            }
            // The count covers every link followed in the whole walk, so a link naming itself
            // fails with ELOOP on the 41st.
            if (++links > kMaxLinks)
                return SaveFailure(path, ELOOP);
            if (!MayFollow(target.folderStatus, status))
                return IoFailure{path, kForeignLinkReason, IoAction::Save};
            // The buffer is one byte larger than st_size, or 256 bytes when st_size is zero.
            // readlinkat adds no terminator, so only length bytes are used.
            std::vector<char> buffer(
                static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
            const ssize_t length =
                ::readlinkat(target.folder.get(), name.c_str(), buffer.data(), buffer.size());
            if (length < 0)
                return SaveFailure(path, errno);
            const std::string link(buffer.data(), static_cast<std::size_t>(length));
            if (link.empty())
                return SaveFailure(path, ENOENT);
            // An absolute target restarts at "/", while a relative one resolves from the folder
            // that holds the link.
            if (link.front() == '/' && !start(true))
                return SaveFailure(path, errno);
            // Worked example: walking "d/l/f" with l pointing to "../e" leaves the names "..",
            // "e", "f".
            PushNames(link, names);
            if (names.empty())
                return isFolder; // a link to "/"
            continue;
        }
        // At the end, any kind but a folder is accepted, including a FIFO or a device.
        if (last) {
            if (S_ISDIR(status.st_mode))
                return isFolder;
            target.name = name;
            target.exists = true;
            target.status = status;
            return std::nullopt;
        }
        if (!S_ISDIR(status.st_mode))
            return SaveFailure(path, ENOTDIR);
        // O_NOFOLLOW refuses a name that turned into a link since fstatat; that ELOOP is reported
        // as ENOTDIR.
        Descriptor next(::openat(
            target.folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0)
            return SaveFailure(path, errno == ELOOP ? ENOTDIR : errno);
        target.folder = std::move(next);
        target.folderText = Joined(target.folderText, name);
    }
}

} // namespace tarnwick::io
