// Finding what a save's path names, one name at a time on open folders, following symbolic links
// only as the kernel's protection for shared folders does.
#pragma once

#include <optional>
#include <string>

#include <sys/stat.h>

#include "core/io/descriptor.h"
#include "core/io/io_failure.h"

namespace tarnwick::io {

struct SaveTarget
{
    int streamFd = -1;      // a standard stream named by path, written through instead
    Descriptor folder;      // the folder holding the name, open (O_PATH) since it was examined
    std::string folderText; // that folder as a path, for messages; empty for the current folder
    std::string name;       // the last name, never a link unless viaProcess
    bool exists = false;
    struct stat status = {}; // the name as examined (lstat), when it exists
    struct stat folderStatus = {};
    bool viaProcess =
        false; // a link in /proc, which stands for an open file: the system follows it

    // A sticky folder anyone may write to, such as /tmp: other users may plant names in it.
    bool sharedFolder() const
    {
        return (folderStatus.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    }
    // The folder and name as one path, for messages.
    std::string pathOf(const std::string &name) const;
};

// Walks path: every folder is opened relative to the one before without following a link, and a
// link (on the way or at the end) is read and its names walked in turn. In a shared folder a
// link is followed only when the caller or the folder's owner owns it, whatever the system's
// own setting, so another user's link cannot lead a save elsewhere. A loop, more than 40 links,
// a missing folder or a name that is a folder is a failure naming path.
std::optional<IoFailure> FindSaveTarget(const std::string &path, SaveTarget &target);

// The reason given for refusing a link another user planted in a shared folder.
extern const char *const kForeignLinkReason;

} // namespace tarnwick::io
