// What identifies a file's state on disk, to notice that another program changed it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct stat;

namespace tarnwick::io {

struct FileStamp
{
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;

    bool operator==(const FileStamp &) const = default;
};

FileStamp StampOf(const struct stat &status);
// The stamp of the file path names, its links followed; nullopt when there is none.
std::optional<FileStamp> StampOf(const std::string &path);

} // namespace tarnwick::io
