// Saves that fail or are cut short: the old file survives whole and the user is told why.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/io/atomic_writer.h"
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
struct SaveOutcome
{
    bool saved = false;
    bool modified = false;
    std::string message;
    Icon icon = Icon::None;
};

// Save_File on an edited image whose CurrentPath is target.
SaveOutcome EditAndSave(const std::string &target)
{
    Workspace ws;
    ScriptedPrompter prompter;
    StartUp(ws, prompter);
    ws.Rows = {"0001  :02000000168313034F", "0002  :00000001ff"};
    ws.CurrentPath = target;
    ws.Modified = true;
    SaveOutcome outcome;
    outcome.saved = Save_File(ws, prompter);
    outcome.modified = ws.Modified;
    if (!prompter.questions.empty()) {
        outcome.message = prompter.lastText();
        outcome.icon = prompter.questions.back().icon;
    }
    return outcome;
}

// Root writes wherever it likes, so permission faults are tried by a child that has become an
// unprivileged user; it sends the outcome back through a pipe.
SaveOutcome EditAndSaveUnprivileged(const std::string &target)
{
    if (!IsRoot())
        return EditAndSave(target);
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(3);
        const SaveOutcome outcome = EditAndSave(target);
        const std::string reply = std::string(1, outcome.saved ? '1' : '0')
            + (outcome.modified ? '1' : '0')
            + static_cast<char>('0' + static_cast<int>(outcome.icon)) + outcome.message;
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
    SaveOutcome outcome;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || reply.size() < 3) {
        ADD_FAILURE() << "the unprivileged save did not report back, status " << status;
        return outcome;
    }
    outcome.saved = reply[0] == '1';
    outcome.modified = reply[1] == '1';
    outcome.icon = static_cast<Icon>(reply[2] - '0');
    outcome.message = reply.substr(3);
    return outcome;
}

// Mounts a private tmpfs on folder; empty when done, otherwise why it cannot be.
std::string MountTmpfs(const fs::path &folder, const std::string &options)
{
    if (!IsRoot())
        return "mounting a file system needs root";
    // A mount namespace of our own drops the mount even if this process dies.
    static const bool privateMounts = ::unshare(CLONE_NEWNS) == 0
        && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    (void)privateMounts;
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
    void expectFailed(const SaveOutcome &outcome, const fs::path &file, const std::string &reason,
        const std::vector<std::string> &entries)
    {
        EXPECT_FALSE(outcome.saved);
        EXPECT_TRUE(outcome.modified);
        EXPECT_EQ(ReadBytes(file), kOld);
        EXPECT_EQ(Entries(m_dir), entries);
        EXPECT_EQ(outcome.icon, Icon::Critical);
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
    expectFailed(EditAndSaveUnprivileged(file.string()), file, "Permission denied", {"a.hex"});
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
