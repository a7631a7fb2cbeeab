// Reading an image file into lines and writing files atomically.
#include "core/io/image_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/workspace/workspace.h"

namespace tarnwick::io {

namespace {
constexpr std::size_t kPieceSize = 64 * 1024;
} // namespace

namespace {

constexpr const char *kTooLarge = "the file is larger than 16 MiB";
// Extra bytes reserved in each kept line for the row label that is put in front of it later.
constexpr std::size_t kRowLabelRoom = 6;

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

// An empty line or one of spaces alone is blank; a line holding a tab is not.
bool IsBlank(std::string_view line)
{
    return line.find_first_not_of(' ') == std::string::npos;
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
    // Sets the descriptor to -1 so the destructor does not close it a second time.
    int close()
    {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }
    // Called once the rename has succeeded: the path then names the saved file, which the
    // destructor must not unlink.
    void release() { m_path.clear(); }

private:
    int m_fd;
    std::string m_path;
};

} // namespace

// Example: for "a\r\n\r\nb" (6 bytes), the CR at 1 ends "a" and start becomes 2. The empty lines
// ending at 2, 3 and 4 are skipped. No line end follows, so end is 6 and "b" is kept, giving ["a",
// "b"].
std::vector<std::string> SplitNonBlankLines(const std::string &bytes)
{
    const std::size_t size = bytes.size();
    // The next CR and the next LF, each found by memchr and kept until the scan passes it: two
    // fast searches instead of looking every byte up in the set of line ends.
    const auto next = [&bytes, size](char lineEnd, std::size_t from) {
        const void *found = std::memchr(bytes.data() + from, lineEnd, size - from);
        return found ? static_cast<std::size_t>(static_cast<const char *>(found) - bytes.data())
                     : size;
    };
    std::size_t nextCr = next('\r', 0), nextLf = next('\n', 0);

    std::vector<std::string> lines;
    std::size_t start = 0;
    // Runs through start == size, so a last line with no line end is kept. When the bytes end with
    // a line end, the final pass sees an empty line and skips it; empty bytes give no lines.
    while (start <= size) {
        // A remembered position below start was already passed, so it is searched for again from
        // start. At start == size the search length is 0 and the result is size.
        if (nextCr < start)
            nextCr = next('\r', start);
        if (nextLf < start)
            nextLf = next('\n', start);
        const std::size_t end = std::min(nextCr, nextLf);
        const std::string_view line = std::string_view(bytes).substr(start, end - start);
        if (!IsBlank(line)) {
            // Room for the row label in front, so listing the line as a row copies nothing.
            std::string &kept = lines.emplace_back();
            kept.reserve(line.size() + kRowLabelRoom);
            kept.assign(line);
        }
        // Whatever CR and LF follow only end lines, and a blank line between them is skipped.
        start = end + 1;
    }
    return lines;
}

ImageLines ReadImageFile(const std::string &path)
{
    ImageLines result;
    std::error_code error;
    // Checked first so that a folder gets its own reason rather than a failure from the stream.
    if (std::filesystem::is_directory(path, error)) {
        result.failure = IoFailure{path, "it is a folder, not a file", IoAction::Open};
        return result;
    }
    // Cleared so that, when the read below fails without a system error, the fixed reason is given
    // instead.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.failure = IoFailure{path, ErrnoText(errno), IoAction::Open};
        return result;
    }
    in.seekg(0, std::ios::end);
    // The size comes from seeking to the end; tellg gives -1 when that fails.
    const std::streamoff size = in.tellg();
    if (size < 0) {
        result.failure = IoFailure{path, "its size cannot be read", IoAction::Open};
        return result;
    }
    // Refused before reading, so a huge file is never held in memory.
    if (static_cast<std::uintmax_t>(size) > kMaxImageBytes) {
        result.failure = IoFailure{path, kTooLarge, IoAction::Open};
        return result;
    }
    in.seekg(0, std::ios::beg);
    // The buffer is sized once. A file that shrank after the size was taken gives a short gcount
    // and fails.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), size) || in.gcount() != size) {
        result.failure = IoFailure{
            path, errno ? ErrnoText(errno) : "the file could not be read", IoAction::Open};
        return result;
    }
    // Goes through ImageLinesFromBytes so bytes from any source get the same size and row checks.
    return ImageLinesFromBytes(path, bytes);
}

