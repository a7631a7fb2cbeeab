// Stamps of files: identity, size and modification time.
#include "core/io/file_stamp.h"

#include <sys/stat.h>

namespace tarnwick::io {

// Copies the device, inode, size and modification time to the nanosecond. Two stamps are equal
// only when all five match, so a rewrite within the same second still differs.
FileStamp StampOf(const struct stat &status)
{
    return FileStamp{static_cast<std::uint64_t>(status.st_dev),
        static_cast<std::uint64_t>(status.st_ino), static_cast<std::int64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec),
        static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

// Links are followed by stat. Any stat failure gives nullopt, not only a missing file.
std::optional<FileStamp> StampOf(const std::string &path)
{
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return StampOf(status);
}

} // namespace tarnwick::io
