// The system calls that decide whether a written file survives a crash, and the reads of a file
// being opened, made through one object so a test can record their order or make them fail.
#pragma once

#include <cstddef>

#include <fcntl.h>
#include <stdio.h>
#include <sys/types.h>
#include <unistd.h>

namespace tarnwick::io {

class FileCalls
{
public:
    virtual ~FileCalls() = default;

    virtual int openAt(int folderFd, const char *name, int flags, mode_t mode)
    {
        return ::openat(folderFd, name, flags, mode);
    }
    virtual ssize_t read(int fd, void *data, std::size_t size) { return ::read(fd, data, size); }
    virtual ssize_t write(int fd, const void *data, std::size_t size)
    {
        return ::write(fd, data, size);
    }
    virtual int fsync(int fd) { return ::fsync(fd); }
    virtual int renameAt(int fromFolderFd, const char *from, int toFolderFd, const char *to)
    {
        return ::renameat(fromFolderFd, from, toFolderFd, to);
    }
    // As renameAt, but fails with EEXIST rather than replace a file that has the new name.
    virtual int renameNoReplaceAt(
        int fromFolderFd, const char *from, int toFolderFd, const char *to)
    {
        return ::renameat2(fromFolderFd, from, toFolderFd, to, RENAME_NOREPLACE);
    }
    virtual int unlinkAt(int folderFd, const char *name) { return ::unlinkat(folderFd, name, 0); }
};

// The calls as the system makes them.
FileCalls &DefaultFileCalls();

} // namespace tarnwick::io
