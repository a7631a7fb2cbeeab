// Saves that fail or are cut short: the old file survives whole and the user is told why.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "core/io/atomic_writer.h"
#include "core/io/file_stamp.h"
#include "core/io/kept_copy.h"
#include "core/io/save_target.h"
#include "core/workspace/open_save.h"
#include "scripted_prompter.h"
#include "temp_folder.h"

using namespace tarnwick::io;
using namespace tarnwick::port;
using namespace tarnwick::workspace;
using tarnwick::testing::ScriptedPrompter;
namespace fs = std::filesystem;

namespace {

const std::string kOld = ":02000000168313034F\r\n:00000001FF\r\n";
constexpr uid_t kNobody = 65534;

std::string ReadBytes(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path &file, const std::string &bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

std::vector<std::string> Entries(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool IsRoot()
{
    return ::geteuid() == 0;
}

// What a save did, as the user sees it.
struct SaveSeen
{
    bool saved = false;
    bool modified = false;
    std::string message;
    Icon icon = Icon::None;
};

// SaveToCurrentPath on an edited image whose CurrentPath is target.
SaveSeen EditAndSave(const std::string &target)
{
    Workspace ws;
    ScriptedPrompter prompter;
    StartUp(ws, prompter);
    ws.Rows = {"0001  :02000000168313034F", "0002  :00000001ff"};
    ws.CurrentPath = target;
    ws.Modified = true;
    SaveSeen outcome;
    outcome.saved = SaveToCurrentPath(ws, prompter) == SaveOutcome::Saved;
    outcome.modified = ws.Modified;
    if (!prompter.questions.empty()) {
        outcome.message = prompter.lastText();
        outcome.icon = prompter.questions.back().icon;
    }
    return outcome;
}

// Runs work in a child that has become the unprivileged user nobody (root writes wherever it
// likes) and hands back the text it returned; nullopt when the child did not report back.
std::optional<std::string> AsNobodyReply(const std::function<std::string()> &work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(3);
        const std::string reply = work();
        const bool sent =
            ::write(channel[1], reply.data(), reply.size()) == static_cast<ssize_t>(reply.size());
        ::_exit(sent ? 0 : 4);
    }
    ::close(channel[1]);
    std::string reply;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        reply.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return reply;
}

// Permission faults are tried by a child that has become an unprivileged user.
SaveSeen EditAndSaveUnprivileged(const std::string &target)
{
    if (!IsRoot())
        return EditAndSave(target);
    const auto reply = AsNobodyReply([&target] {
        const SaveSeen outcome = EditAndSave(target);
        return std::string(1, outcome.saved ? '1' : '0') + (outcome.modified ? '1' : '0')
            + static_cast<char>('0' + static_cast<int>(outcome.icon)) + outcome.message;
    });
    SaveSeen outcome;
    if (!reply || reply->size() < 3) {
        ADD_FAILURE() << "the unprivileged save did not report back";
        return outcome;
    }
    outcome.saved = (*reply)[0] == '1';
    outcome.modified = (*reply)[1] == '1';
    outcome.icon = static_cast<Icon>((*reply)[2] - '0');
    outcome.message = reply->substr(3);
    return outcome;
}

// Moves this process into a mount namespace of its own, which drops its mounts even if the
// process dies; once.
void UsePrivateMounts()
{
    static const bool privateMounts = ::unshare(CLONE_NEWNS) == 0
        && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    (void)privateMounts;
}

// Mounts a private tmpfs on folder; empty when done, otherwise why it cannot be.
std::string MountTmpfs(const fs::path &folder, const std::string &options)
{
    if (!IsRoot())
        return "mounting a file system needs root";
    UsePrivateMounts();
    if (::mount("tarnwick-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::string("tmpfs cannot be mounted: ") + std::strerror(errno);
    return {};
}

class SaveFaultTest : public tarnwick::testing::TempFolderTest
{
protected:
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(m_dir.c_str(), MNT_DETACH);
        fs::permissions(m_dir, fs::perms::owner_all);
        TempFolderTest::TearDown();
    }

    // The target holding the old image, in a folder the unprivileged user owns.
    fs::path oldFile()
    {
        const fs::path file = m_dir / "a.hex";
        WriteBytes(file, kOld);
        if (IsRoot()) {
            EXPECT_EQ(::chown(m_dir.c_str(), kNobody, kNobody), 0);
            EXPECT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
        }
        return file;
    }

    std::string mount(const std::string &options)
    {
        std::string why = MountTmpfs(m_dir, options);
        m_mounted = why.empty();
        return why;
    }

    // A failed save keeps the old file whole, leaves nothing beside it, keeps Modified set and
    // tells the user which file and why.
    void expectFailed(const SaveSeen &outcome, const fs::path &file, const std::string &reason,
        const std::vector<std::string> &entries, Icon icon = Icon::Critical)
    {
        EXPECT_FALSE(outcome.saved);
        EXPECT_TRUE(outcome.modified);
        EXPECT_EQ(ReadBytes(file), kOld);
        EXPECT_EQ(Entries(m_dir), entries);
        EXPECT_EQ(outcome.icon, icon);
        EXPECT_NE(outcome.message.find(file.string()), std::string::npos) << outcome.message;
        EXPECT_NE(outcome.message.find(reason), std::string::npos) << outcome.message;
    }

    bool m_mounted = false;
};

} // namespace

TEST_F(SaveFaultTest, ReadOnlyFileIsNotReplaced)
{
    const fs::path file = oldFile();
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    expectFailed(EditAndSaveUnprivileged(file.string()), file, "Permission denied", {"a.hex"});
}

TEST_F(SaveFaultTest, ReadOnlyFolderKeepsTheOldFile)
{
    const fs::path file = oldFile();
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    // The file itself may be written, so the failure comes with the offer to write it in place,
    // which the script declines.
    const SaveSeen outcome = EditAndSaveUnprivileged(file.string());
    expectFailed(outcome, file, "Permission denied", {"a.hex"}, Icon::Exclamation);
    EXPECT_NE(outcome.message.find("Write it in place instead?"), std::string::npos)
        << outcome.message;
}

TEST_F(SaveFaultTest, ReadOnlyFileSystemKeepsTheOldFile)
{
    if (const std::string why = mount("size=16k"); !why.empty())
        GTEST_SKIP() << why;
    const fs::path file = m_dir / "a.hex";
    WriteBytes(file, kOld);
    ASSERT_EQ(::mount(nullptr, m_dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    expectFailed(EditAndSave(file.string()), file, "Read-only file system", {"a.hex"});
}

TEST_F(SaveFaultTest, FullFileSystemKeepsTheOldFile)
{
    if (const std::string why = mount("size=16k"); !why.empty())
        GTEST_SKIP() << why;
    const fs::path file = m_dir / "a.hex";
    WriteBytes(file, kOld);
    // Take every free block, so the new image cannot be written.
    const int filler = ::open((m_dir / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(filler, 0);
    const std::string block(1024, 'x');
    while (::write(filler, block.data(), block.size()) > 0) { }
    EXPECT_EQ(errno, ENOSPC);
    ::close(filler);
    expectFailed(EditAndSave(file.string()), file, "No space left on device", {"a.hex", "filler"});
}

TEST_F(SaveFaultTest, FileWrittenInPiecesStopsAtTheFirstFailure)
{
    if (const std::string why = mount("size=16k"); !why.empty())
        GTEST_SKIP() << why;
    const fs::path file = m_dir / "a.Asm";
    WriteBytes(file, kOld);
    // Pieces that fit are written joined; forty pieces of 4 KiB overflow the 16 KiB.
    const auto write = [&file](int count, char fill) {
        return WriteFileAtomic(file.string(), [count, fill](const ByteSink &sink) {
            for (int piece = 0; piece < count; ++piece)
                sink(std::string(4096, static_cast<char>(fill + piece)));
        });
    };
    const auto fits = write(2, 'a');
    EXPECT_FALSE(fits) << fits->reason;
    EXPECT_EQ(ReadBytes(file), std::string(4096, 'a') + std::string(4096, 'b'));

    WriteBytes(file, kOld);
    const auto overflow = write(40, '0');
    ASSERT_TRUE(overflow);
    EXPECT_EQ(overflow->path, file.string());
    EXPECT_EQ(overflow->reason, "No space left on device");
    EXPECT_EQ(ReadBytes(file), kOld);
    EXPECT_EQ(Entries(m_dir), std::vector<std::string>{"a.Asm"});
}

// A save killed at any moment leaves the complete old or the complete new image, and at most
// its own hidden temporary file, which a later save neither needs nor touches.
TEST_F(SaveFaultTest, KilledSaveLeavesOldOrNewImageWhole)
{
    const auto image = [](char fill, int lines) {
        std::string bytes;
        for (int i = 0; i < lines; ++i)
            bytes += ":" + std::string(40, fill) + "\r\n";
        return bytes;
    };
    const std::string first = image('A', 40000), second = image('B', 50000);
    const fs::path file = m_dir / "a.hex";
    WriteBytes(file, first);

    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 40000);
    for (int kill = 0; kill < 25; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int save = 0;; ++save) {
                if (WriteFileAtomic(file.string(), save % 2 ? first : second))
                    ::_exit(2);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child failed on its own";

        const std::string now = ReadBytes(file);
        ASSERT_TRUE(now == first || now == second) << "a mixed image of " << now.size() << " bytes";
        std::vector<std::string> leftovers = Entries(m_dir);
        leftovers.erase(std::find(leftovers.begin(), leftovers.end(), "a.hex"));
        ASSERT_LE(leftovers.size(), 1u);
        for (const std::string &name : leftovers) {
            EXPECT_EQ(name.rfind(".a.hex.", 0), 0u) << name;
            EXPECT_EQ(name.size(), std::string(".a.hex.XXXXXX").size()) << name;
            fs::remove(m_dir / name);
        }
    }

    // What a killed save leaves behind: a later save goes through and leaves it alone.
    const fs::path leftover = m_dir / ".a.hex.Ab12Cd";
    WriteBytes(leftover, "partial");
    const auto failure = WriteFileAtomic(file.string(), kOld);
    EXPECT_FALSE(failure) << failure->reason;
    EXPECT_EQ(ReadBytes(file), kOld);
    EXPECT_EQ(ReadBytes(leftover), "partial");
}

namespace {

// What a path is, as lstat sees it.
char KindOf(const fs::path &file)
{
    struct stat status
    {
    };
    if (::lstat(file.c_str(), &status) != 0)
        return '-';
    switch (status.st_mode & S_IFMT) {
    case S_IFREG:
        return 'f';
    case S_IFLNK:
        return 'l';
    case S_IFCHR:
        return 'c';
    case S_IFIFO:
        return 'p';
    case S_IFSOCK:
        return 's';
    case S_IFDIR:
        return 'd';
    default:
        return '?';
    }
}

struct stat StatusOf(const fs::path &file)
{
    struct stat status
    {
    };
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return status;
}

// Reads everything a descriptor gives until its end, on a thread of its own.
class Reader
{
public:
    explicit Reader(int fd)
        : m_thread([this, fd] {
              char buffer[4096];
              ssize_t n;
              while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                  m_bytes.append(buffer, static_cast<std::size_t>(n));
              ::close(fd);
          })
    {
    }
    std::string bytes()
    {
        m_thread.join();
        return m_bytes;
    }

private:
    std::string m_bytes;
    std::thread m_thread;
};

// A stream socket listening at file; each connection is read to its end.
int ListenAt(const fs::path &file)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, file.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0)
        << std::strerror(errno);
    EXPECT_EQ(::listen(fd, 1), 0);
    return fd;
}

const std::string kNew = ":02000000168313034F\r\n:00000001ff\r\n";

} // namespace

// Device nodes, FIFOs and sockets get the bytes written into them and stay what they were.
TEST_F(SaveFaultTest, DevicesPipesAndSocketsAreWrittenStraight)
{
    // A device node of our own: the null device, made in the test's folder.
    const fs::path device = m_dir / "null-device";
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    {
        const auto failure = WriteFileAtomic(haveDevice ? device.string() : "/dev/null", kNew);
        EXPECT_FALSE(failure) << failure->reason;
        EXPECT_EQ(KindOf(haveDevice ? device : fs::path("/dev/null")), 'c');
    }

    const fs::path fifo = m_dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    {
        const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        // A writer of the test's own until the save is over, so the reader sees no end before.
        const int heldOpen = ::open(fifo.c_str(), O_WRONLY);
        ::fcntl(readEnd, F_SETFL, ::fcntl(readEnd, F_GETFL) & ~O_NONBLOCK);
        Reader reader(readEnd);
        const auto failure = WriteFileAtomic(fifo.string(), kNew);
        ::close(heldOpen);
        EXPECT_FALSE(failure) << failure->reason;
        EXPECT_EQ(reader.bytes(), kNew);
        EXPECT_EQ(KindOf(fifo), 'p');
    }

    const fs::path socketFile = m_dir / "socket";
    {
        const int listener = ListenAt(socketFile);
        std::string received;
        std::thread server([listener, &received] {
            Reader reader(::accept(listener, nullptr, nullptr));
            received = reader.bytes();
        });
        const auto failure = WriteFileAtomic(socketFile.string(), kNew);
        EXPECT_FALSE(failure) << failure->reason;
        server.join();
        ::close(listener);
        EXPECT_EQ(received, kNew);
        EXPECT_EQ(KindOf(socketFile), 's');
    }

    std::vector<std::string> expected{"pipe", "socket"};
    if (haveDevice)
        expected.insert(expected.begin(), "null-device");
    EXPECT_EQ(Entries(m_dir), expected); // nothing replaced, nothing left beside them
}

TEST_F(SaveFaultTest, PipeWithoutAReaderIsRefusedAtOnce)
{
    const fs::path fifo = m_dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const auto failure = WriteFileAtomic(fifo.string(), kNew);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason, "no program is reading from the named pipe");
    EXPECT_EQ(KindOf(fifo), 'p');
    EXPECT_EQ(Entries(m_dir), std::vector<std::string>{"pipe"});
}

// A link is followed to the file it ends at; the links themselves stay as they were.
TEST_F(SaveFaultTest, SymbolicLinksAreFollowedToTheirFile)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<std::string, std::string>> links; // name, where it points
        bool targetExists;
        std::string reason; // empty: saved
    };
    const Case cases[] = {
        {"link to a file", {{"link.hex", "a.hex"}}, true, ""},
        {"chain of links", {{"link.hex", "sub/../middle"}, {"middle", "a.hex"}}, true, ""},
        {"dangling link", {{"link.hex", "a.hex"}}, false, ""},
        {"link to an absolute path", {{"link.hex", "ABSOLUTE"}}, false, ""},
        {"loop", {{"link.hex", "middle"}, {"middle", "link.hex"}}, false,
            "Too many levels of symbolic links"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "sub");
        const fs::path file = m_dir / "a.hex";
        if (c.targetExists)
            WriteBytes(file, kOld);
        for (const auto &[name, to] : c.links)
            fs::create_symlink(to == "ABSOLUTE" ? file.string() : to, m_dir / name);

        const auto failure = WriteFileAtomic((m_dir / "link.hex").string(), kNew);
        std::vector<std::string> expected{"link.hex", "sub"};
        for (const auto &[name, to] : c.links) {
            EXPECT_EQ(KindOf(m_dir / name), 'l') << name;
            if (name != "link.hex")
                expected.push_back(name);
        }
        if (c.reason.empty()) {
            EXPECT_FALSE(failure) << failure->reason;
            EXPECT_EQ(KindOf(file), 'f');
            EXPECT_EQ(ReadBytes(file), kNew);
            expected.push_back("a.hex");
        } else {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->reason, c.reason);
            EXPECT_EQ(failure->path, (m_dir / "link.hex").string());
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Entries(m_dir), expected);
    }
}

