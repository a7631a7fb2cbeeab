// Finding kept copies beside a file and putting one back.
#include "core/io/kept_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io/atomic_writer.h"
#include "core/io/descriptor.h"
#include "core/io/file_reader.h"
#include "core/io/save_target.h"

namespace tarnwick::io {

// Worked example: with nameMax 255 and the six-byte tag ".kept-", room is 255 - 1 - 6 - 6 = 242,
// so a 300-byte name keeps at most 242 bytes and the finished name is at most 1 + 242 + 6 + 6 =
// 255 bytes.
std::string HiddenNamePrefix(const std::string &name, const std::string &tag, long nameMax)
{
    // Room for the dot in front, the tag and six characters behind.
    const long room = nameMax - 1 - static_cast<long>(tag.size()) - 6;
    // A negative room, when nameMax is tiny, clamps to zero, which leaves the prefix as the dot
    // and the tag alone.
    std::size_t stemLength = std::min(name.size(), static_cast<std::size_t>(std::max(room, 0L)));
    // The loop steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx), so
    // the kept stem ends on a whole character.
    while (stemLength > 0 && stemLength < name.size()
        && (static_cast<unsigned char>(name[stemLength]) & 0xC0) == 0x80)
        --stemLength;
    return "." + name.substr(0, stemLength) + tag;
}

// Streams, /proc links, missing names and anything but a regular file give no copies, as does a
// walk that fails.
std::vector<std::string> FindKeptCopies(const std::string &path)
{
    SaveTarget target;
    if (FindSaveTarget(path, target) || target.streamFd >= 0 || target.viaProcess || !target.exists
        || !S_ISREG(target.status.st_mode))
        return {};
    // The target's folder is held as O_PATH, which cannot be listed, so it is opened again with
    // O_RDONLY.
    Descriptor folder(
        ::openat(target.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (folder.get() < 0)
        return {};
    // fpathconf returns -1 when it has no limit to give, and the code then falls back to 255.
    long nameMax = ::fpathconf(folder.get(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = 255;
    const std::string prefix = HiddenNamePrefix(target.name, kKeptCopyTag, nameMax);

    // fdopendir owns the descriptor it is given and closedir closes it, so a duplicate is handed
    // over and folder stays open for fstatat.
    const int listed = ::dup(folder.get());
    DIR *entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        // If fdopendir failed, nothing owns the duplicate yet, so it is closed here.
        if (listed >= 0)
            ::close(listed);
        return {};
    }
    std::vector<std::pair<struct timespec, std::string>> found;
    while (const dirent *entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        // A match is the prefix plus exactly six ASCII letters or digits, for example
        // ".notes.txt.kept-" followed by "a1B2c3".
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (!std::all_of(
                name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
                    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
                        || (c >= '0' && c <= '9');
                }))
            continue;
        // Only the caller's own: another user's file of that name is no copy this user's save
        // made, and could be anything.
        struct stat status
        {
        };
        // AT_SYMLINK_NOFOLLOW keeps a link carrying a copy's name from being counted.
        if (::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
            continue;
        found.emplace_back(status.st_mtim, target.pathOf(name));
    }
    ::closedir(entries);
    // The sort orders by (seconds, nanoseconds), largest first, so the newest copy leads; copies
    // with equal times keep no set order.
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return std::make_pair(a.first.tv_sec, a.first.tv_nsec)
            > std::make_pair(b.first.tv_sec, b.first.tv_nsec);
    });
    std::vector<std::string> paths;
    for (auto &[time, copy] : found)
        paths.push_back(std::move(copy));
    return paths;
}

std::optional<IoFailure> PutBackKeptCopy(
    const std::string &path, const std::string &copy, std::uintmax_t maxBytes)
{
    std::string bytes;
    const FileRead read = ReadFilePieces(
        copy, maxBytes, [&bytes](std::uintmax_t size) { bytes.reserve(size); },
        [&bytes](std::string_view piece) { bytes.append(piece); });
    // Nothing has been written yet, so a failed read leaves both files as they were.
    if (read.failure)
        return read.failure;
    if (auto failure = WriteFileAtomic(path, bytes))
        return failure;
    // Removal comes only after the write succeeds, so a failed write still leaves the copy to try
    // again.
    if (::unlink(copy.c_str()) != 0)
        return IoFailure{copy, std::strerror(errno), IoAction::Remove};
    return std::nullopt;
}

} // namespace tarnwick::io
