// Reading a whole file into memory with a size bound.
#include "core/io/file_reader.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tarnwick::io {

std::string TooLargeReason(std::uintmax_t maxBytes)
{
    constexpr std::uintmax_t kMiB = 1024u * 1024u;
    if (maxBytes % kMiB == 0)
        return "the file is larger than " + std::to_string(maxBytes / kMiB) + " MiB";
    return "the file is larger than " + std::to_string(maxBytes) + " bytes";
}

FileBytes ReadFileBytes(const std::string &path, std::uintmax_t maxBytes)
{
    FileBytes result;
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        result.failure = IoFailure{path, "it is a folder, not a file", IoAction::Open};
        return result;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.failure = IoFailure{path, std::strerror(errno), IoAction::Open};
        return result;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) {
        result.failure = IoFailure{path, "its size cannot be read", IoAction::Open};
        return result;
    }
    if (static_cast<std::uintmax_t>(size) > maxBytes) {
        result.failure = IoFailure{path, TooLargeReason(maxBytes), IoAction::Open};
        return result;
    }
    in.seekg(0, std::ios::beg);
    result.bytes.assign(static_cast<std::size_t>(size), '\0');
    if (!in.read(result.bytes.data(), size) || in.gcount() != size) {
        result.bytes.clear();
        result.failure = IoFailure{
            path, errno ? std::strerror(errno) : "the file could not be read", IoAction::Open};
    }
    return result;
}

} // namespace tarnwick::io