// Every name of a hard-linked file shows the new content, and the file stays one file.
TEST_F(SaveFaultTest, HardLinkedFileKeepsAllItsNames)
{
    const fs::path file = m_dir / "a.hex", other = m_dir / "other.hex";
    WriteBytes(file, kOld);
    fs::create_hard_link(file, other);
    const ino_t inode = StatusOf(file).st_ino;

    const auto failure = WriteFileAtomic(file.string(), kNew);
    EXPECT_FALSE(failure) << failure->reason;
    EXPECT_EQ(ReadBytes(file), kNew);
    EXPECT_EQ(ReadBytes(other), kNew);
    EXPECT_EQ(StatusOf(file).st_ino, inode);
    EXPECT_EQ(StatusOf(other).st_nlink, 2u);
    EXPECT_EQ(Entries(m_dir), (std::vector<std::string>{"a.hex", "other.hex"}));

    // Shorter content leaves nothing of the longer old content behind.
    EXPECT_FALSE(WriteFileAtomic(other.string(), "x"));
    EXPECT_EQ(ReadBytes(file), "x");
}

// The longest names the file system takes, in ASCII and in UTF-8, are saved like any other.
TEST_F(SaveFaultTest, LongestNamesCanBeSaved)
{
    std::string umlauts;
    for (int i = 0; i < 125; ++i)
        umlauts += "\xC3\xBC";
    const std::string names[] = {std::string(251, 'a') + ".hex", umlauts + "a.hex"};
    for (const std::string &name : names) {
        SCOPED_TRACE(name.size());
        ASSERT_EQ(name.size(), 255u);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        const fs::path file = m_dir / name;
        WriteBytes(file, kOld);
        ASSERT_EQ(ReadBytes(file), kOld);
        const auto failure = WriteFileAtomic(file.string(), kNew);
        EXPECT_FALSE(failure) << failure->reason;
        EXPECT_EQ(ReadBytes(file), kNew);
        EXPECT_EQ(Entries(m_dir), std::vector<std::string>{name});
    }
}

