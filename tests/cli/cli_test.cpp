// End-to-end runs of the tarnwick-cli binary: stdout bytes, stderr and exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Result
{
    int status;
    std::string out, err;
};

std::string Slurp(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Quote(const std::string &text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class CliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path()
            / ("tarnwick-cli-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    Result run(const std::vector<std::string> &args) const
    {
        std::string command = Quote(TARNWICK_CLI);
        for (const std::string &arg : args)
            command += " " + Quote(arg);
        command +=
            " >" + Quote((dir / "stdout").string()) + " 2>" + Quote((dir / "stderr").string());
        const int raw = std::system(command.c_str());
        return {
            WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir / "stdout"), Slurp(dir / "stderr")};
    }

    std::string write(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }

    static std::string example(const char *name)
    {
        return std::string(TARNWICK_EXAMPLES_DIR) + "/" + name;
    }

    fs::path dir;
};

} // namespace

TEST_F(CliTest, VerifyPrintsTheReportWithLineFeeds)
{
    const Result faulty = run({"verify", example("faulty-inhx8m.hex")});
    EXPECT_EQ(faulty.status, 1);
    EXPECT_EQ(faulty.out.substr(0, 80),
        "Row 0002  Crc must be 88               \n"
        "Row 0003  : expected                   \n");
    EXPECT_EQ(faulty.out.find('\r'), std::string::npos);

    const Result clean = run({"verify", example("blink-inhx16.hex")});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out, "");
    EXPECT_EQ(clean.err, "");
}

TEST_F(CliTest, InfoPrintsNamedValues)
{
    const Result clean = run({"info", example("blink-inhx8m.hex")});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out,
        "Format: INHX8M\n"
        "Rows: 7\n"
        "Last program location: 0014\n"
        "Last data location: 2103\n"
        "ID words: 0001 0002 0003 0004\n"
        "Oscillator: XT\n"
        "Watchdog: off\n"
        "Power-up timer: on\n"
        "Code protection: off\n"
        "I/O pin: RB3\n"
        "Config row: 5\n"
        "Last program row: 3\n"
        "Faults: 0\n");

    const Result bare = run({"info", write("eof.hex", ":00000001FF\n")});
    EXPECT_EQ(bare.status, 0);
    EXPECT_NE(bare.out.find("\nOscillator:\nWatchdog: off\n"), std::string::npos);
    EXPECT_NE(bare.out.find("\nID words: No ID words\n"), std::string::npos);
    EXPECT_NE(bare.out.find("\nI/O pin: none\n"), std::string::npos);

    const Result faulty = run({"info", example("faulty-inhx8m.hex")});
    EXPECT_EQ(faulty.status, 1);
    EXPECT_NE(faulty.out.find("\nFaults: 7\n"), std::string::npos);
}

TEST_F(CliTest, UnreadableAndOversizedFilesExitTwo)
{
    std::string manyLines;
    for (int i = 0; i < 10000; ++i)
        manyLines += ":00000001FF\n";
    const std::pair<std::string, std::string> cases[] = {
        {(dir / "missing.hex").string(), "No such file"}, {dir.string(), "folder"},
        {write("lines.hex", manyLines), "more than 9999 non-blank lines"}};
    for (const auto &[file, reason] : cases) {
        SCOPED_TRACE(file);
        const Result result = run({"verify", file});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(file), std::string::npos);
        EXPECT_NE(result.err.find(reason), std::string::npos);
    }
}

TEST_F(CliTest, UsageErrorsExitTwo)
{
    const std::vector<std::string> cases[] = {{}, {"frobnicate"}, {"verify"}, {"info", "a", "b"}};
    for (const auto &args : cases) {
        const Result result = run(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find("--help"), std::string::npos);
    }
    const Result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("verify IMAGE"), std::string::npos);
    EXPECT_EQ(run({"--version"}).out, "tarnwick-cli 1.0\n");
}

TEST_F(CliTest, RowNumbersPastFourDigitsAreWrittenInFull)
{
    std::string rows;
    for (int i = 0; i < 9999; ++i)
        rows += ":0000000000\n";
    const Result result = run({"verify", write("long.hex", rows)});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Row 10000  EOF expected                 \n");
}