ImageLines ImageLinesFromBytes(const std::string &path, const std::string &bytes)
{
    ImageLines result;
    if (bytes.size() > kMaxImageBytes) {
        result.failure = IoFailure{path, kTooLarge, IoAction::Open};
        return result;
    }
    result.lines = SplitNonBlankLines(bytes);
    if (result.lines.size() > static_cast<std::size_t>(workspace::kMaxRows)) {
        // Cleared so a caller never gets a partial list together with a failure.
        result.lines.clear();
        result.failure =
            IoFailure{path, "the file has more than 9999 non-blank lines", IoAction::Open};
    }
    return result;
}

// Every row gets CRLF, the last one included. The size is summed first for one allocation: rows
// whose RecordText is 3 and 5 bytes reserve 3+2+5+2 = 12.
std::string ImageBytes(const std::vector<std::string> &rows)
{
    std::string bytes;
    std::size_t size = 0;
    for (const std::string &row : rows)
        size += workspace::RecordText(row).size() + 2;
    bytes.reserve(size);
    for (const std::string &row : rows) {
        bytes += workspace::RecordText(row);
        bytes += "\r\n";
    }
    return bytes;
}

PieceWriter::PieceWriter(const ByteSink &sink) : m_sink(sink)
{
    // The 256 spare bytes let a final append that crosses the piece size go in without a new
    // allocation.
    m_buffer.reserve(kPieceSize + 256);
}

// Example: a buffer of 65,530 bytes plus a 10-byte write holds 65,540 ≥ 65,536, so all 65,540 go
// to the sink as one piece. A piece can therefore pass the size by less than one write.
void PieceWriter::write(std::string_view bytes)
{
    m_buffer += bytes;
    if (m_buffer.size() >= kPieceSize) {
        m_sink(m_buffer);
        m_buffer.clear();
    }
}

void PieceWriter::finish()
{
    if (!m_buffer.empty())
        m_sink(m_buffer);
    m_buffer.clear();
}

void ForEachImagePiece(const std::vector<std::string> &rows, const ByteSink &sink)
{
    // The writer's destructor calls finish, so the last partial piece is handed over when the
    // function returns.
    PieceWriter writer(sink);
    for (const std::string &row : rows) {
        writer.write(workspace::RecordText(row));
        writer.write("\r\n");
    }
}

std::optional<IoFailure> WriteFileAtomic(const std::string &path, const std::string &bytes)
{
    return WriteFileAtomicFrom(path, [&bytes](const ByteSink &sink) { sink(bytes); });
}

// Steps in order: resolve a link, refuse a folder or a path with no file name, and check the
// file's write access. Then make the temporary file, set its mode, write, fsync, close, rename and
// flush the folder. Any early return lets TemporaryFile close and unlink the temporary file.
std::optional<IoFailure> WriteFileAtomicFrom(const std::string &path, const ByteSource &source)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path target(path);
    // canonical resolves every link on the way. On error, target stays the link's own path, and
    // the rename then replaces the link.
    if (fs::is_symlink(target, error)) {
        // Replace the file the link points to, not the link itself.
        const fs::path resolved = fs::canonical(target, error);
        if (!error)
            target = resolved;
    }
    // A path ending in a separator, such as "dir/", has an empty file name.
    if (target.filename().empty())
        return IoFailure{path, "it names no file", IoAction::Save};
    if (fs::is_directory(target, error))
        return IoFailure{path, "it is a folder, not a file", IoAction::Save};

    struct stat existing
    {
    };
    // stat follows links; a failure of any kind counts as a new file.
    const bool replacing = ::stat(target.c_str(), &existing) == 0;
    // The folder alone would let a read-only file be replaced; the file's own mode must too.
    if (replacing && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return IoFailure{path, ErrnoText(errno), IoAction::Save};
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    std::string hiddenName = target.filename().string();
    hiddenName.insert(hiddenName.begin(), '.'); // not "." + name: gcc 12 -O3 warns falsely
    // mkstemp replaces the Xs in place, so pattern then holds the temporary path. It lies in the
    // target's folder, so the rename stays within one file system.
    std::string pattern = (folder / (hiddenName + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return IoFailure{path, ErrnoText(errno), IoAction::Save};
    TemporaryFile temporary(fd, pattern);

    // An existing file keeps all its permission bits (07777). A new one gets 0666 less the umask,
    // which is read by setting it and putting it back: a umask of 022 gives 0644.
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

    // Once set, every later piece skips its loop, so the rest are ignored. EINTR is retried.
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
    // Flushed before the rename, so the name never points at content not yet on disk.
    if (::fsync(fd) != 0)
        return IoFailure{path, ErrnoText(errno), IoAction::Save};
    if (temporary.close() != 0)
        return IoFailure{path, ErrnoText(errno), IoAction::Save};
    // On failure the destructor removes the temporary file and the old file stays.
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