// A save keeps the file's owner, group and mode: by a new file as root, in place otherwise.
TEST_F(SaveFaultTest, AnotherOwnersFileKeepsItsOwner)
{
    if (!IsRoot())
        GTEST_SKIP() << "making another user's file needs root";
    const fs::path file = m_dir / "a.hex";
    struct Case
    {
        const char *name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool unprivileged; // saved by a child that has become nobody
    };
    const Case cases[] = {
        {"saved by root", kNobody, kNobody, 0640, false},
        {"saved by a group member", 0, kNobody, 0664, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        WriteBytes(file, kOld);
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        ASSERT_EQ(::chmod(m_dir.c_str(), 0777), 0);
        const SaveSeen outcome =
            c.unprivileged ? EditAndSaveUnprivileged(file.string()) : EditAndSave(file.string());
        EXPECT_TRUE(outcome.saved) << outcome.message;
        EXPECT_EQ(ReadBytes(file), kNew);
        const struct stat status = StatusOf(file);
        EXPECT_EQ(status.st_uid, c.owner);
        EXPECT_EQ(status.st_gid, c.group);
        EXPECT_EQ(status.st_mode & 07777, c.mode);
        EXPECT_EQ(Entries(m_dir), std::vector<std::string>{"a.hex"});
    }
}

// SIGINT, SIGTERM or SIGHUP in the middle of a save: the save cleans up, then the signal ends
// the program as it would have. Each save is stopped after its first piece reached the disk.
TEST_F(SaveFaultTest, SignalDuringSaveLeavesTheOldFile)
{
    struct Case
    {
        int signal;
        bool hardLinked; // written in place, so the old content must be put back
    };
    const Case cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, true}, {SIGTERM, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.hardLinked ? ", hard-linked" : ""));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        const fs::path file = m_dir / "a.hex";
        WriteBytes(file, kOld);
        std::vector<std::string> names{"a.hex"};
        if (c.hardLinked) {
            fs::create_hard_link(file, m_dir / "b.hex");
            names.push_back("b.hex");
        }
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WriteFileAtomic(file.string(), [&](const ByteSink &sink) {
                sink(std::string(100000, 'N'));
                // Held back until the wait below, so it cannot slip in before the wait starts.
                sigset_t held, before;
                sigemptyset(&held);
                sigaddset(&held, c.signal);
                ::sigprocmask(SIG_BLOCK, &held, &before);
                if (::write(ready[1], "r", 1) != 1)
                    ::_exit(3); // the parent then reads no byte and says so
                ::sigsuspend(&before);
                ::sigprocmask(SIG_SETMASK, &before, nullptr);
                sink(std::string(100000, 'M'));
            });
            ::_exit(0); // reached only if the signal did not end the program
        }
        ::close(ready[1]); // so a child that ends early is seen, not waited for
        char byte = 0;
        const bool reached = ::read(ready[0], &byte, 1) == 1;
        ::kill(child, c.signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);
        ASSERT_TRUE(reached) << "the save ended before its first piece, status " << status;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        for (const std::string &name : names)
            EXPECT_EQ(ReadBytes(m_dir / name), kOld) << name;
        EXPECT_EQ(Entries(m_dir), names);
    }
}

// Another program changes the file after it was opened: the save asks first, and No keeps
// that program's file and the unsaved rows. The leave question's Yes asks the same.
TEST_F(SaveFaultTest, FileChangedOnDiskIsNotOverwrittenUnasked)
{
    const std::string theirs = ":00000001FF\r\n";
    struct Case
    {
        const char *name;
        std::function<void(const fs::path &)> change; // empty: nothing changes
        bool leaving;                                 // through the leave question
        std::deque<Answer> answers;
        bool asked, written;
    };
    const auto rewrite = [&theirs](const fs::path &file) { WriteBytes(file, theirs); };
    const auto replace = [](const fs::path &file) {
        // The same bytes and time, but a new file put in by rename.
        const fs::path copy = file.string() + ".new";
        fs::copy_file(file, copy);
        struct stat old = StatusOf(file);
        const timespec times[2] = {old.st_atim, old.st_mtim};
        ::utimensat(AT_FDCWD, copy.c_str(), times, 0);
        fs::rename(copy, file);
    };
    const Case cases[] = {
        {"unchanged", {}, false, {}, false, true},
        {"rewritten, No", rewrite, false, {Answer::No}, true, false},
        {"rewritten, Yes", rewrite, false, {Answer::Yes}, true, true},
        {"replaced by rename, No", replace, false, {Answer::No}, true, false},
        {"leaving: Yes, then No", rewrite, true, {Answer::Yes, Answer::No}, true, false},
        {"leaving: Yes, then Yes", rewrite, true, {Answer::Yes, Answer::Yes}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = m_dir / "a.hex";
        WriteBytes(file, kOld);
        Workspace ws;
        ScriptedPrompter prompter;
        StartUp(ws, prompter);
        ASSERT_TRUE(OpenPath(ws, prompter, file.string()));
        ws.Rows.replace(1, "0002  :00000001ff");
        ws.Modified = true;
        if (c.change)
            c.change(file);
        const std::string before = ReadBytes(file);
        prompter.answers = c.answers;
        const bool saved = c.leaving ? ConfirmLeave(ws, prompter)
                                     : SaveToCurrentPath(ws, prompter) == SaveOutcome::Saved;

        EXPECT_EQ(saved, c.written);
        EXPECT_EQ(ws.Modified, !c.written);
        EXPECT_EQ(ReadBytes(file), c.written ? kNew : before);
        // Named as the save question names it: as the File Name box shows it.
        const std::string question =
            ws.FileName + " has changed on disk since it was opened or saved. Overwrite it?";
        const auto asked = std::find_if(prompter.questions.begin(), prompter.questions.end(),
            [&question](const auto &q) { return q.text == question; });
        EXPECT_EQ(asked != prompter.questions.end(), c.asked);
        // Enter keeps the other program's file.
        if (asked != prompter.questions.end()) {
            EXPECT_EQ(DefaultAnswer(asked->buttons), Answer::No);
        }
        EXPECT_EQ(Entries(m_dir), std::vector<std::string>{"a.hex"});

        // The program's own save is no outside change: the next save asks nothing.
        if (c.written) {
            const std::size_t questions = prompter.questions.size();
            EXPECT_EQ(SaveToCurrentPath(ws, prompter), SaveOutcome::Saved);
            EXPECT_EQ(prompter.questions.size(), questions);
        }
    }
}

namespace {

// Forwards every call and notes the ones that decide durability, naming descriptors by the
// file they were opened on. A test may act before a noted call, or make every such call fail.
class RecordingCalls : public FileCalls
{
public:
    std::vector<std::string> calls;
    std::function<void(const std::string &call)> before; // run before each noted call
    std::map<std::string, int> failing;                  // a call and the errno it fails with

    int openAt(int folderFd, const char *name, int flags, mode_t mode) override
    {
        const int fd = FileCalls::openAt(folderFd, name, flags, mode);
        if (fd >= 0)
            m_names[fd] = (flags & O_DIRECTORY) ? "folder" : Label(name);
        return fd;
    }
    ssize_t write(int fd, const void *data, std::size_t size) override
    {
        const std::string call = "write " + m_names[fd];
        if (calls.empty() || calls.back() != call) { // one entry for a run of writes
            note(call);
        }
        if (fails(call))
            return -1;
        return FileCalls::write(fd, data, size);
    }
    int fsync(int fd) override
    {
        const std::string call = "fsync " + m_names[fd];
        note(call);
        return fails(call) ? -1 : FileCalls::fsync(fd);
    }
    int renameAt(int fromFolderFd, const char *from, int toFolderFd, const char *to) override
    {
        note("rename " + Label(from) + " " + Label(to));
        return FileCalls::renameAt(fromFolderFd, from, toFolderFd, to);
    }
    int renameNoReplaceAt(
        int fromFolderFd, const char *from, int toFolderFd, const char *to) override
    {
        note("rename " + Label(from) + " " + Label(to));
        return FileCalls::renameNoReplaceAt(fromFolderFd, from, toFolderFd, to);
    }
    int unlinkAt(int folderFd, const char *name) override
    {
        note("unlink " + Label(name));
        return FileCalls::unlinkAt(folderFd, name);
    }

    std::string temporaryName; // the last temporary file opened, as it was spelt
    std::string keptName;      // the last kept copy named, as it was spelt

private:
    void note(const std::string &call)
    {
        if (before)
            before(call);
        calls.push_back(call);
    }
    bool fails(const std::string &call)
    {
        const auto found = failing.find(call);
        if (found == failing.end())
            return false;
        errno = found->second;
        return true;
    }

    // Temporary names vary; they are recorded as "temporary" (or "kept" for a kept copy) and
    // kept whole on the side.
    std::string Label(const std::string &name)
    {
        if (name.size() > 12 && name.front() == '.'
            && name.compare(name.size() - 12, 6, ".kept-") == 0) {
            keptName = name;
            return "kept";
        }
        if (name.size() > 7 && name.front() == '.' && name.compare(name.size() - 7, 1, ".") == 0) {
            temporaryName = name;
            return "temporary";
        }
        const auto slash = name.rfind('/');
        return slash == std::string::npos ? name : "folder";
    }

    std::map<int, std::string> m_names;
};

} // namespace

// The data must be on disk before the rename makes it the file, and the rename on disk before
// the save counts as done; a killed process keeps the page cache, so only the calls show it.
TEST_F(SaveFaultTest, DataReachesTheDiskBeforeTheRenameAndTheRenameAfter)
{
    const fs::path file = m_dir / "a.hex";
    WriteBytes(file, kOld);
    struct Case
    {
        const char *name;
        bool hardLinked;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"replaced", false,
            {"write temporary", "fsync temporary", "rename temporary a.hex", "fsync folder"}},
        // The old content's copy is whole and on disk before it is named a kept copy, and that
        // name is on disk before the file is touched.
        {"written in place", true,
            {"write temporary", "fsync temporary", "rename temporary kept", "fsync folder",
                "write a.hex", "fsync a.hex", "unlink kept", "fsync folder"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.hardLinked)
            fs::create_hard_link(file, m_dir / "b.hex");
        RecordingCalls recorder;
        std::optional<FileStamp> written;
        const auto failure = WriteFileAtomic(
            file.string(), [](const ByteSink &sink) { sink(kNew); }, &written, recorder);
        EXPECT_FALSE(failure) << failure->reason;
        EXPECT_EQ(recorder.calls, c.calls);
        EXPECT_EQ(ReadBytes(file), kNew);
        EXPECT_EQ(written, StampOf(file.string()));
    }
}

// A temporary name fits the file system's limit and is cut between UTF-8 characters.
TEST_F(SaveFaultTest, TemporaryNamesAreShortenedWhole)
{
    std::string umlauts;
    for (int i = 0; i < 125; ++i)
        umlauts += "\xC3\xBC";
    const fs::path file = m_dir / (umlauts + "a.hex");
    RecordingCalls recorder;
    EXPECT_FALSE(WriteFileAtomic(
        file.string(), [](const ByteSink &sink) { sink(kNew); }, nullptr, recorder));
    // "." + 123 whole umlauts (246 bytes; 247 would split one) + ".XXXXXX".
    EXPECT_EQ(recorder.temporaryName.size(), 254u);
    EXPECT_EQ(recorder.temporaryName.substr(0, 247), "." + umlauts.substr(0, 246));
}

namespace {

// Everything a save could change about a path, as one line: kind, owner, group, mode, the
// bytes (of a file) or where it points (a link), and every extended attribute, ACLs included.
std::string FactsOf(const fs::path &file)
{
    struct stat status
    {
    };
    if (::lstat(file.c_str(), &status) != 0)
        return "missing";
    std::ostringstream facts;
    facts << KindOf(file) << " " << status.st_uid << ":" << status.st_gid << " " << std::oct
          << (status.st_mode & 07777) << std::dec;
    if (S_ISREG(status.st_mode))
        facts << " [" << ReadBytes(file) << "]";
    if (S_ISLNK(status.st_mode))
        facts << " -> " << fs::read_symlink(file).string();
    std::vector<char> names(65536);
    const ssize_t listed = ::llistxattr(file.c_str(), names.data(), names.size());
    std::vector<std::string> attributes;
    for (ssize_t at = 0; at < listed; at += static_cast<ssize_t>(std::strlen(&names[at])) + 1) {
        std::string value(65536, '\0');
        const ssize_t length = ::lgetxattr(file.c_str(), &names[at], value.data(), value.size());
        value.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
        std::ostringstream hex;
        for (const unsigned char byte : value)
            hex << std::hex << static_cast<int>(byte) << ".";
        attributes.push_back(std::string(&names[at]) + "=" + hex.str());
    }
    std::sort(attributes.begin(), attributes.end());
    for (const std::string &attribute : attributes)
        facts << " " << attribute;
    return facts.str();
}

// The facts of every path under folder, by its path relative to folder.
std::map<std::string, std::string> FactsUnder(const fs::path &folder)
{
    std::map<std::string, std::string> facts;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        facts[entry.path().lexically_relative(folder).string()] = FactsOf(entry.path());
    return facts;
}

// An ACL as the system stores it in system.posix_acl_access: version 2, then each entry's tag,
// permissions and id, in the order the system requires (by tag, then id).
std::string AclValue(
    const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>> &entries)
{
    std::string value;
    const auto put = [&value](std::uint32_t number, int bytes) {
        for (int i = 0; i < bytes; ++i)
            value.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
    };
    put(2, 4);
    for (const auto &[tag, permissions, id] : entries) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    }
    return value;
}
constexpr std::uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10,
                        kOther = 0x20, kGroup = 0x08;
constexpr std::uint32_t kNoId = 0xFFFFFFFF;

// Runs save in a child that has become nobody and hands back what it returned.
std::optional<IoFailure> AsNobody(const std::function<std::optional<IoFailure>()> &save)
{
    const auto reply = AsNobodyReply([&save] {
        const auto failure = save();
        return failure ? std::to_string(static_cast<int>(failure->kind)) + failure->path + "\n"
                + failure->reason
                       : std::string();
    });
    if (!reply)
        return IoFailure{"", "the child did not report back", IoAction::Save};
    if (reply->empty())
        return std::nullopt;
    const auto newline = reply->find('\n');
    return IoFailure{reply->substr(1, newline - 1), reply->substr(newline + 1), IoAction::Save,
        static_cast<IoFailureKind>((*reply)[0] - '0')};
}

} // namespace

// In a sticky folder anyone may write to, a link is followed only when the caller or the
// folder's owner owns it, and a file with several names is written only by its owner, as the
// kernel's protection would have it even where it is turned off. Refused saves touch nothing.
TEST_F(SaveFaultTest, SharedFolderLinksAreFollowedOnlyAsTheKernelWould)
{
    if (!IsRoot())
        GTEST_SKIP() << "planting links and files owned by another user needs root";
    struct Plant
    {
        std::string name, to; // to: a link's target, or "=FILE" for a hard link to FILE
        uid_t owner;          // of a link
    };
    struct Case
    {
        const char *name;
        mode_t folderMode;
        uid_t folderOwner;
        std::vector<Plant> plants;
        std::string saved;   // the path saved, under the test's folder
        std::string changed; // the path that gets the new bytes; empty when refused
        std::string reason;  // empty when saved
    };
    const std::string foreignLink = tarnwick::io::kForeignLinkReason;
    const std::string foreignFile = "it has other hard links and another user owns it";
    const Case cases[] = {
        {"planted link to root's file", 01777, 0, {{"fw.hex", "../secret/shadow", kNobody}},
            "shared/fw.hex", "", foreignLink},
        {"planted dangling link", 01777, 0, {{"new.hex", "../secret/planted", kNobody}},
            "shared/new.hex", "", foreignLink},
        {"planted link to a folder, on the way", 01777, 0, {{"dir", "../secret", kNobody}},
            "shared/dir/shadow", "", foreignLink},
        {"planted link in a third user's shared folder", 01777, 1,
            {{"fw.hex", "../secret/shadow", kNobody}}, "shared/fw.hex", "", foreignLink},
        {"planted link behind the caller's own", 01777, 0,
            {{"mine.hex", "fw.hex", 0}, {"fw.hex", "../secret/shadow", kNobody}}, "shared/mine.hex",
            "", foreignLink},
        {"another user's file with a second name", 01777, 0, {{"fw.hex", "=theirs/fw.hex", 0}},
            "shared/fw.hex", "", foreignFile},
        {"the caller's own link", 01777, 0, {{"fw.hex", "../secret/shadow", 0}}, "shared/fw.hex",
            "secret/shadow", ""},
        {"the folder owner's link", 01777, kNobody, {{"fw.hex", "../secret/shadow", kNobody}},
            "shared/fw.hex", "secret/shadow", ""},
        {"a folder that is not sticky", 0777, 0, {{"fw.hex", "../secret/shadow", kNobody}},
            "shared/fw.hex", "secret/shadow", ""},
        {"the caller's own file with a second name", 01777, 0, {{"fw.hex", "=secret/shadow", 0}},
            "shared/fw.hex", "secret/shadow", ""},
        {"a device through the caller's own link", 01777, 0, {{"fw.hex", "../null-device", 0}},
            "shared/fw.hex", "null-device", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "shared");
        fs::create_directories(m_dir / "secret");
        fs::create_directories(m_dir / "theirs");
        ASSERT_EQ(::chmod((m_dir / "secret").c_str(), 0700), 0);
        WriteBytes(m_dir / "secret" / "shadow", "root:secret\n");
        ASSERT_EQ(::chmod((m_dir / "secret" / "shadow").c_str(), 0600), 0);
        WriteBytes(m_dir / "theirs" / "fw.hex", kOld);
        ASSERT_EQ(::chown((m_dir / "theirs" / "fw.hex").c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::mknod((m_dir / "null-device").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
        for (const Plant &plant : c.plants) {
            const fs::path name = m_dir / "shared" / plant.name;
            if (plant.to.front() == '=') {
                fs::create_hard_link(m_dir / plant.to.substr(1), name); // owned as its file
                continue;
            }
            fs::create_symlink(plant.to, name);
            ASSERT_EQ(::lchown(name.c_str(), plant.owner, plant.owner), 0);
        }
        ASSERT_EQ(::chown((m_dir / "shared").c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod((m_dir / "shared").c_str(), c.folderMode), 0);
        std::map<std::string, std::string> expected = FactsUnder(m_dir);

        const bool changesBytes = !c.changed.empty() && KindOf(m_dir / c.changed) == 'f';
        const std::string oldBytes = changesBytes ? ReadBytes(m_dir / c.changed) : "";

        const auto failure = WriteFileAtomic((m_dir / c.saved).string(), kNew);
        if (c.reason.empty()) {
            EXPECT_FALSE(failure) << failure->reason;
            if (changesBytes) {
                std::string &facts = expected[c.changed];
                facts.replace(
                    facts.find("[" + oldBytes + "]"), oldBytes.size() + 2, "[" + kNew + "]");
            }
            // A second name of the same file shows the same.
            for (const Plant &plant : c.plants)
                if (plant.to.front() == '=')
                    expected["shared/" + plant.name] = expected[c.changed];
        } else {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->path, (m_dir / c.saved).string());
            EXPECT_NE(failure->reason.find(c.reason), std::string::npos) << failure->reason;
        }
        EXPECT_EQ(FactsUnder(m_dir), expected);
    }
}

// A link renamed over the target while the save runs cannot lead the save to the file it
// points to: a file written in place is written through the descriptor that was checked, and a
// replaced file's rename replaces the link itself.
TEST_F(SaveFaultTest, LinkSwappedInMidSaveCannotRedirectIt)
{
    struct Case
    {
        const char *name;
        bool hardLinked;
        std::string swapAt; // the call before which the link takes the name
    };
    const Case cases[] = {
        {"written in place, swapped while the copy is made", true, "write temporary"},
        {"written in place, swapped before the file is written", true, "write a.hex"},
        {"replaced, swapped while the new file is written", false, "write temporary"},
        {"replaced, swapped before the rename", false, "rename temporary a.hex"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        const fs::path file = m_dir / "a.hex", secret = m_dir / "secret";
        WriteBytes(file, kOld);
        WriteBytes(secret, "root:secret\n");
        ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
        if (c.hardLinked)
            fs::create_hard_link(file, m_dir / "b.hex");
        fs::create_symlink("secret", m_dir / "swap");
        std::map<std::string, std::string> expected = FactsUnder(m_dir);
        const std::string fileFacts = expected["a.hex"];

        RecordingCalls recorder;
        bool swapped = false;
        recorder.before = [&](const std::string &call) {
            if (call == c.swapAt && !swapped)
                swapped = ::rename((m_dir / "swap").c_str(), file.c_str()) == 0;
        };
        const auto failure = WriteFileAtomic(
            file.string(), [](const ByteSink &sink) { sink(kNew); }, nullptr, recorder);
        EXPECT_TRUE(swapped);
        EXPECT_FALSE(failure) << failure->reason;

        // The link went where the save examined the file; the secret is as it was.
        const std::string linkFacts = expected["swap"];
        expected.erase("swap");
        std::string written = fileFacts;
        written.replace(written.find("[" + kOld + "]"), kOld.size() + 2, "[" + kNew + "]");
        if (c.hardLinked) {
            expected["a.hex"] = linkFacts;
            expected["b.hex"] = written; // the file examined got the new bytes
        } else {
            expected["a.hex"] = written; // the rename replaced the link
        }
        EXPECT_EQ(KindOf(file), c.hardLinked ? 'l' : 'f');
        EXPECT_EQ(FactsUnder(m_dir), expected);
    }
}

// Two saves of one hard-linked file at once take turns: the file is always one whole image,
// never a mix, and both saves succeed.
TEST_F(SaveFaultTest, ConcurrentInPlaceSavesTakeTurns)
{
    const auto image = [](char fill, int lines) {
        std::string bytes;
        for (int i = 0; i < lines; ++i)
            bytes += ":" + std::string(40, fill) + "\r\n";
        return bytes;
    };
    const std::string images[] = {image('A', 20000), image('B', 15000)};
    const fs::path file = m_dir / "a.hex", other = m_dir / "b.hex";
    WriteBytes(file, kOld);
    fs::create_hard_link(file, other);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t children[2];
        for (int i = 0; i < 2; ++i) {
            children[i] = ::fork();
            ASSERT_GE(children[i], 0);
            if (children[i] == 0) {
                ::close(go[1]);
                char byte;
                // Both start when the pipe closes: the read ends then, with or without a byte.
                const ssize_t started = ::read(go[0], &byte, 1);
                (void)started;
                ::_exit(WriteFileAtomic((i ? other : file).string(), images[i]) ? 2 : 0);
            }
        }
        ::close(go[0]);
        ::close(go[1]);
        for (const pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        const std::string now = ReadBytes(file);
        ASSERT_TRUE(now == images[0] || now == images[1]) << "a mix of " << now.size() << " bytes";
        ASSERT_EQ(StatusOf(file).st_ino, StatusOf(other).st_ino);
        ASSERT_EQ(Entries(m_dir), (std::vector<std::string>{"a.hex", "b.hex"}));
    }
}

// When neither the new content nor the old can be written to the file, the hidden copy of the
// old content stays, and the message says where it is.
TEST_F(SaveFaultTest, FailedCopyBackNamesTheKeptCopy)
{
    const fs::path file = m_dir / "a.hex";
    WriteBytes(file, kOld);
    fs::create_hard_link(file, m_dir / "b.hex");
    auto expected = FactsUnder(m_dir);
    RecordingCalls recorder;
    recorder.failing["write a.hex"] = ENOSPC; // the new content and the old one both fail
    const auto failure = WriteFileAtomic(
        file.string(), [](const ByteSink &sink) { sink(kNew); }, nullptr, recorder);
    ASSERT_TRUE(failure);
    // Named as kept copies are: ".a.hex.kept-" and six letters or digits.
    ASSERT_EQ(recorder.keptName.size(), std::string(".a.hex.kept-XXXXXX").size());
    ASSERT_EQ(recorder.keptName.rfind(".a.hex.kept-", 0), 0u) << recorder.keptName;
    const fs::path kept = m_dir / recorder.keptName;
    EXPECT_EQ(failure->path, file.string());
    EXPECT_EQ(
        failure->reason, "No space left on device; the old content is kept in " + kept.string());
    EXPECT_EQ(FindKeptCopies(file.string()), std::vector<std::string>{kept.string()});
    // The copy: the caller's, readable by the caller alone, holding the old bytes.
    expected[recorder.keptName] = "f " + std::to_string(::geteuid()) + ":"
        + std::to_string(::getegid()) + " 600 [" + kOld + "]";
    EXPECT_EQ(FactsUnder(m_dir), expected);
}

// A replaced file keeps its ACL and extended attributes, and gains none from its folder: the
// permissions after a save are those before.
TEST_F(SaveFaultTest, AclAndAttributesTravelWithTheContent)
{
    const std::string withNamedUser = AclValue({{kUserObj, 6, kNoId}, {kUser, 6, kNobody},
        {kGroupObj, 4, kNoId}, {kMask, 4, kNoId}, {kOther, 4, kNoId}});
    const std::string folderDefault = AclValue({{kUserObj, 7, kNoId}, {kUser, 7, kNobody},
        {kGroupObj, 7, kNoId}, {kGroup, 7, kNobody}, {kMask, 7, kNoId}, {kOther, 5, kNoId}});
    struct Case
    {
        const char *name;
        std::string fileAcl, folderDefaultAcl; // empty: none
        std::vector<std::pair<std::string, std::string>> attributes;
    };
    const Case cases[] = {
        {"ACL with a narrow mask and attributes", withNamedUser, "",
            {{"user.origin", "gpasm"}, {"user.empty", ""}}},
        {"ACL with a narrow mask, folder granting write", withNamedUser, folderDefault, {}},
        {"no ACL, folder granting write", "", folderDefault, {{"user.origin", "x"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        const fs::path file = m_dir / "a.hex";
        WriteBytes(file, kOld);
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        for (const auto &[name, value] : c.attributes) {
            if (::setxattr(file.c_str(), name.c_str(), value.data(), value.size(), 0) != 0)
                GTEST_SKIP() << "the file system keeps no extended attributes: "
                             << std::strerror(errno);
        }
        if (!c.fileAcl.empty()
            && ::setxattr(
                   file.c_str(), "system.posix_acl_access", c.fileAcl.data(), c.fileAcl.size(), 0)
                != 0)
            GTEST_SKIP() << "the file system keeps no ACLs: " << std::strerror(errno);
        if (!c.folderDefaultAcl.empty()) {
            ASSERT_EQ(::setxattr(m_dir.c_str(), "system.posix_acl_default",
                          c.folderDefaultAcl.data(), c.folderDefaultAcl.size(), 0),
                0)
                << std::strerror(errno);
        }
        const std::string before = FactsOf(file);
        const ino_t inode = StatusOf(file).st_ino;

        const auto failure = WriteFileAtomic(file.string(), kNew);
        EXPECT_FALSE(failure) << failure->reason;
        EXPECT_NE(StatusOf(file).st_ino, inode); // replaced, not written in place
        std::string expected = before;
        expected.replace(expected.find("[" + kOld + "]"), kOld.size() + 2, "[" + kNew + "]");
        EXPECT_EQ(FactsOf(file), expected);
        EXPECT_EQ(Entries(m_dir), std::vector<std::string>{"a.hex"});
    }
}

// A file the user may write, where no file can replace it whole, is refused and left as it
// was, with a failure the front ends can tell from others.
TEST_F(SaveFaultTest, FileThatCannotBeReplacedWholeIsRefused)
{
    if (!IsRoot())
        GTEST_SKIP() << "saving as another user and bind mounts need root";
    const fs::path file = m_dir / "a.hex";
    // The folder: nobody may write the file but not the folder holding it.
    {
        WriteBytes(file, kOld);
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
        const auto before = FactsUnder(m_dir);
        const auto failure = AsNobody([&file] { return WriteFileAtomic(file.string(), kNew); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, IoFailureKind::CannotReplaceWhole);
        EXPECT_EQ(failure->path, file.string());
        EXPECT_EQ(failure->reason.rfind("Permission denied: no temporary file can be made", 0), 0u)
            << failure->reason;
        EXPECT_EQ(FactsUnder(m_dir), before);

        // Written in place on purpose, it keeps its inode and everything but its bytes.
        const ino_t inode = StatusOf(file).st_ino;
        const auto inPlace = AsNobody([&file] { return WriteFileInPlace(file.string(), kNew); });
        EXPECT_FALSE(inPlace) << inPlace->reason;
        auto expected = before;
        expected["a.hex"].replace(
            expected["a.hex"].find("[" + kOld + "]"), kOld.size() + 2, "[" + kNew + "]");
        EXPECT_EQ(FactsUnder(m_dir), expected);
        EXPECT_EQ(StatusOf(file).st_ino, inode);
        WriteBytes(file, kOld);
    }
    // A file mounted on its own, as containers get them.
    {
        const fs::path mounted = m_dir / "b.hex";
        WriteBytes(mounted, "");
        UsePrivateMounts();
        if (::mount(file.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0)
            GTEST_SKIP() << "bind mounts are not permitted here: " << std::strerror(errno);
        const auto before = FactsUnder(m_dir);
        const auto failure = WriteFileAtomic(mounted.string(), kNew);
        const auto after = FactsUnder(m_dir);
        const auto inPlace = WriteFileInPlace(mounted.string(), kNew);
        const std::string writtenThrough = ReadBytes(mounted);
        ::umount2(mounted.c_str(), MNT_DETACH);
        EXPECT_FALSE(inPlace) << inPlace->reason;
        EXPECT_EQ(writtenThrough, kNew);
        EXPECT_EQ(ReadBytes(file), kNew); // the file mounted there is the one written
        EXPECT_EQ(ReadBytes(mounted), "");
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, IoFailureKind::CannotReplaceWhole);
        EXPECT_EQ(
            failure->reason.rfind("Device or resource busy: the file cannot be replaced", 0), 0u)
            << failure->reason;
        EXPECT_EQ(after, before);
    }
}

// A save written in place on purpose keeps the old content in memory and writes it back when
// the save fails; when that fails too, the message says the file may be damaged.
TEST_F(SaveFaultTest, FailedInPlaceSaveOnPurposePutsTheOldContentBack)
{
    struct Case
    {
        const char *name;
        int failingFlushes; // of the file, each with EIO
        std::string reason;
    };
    const Case cases[] = {
        {"the new content fails, the old goes back", 1, "Input/output error"},
        {"putting the old content back fails too", 2,
            "Input/output error; putting the old content back failed too, so the file may be "
            "damaged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = m_dir / "a.hex";
        WriteBytes(file, kOld);
        RecordingCalls recorder;
        int flushes = 0;
        recorder.failing["fsync a.hex"] = EIO;
        recorder.before = [&](const std::string &call) {
            if (call == "fsync a.hex" && ++flushes > c.failingFlushes)
                recorder.failing.clear();
        };
        const auto failure = WriteFileInPlace(
            file.string(), [](const ByteSink &sink) { sink(kNew + kNew); }, nullptr, recorder);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->reason, c.reason);
        EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"write a.hex", "fsync a.hex", "write a.hex", "fsync a.hex"}));
        EXPECT_EQ(ReadBytes(file), kOld); // by the page cache, when not yet on disk
        EXPECT_EQ(Entries(m_dir), std::vector<std::string>{"a.hex"});
    }
}

// A file that cannot be replaced whole (here a file mounted on its own) is offered to be written
// in place: the offer tells the failure and warns, declining leaves the file, and Yes writes it
// through the same inode.
TEST_F(SaveFaultTest, SaveOffersWritingInPlaceWhereTheFileCannotBeReplaced)
{
    if (!IsRoot())
        GTEST_SKIP() << "bind mounts need root";
    const fs::path file = m_dir / "a.hex";
    const fs::path mounted = m_dir / "b.hex";
    WriteBytes(file, kOld);
    WriteBytes(mounted, "");
    UsePrivateMounts();
    if (::mount(file.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "bind mounts are not permitted here: " << std::strerror(errno);
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "accepted" : "declined");
        Workspace ws;
        ScriptedPrompter prompter;
        StartUp(ws, prompter);
        ASSERT_TRUE(OpenPath(ws, prompter, mounted.string()));
        ws.Rows.replace(1, "0002  :00000001ff");
        ws.Modified = true;
        const ino_t inode = StatusOf(mounted).st_ino;
        prompter.answers = {answer};
        const SaveOutcome outcome = SaveToCurrentPath(ws, prompter);

        ASSERT_EQ(prompter.questions.size(), 1u);
        const auto &offer = prompter.questions[0];
        EXPECT_EQ(offer.text.rfind("Cannot save " + mounted.string()
                          + "\nDevice or resource busy: the file cannot be replaced",
                      0),
            0u)
            << offer.text;
        EXPECT_NE(offer.text.find("Write it in place instead? If the program or the computer "
                                  "stops during the write, the file is left damaged."),
            std::string::npos)
            << offer.text;
        EXPECT_EQ(offer.buttons, Buttons::YesNoDefaultNo);
        EXPECT_EQ(offer.icon, Icon::Exclamation);
        EXPECT_EQ(outcome, answer == Answer::Yes ? SaveOutcome::Saved : SaveOutcome::Failed);
        EXPECT_EQ(ws.Modified, answer != Answer::Yes);
        EXPECT_EQ(ReadBytes(mounted), answer == Answer::Yes ? kNew : kOld);
        EXPECT_EQ(StatusOf(mounted).st_ino, inode);
        EXPECT_EQ(Entries(m_dir), (std::vector<std::string>{"a.hex", "b.hex"}));
    }
    ::umount2(mounted.c_str(), MNT_DETACH);
    EXPECT_EQ(ReadBytes(file), kNew); // the file mounted there is the one written
}

// Kept copies are found by their own name: a leftover of the rename path is a partial new file
// and never one, and neither is a link, a folder or another user's file.
TEST_F(SaveFaultTest, KeptCopiesAreFoundByTheirOwnName)
{
    const fs::path file = m_dir / "a.hex";
    WriteBytes(file, kOld);
    enum class Kind { File, Link, Folder, OtherUsers };
    struct Case
    {
        const char *name;
        std::string entry;
        Kind kind;
        bool found;
    };
    const Case cases[] = {
        {"a kept copy", ".a.hex.kept-Ab12Cd", Kind::File, true},
        {"the rename path's leftover", ".a.hex.Ab12Cd", Kind::File, false},
        {"another file's kept copy", ".b.hex.kept-Ab12Cd", Kind::File, false},
        {"a suffix one short", ".a.hex.kept-Ab12C", Kind::File, false},
        {"a suffix one long", ".a.hex.kept-Ab12Cde", Kind::File, false},
        {"a dot in the suffix", ".a.hex.kept-Ab.2Cd", Kind::File, false},
        {"a link", ".a.hex.kept-Ab12Cd", Kind::Link, false},
        {"a folder", ".a.hex.kept-Ab12Cd", Kind::Folder, false},
        {"another user's file", ".a.hex.kept-Ab12Cd", Kind::OtherUsers, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kind == Kind::OtherUsers && !IsRoot())
            continue; // giving a file away needs root
        const fs::path entry = m_dir / c.entry;
        if (c.kind == Kind::Link)
            fs::create_symlink("a.hex", entry);
        else if (c.kind == Kind::Folder)
            fs::create_directory(entry);
        else
            WriteBytes(entry, kOld);
        if (c.kind == Kind::OtherUsers) {
            ASSERT_EQ(::chown(entry.c_str(), kNobody, kNobody), 0);
        }
        EXPECT_EQ(FindKeptCopies(file.string()),
            c.found ? std::vector<std::string>{entry.string()} : std::vector<std::string>{});
        fs::remove(entry);
    }

    // Beside the file a link leads to, the newest first.
    const fs::path older = m_dir / ".a.hex.kept-Older1";
    const fs::path newer = m_dir / ".a.hex.kept-Newer1";
    WriteBytes(older, kOld);
    WriteBytes(newer, kOld);
    const timespec oldTimes[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, older.c_str(), oldTimes, 0), 0);
    fs::create_directory(m_dir / "links");
    fs::create_symlink("../a.hex", m_dir / "links" / "l.hex");
    EXPECT_EQ(FindKeptCopies((m_dir / "links" / "l.hex").string()),
        (std::vector<std::string>{newer.string(), older.string()}));
}

// A save of a hard-linked file killed outright while it writes the file leaves the old content
// in a kept copy. Opening the file offers it: Yes puts it back under every name and removes the
// copy, No leaves both as they are.
TEST_F(SaveFaultTest, KilledInPlaceSaveLeavesAKeptCopyToPutBack)
{
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "put back" : "declined");
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        const fs::path file = m_dir / "a.hex";
        WriteBytes(file, kOld);
        fs::create_hard_link(file, m_dir / "b.hex");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            WriteFileAtomic(file.string(), [&](const ByteSink &sink) {
                sink(":00000001FF\r\n");
                if (::write(ready[1], "r", 1) != 1)
                    ::_exit(3); // the parent would wait for nothing
                for (;;)
                    ::pause();
            });
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        const bool reached = ::read(ready[0], &byte, 1) == 1;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);
        ASSERT_TRUE(reached) << "the save ended before its first piece, status " << status;

        // Half written: the new first line over the old file's start.
        const std::string damaged = ":00000001FF\r\n" + kOld.substr(13);
        ASSERT_EQ(ReadBytes(file), damaged);
        const std::vector<std::string> copies = FindKeptCopies(file.string());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadBytes(copies[0]), kOld);

        Workspace ws;
        ScriptedPrompter prompter;
        StartUp(ws, prompter);
        ASSERT_TRUE(OpenPath(ws, prompter, file.string()));
        prompter.answers = {answer};
        EXPECT_EQ(OfferKeptCopies(ws, prompter), answer == Answer::Yes);
        ASSERT_EQ(prompter.questions.size(), 1u);
        EXPECT_EQ(prompter.questions[0].text,
            tarnwick::ui::KeptCopyQuestionText(file.string(), copies[0]));
        EXPECT_EQ(prompter.questions[0].buttons, Buttons::YesNoDefaultNo);
        EXPECT_TRUE(prompter.failures.empty());
        if (answer == Answer::Yes) {
            EXPECT_EQ(ReadBytes(file), kOld);
            EXPECT_EQ(ReadBytes(m_dir / "b.hex"), kOld);
            EXPECT_EQ(Entries(m_dir), (std::vector<std::string>{"a.hex", "b.hex"}));
            EXPECT_EQ(ws.RowCount(), 2); // opened again: the rows are the old content's
            EXPECT_EQ(ws.Rows[1], "0002  :00000001FF");
            EXPECT_FALSE(ws.Modified);
        } else {
            EXPECT_EQ(ReadBytes(file), damaged);
            EXPECT_EQ(ReadBytes(copies[0]), kOld);
            EXPECT_EQ(Entries(m_dir).size(), 3u);
        }
    }
}
