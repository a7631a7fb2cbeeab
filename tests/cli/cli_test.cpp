// tarnwick-cli: each command run in process through cli::Run, and the program itself for what
// only a process shows: its exit status, a pipe, an output that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cli/cli.h"
#include "cli/json_text.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// status is the exit status; runProgram leaves it at -1 when the child did not exit normally. out
// and err hold each stream's bytes exactly as written.
struct Result
{
    int status;
    std::string out, err;
};

std::string Slurp(const fs::path &file)
{
    // Binary mode keeps every \r. A file that cannot be opened inserts nothing, so Slurp then
    // returns an empty string.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What the shipped JSON Schema (docs/tarnwick-cli.schema.json) finds wrong with the documents
// (one a line) in text, checked by python3-jsonschema; empty when every one is valid.
std::string SchemaErrors(const std::string &documents)
{
    char name[] = "/tmp/tarnwick-json-XXXXXX";
    // mkstemp rewrites the XXXXXX in the array itself, so name holds the real path afterwards.
    // This is why name is a char array and not a literal.
    const int fd = ::mkstemp(name);
    if (fd < 0)
        return "cannot make a temporary file";
    // A short write is remembered, but the validator still runs; only the final return reports it.
    const bool written =
        ::write(fd, documents.data(), documents.size()) == static_cast<ssize_t>(documents.size());
    ::close(fd);
    // Each path is wrapped in single quotes for the shell that popen starts. Standard error is
    // joined to standard output, so the validator's messages come back in the output text.
    const std::string command = std::string("'") + TARNWICK_PYTHON3 + "' '"
        + TARNWICK_JSON_VALIDATOR + "' '" + TARNWICK_JSON_SCHEMA + "' '" + name + "' 2>&1";
    std::string output;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        const int status = ::pclose(pipe);
        // A failing validator that printed nothing still yields a non-empty result, so a crash can
        // never read as "every document valid".
        if (status != 0 && output.empty())
            output = "the validator failed";
    } else {
        output = "cannot run the validator";
    }
    ::unlink(name);
    // The temporary file is removed on every path after mkstemp succeeds. A write failure outranks
    // whatever the validator said.
    return written ? output : "cannot write " + std::string(name);
}

// Every JSON document a run printed, on either stream, must be valid by the schema.
void ExpectValidDocuments(
    const std::vector<std::string> &args, const std::string &out, const std::string &err)
{
    // Only runs given --json are checked, wherever the flag stands. For {"verify", "--", "--json"}
    // it is found even though it names a file; that run prints no document, so nothing is
    // validated.
    if (std::find(args.begin(), args.end(), "--json") == args.end())
        return;
    std::string documents;
    for (const std::string *stream : {&out, &err}) {
        std::istringstream lines(*stream);
        for (std::string line; std::getline(lines, line);) {
            // A line counts as a document only when it starts with '{'. Report lines ("Row ..."),
            // headers ("==> ...") and hex records (":...") are skipped.
            if (!line.empty() && line.front() == '{')
                documents += line + "\n";
        }
    }
    // With no documents at all, the validator is not started.
    if (!documents.empty()) {
        EXPECT_EQ(SchemaErrors(documents), "") << documents;
    }
}

class CliTest : public tarnwick::testing::TempFolderTest
{
protected:
    static Result run(const std::vector<std::string> &args)
    {
        // Fresh streams for each call, so one run's output never reaches the next. Any --json run
        // is also schema-checked before its result is returned.
        std::ostringstream out, err;
        const int status = tarnwick::cli::Run(args, out, err);
        ExpectValidDocuments(args, out.str(), err.str());
        return {status, out.str(), err.str()};
    }

    // Runs the program with its stdout on a pipe, or on the file stdoutPath names; stderr goes
    // to a file of the test's folder. No shell comes between.
    // stdinBytes, when given, reach the program through a pipe.
    Result runProgram(const std::vector<std::string> &args, const char *stdoutPath = nullptr,
        const std::optional<std::string> &stdinBytes = std::nullopt) const
    {
        // argv[0] is the program path, and posix_spawn also uses it as the file to run.
        std::vector<std::string> argv{TARNWICK_CLI};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char *> pointers;
        // data() gives a writable char pointer. The pointers stay valid because argv lives until
        // this method returns.
        for (std::string &arg : argv)
            pointers.push_back(arg.data());
        pointers.push_back(nullptr);

        int pipeEnds[2];
        // The output pipe is made even when stdoutPath is given. The child then closes both of its
        // ends, and the parent closes the write end, so the read loop below sees end of file at
        // once and out stays empty.
        EXPECT_EQ(::pipe(pipeEnds), 0);
        const std::string errPath = path("stderr");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (stdoutPath)
            posix_spawn_file_actions_addopen(&actions, 1, stdoutPath, O_WRONLY, 0);
        else
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        // Truncated on each run, so stderr left by an earlier runProgram in the same test does not
        // leak into this result.
        posix_spawn_file_actions_addopen(
            &actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int inputEnds[2] = {-1, -1};
        if (stdinBytes) {
            EXPECT_EQ(::pipe(inputEnds), 0);
            // The file actions run in the order they were added. After the dup2, closing both
            // original ends leaves fd 0 as the child's only handle on the input pipe. A write end
            // kept open in the child would stop its own reads from ever reaching end of input.
            posix_spawn_file_actions_adddup2(&actions, inputEnds[0], 0);
            posix_spawn_file_actions_addclose(&actions, inputEnds[0]);
            posix_spawn_file_actions_addclose(&actions, inputEnds[1]);
        }
        // The child's fd 1 keeps the write end after the dup2, so these closes drop only the extra
        // descriptors.
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
        pid_t pid = 0;
        const int spawned =
            ::posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        // Checked after the parent's close of the write end, so the read loop below still sees end
        // of file when the spawn failed.
        EXPECT_EQ(spawned, 0);
        if (stdinBytes) {
            // Small inputs only: the whole input fits the pipe, so this write cannot block.
            ::close(inputEnds[0]);
            // Closing the write end next gives the child end of input once it has read the bytes.
            EXPECT_EQ(::write(inputEnds[1], stdinBytes->data(), stdinBytes->size()),
                static_cast<ssize_t>(stdinBytes->size()));
            ::close(inputEnds[1]);
        }

        Result result{-1, {}, {}};
        char buffer[4096];
        ssize_t got = 0;
        // Output is read before waitpid, so the child can write more than a pipe holds without
        // blocking forever. End of file comes once the child's fd 1 closes at exit.
        while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            result.out.append(buffer, static_cast<std::size_t>(got));
        ::close(pipeEnds[0]);
        int raw = 0;
        // status stays -1 if the spawn failed, waitpid failed, or the child was ended by a signal.
        if (spawned == 0 && ::waitpid(pid, &raw, 0) == pid && WIFEXITED(raw))
            result.status = WEXITSTATUS(raw);
        // Read after the wait, so the file holds everything the child wrote.
        result.err = Slurp(errPath);
        ExpectValidDocuments(args, result.out, result.err);
        return result;
    }

    static std::string example(const char *name)
    {
        // Both paths come from directories fixed when the tests are built; example() reads shipped
        // samples, gpasm() the test data.
        return std::string(TARNWICK_EXAMPLES_DIR) + "/" + name;
    }

    static std::string gpasm(const std::string &name)
    {
        return std::string(TARNWICK_TEST_DATA_DIR) + "/gpasm/" + name;
    }
};

} // namespace

TEST_F(CliTest, VerifyPrintsTheReportWithLineFeeds)
{
    const Result faulty = run({"verify", example("faulty-inhx8m.hex")});
    EXPECT_EQ(faulty.status, 1);
    // Report lines have a fixed width. "Row 0002" and two spaces take 10 characters, the message
    // is padded to 29, and \n makes 40, so the first 80 bytes are exactly two lines.
    EXPECT_EQ(faulty.out.substr(0, 80),
        "Row 0002  Crc must be 88               \n"
        "Row 0003  : expected                   \n");
    // verify writes plain \n line ends, unlike the image-writing commands, which end lines with
    // \r\n.
    EXPECT_EQ(faulty.out.find('\r'), std::string::npos);

    const Result clean = run({"verify", example("blink-inhx16.hex")});
    EXPECT_EQ(clean.status, 0);
    // A clean image prints nothing at all and exits 0.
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
    // Without a configuration record, the oscillator line is left empty while the watchdog still
    // reads off.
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
    // 10000 copies of the end record go one past the 9999 non-blank lines allowed.
    for (int i = 0; i < 10000; ++i)
        manyLines += ":00000001FF\n";
    // m_dir is the test's folder, passed where an image file is expected.
    const std::pair<std::string, std::string> cases[] = {{path("missing.hex"), "No such file"},
        {m_dir.string(), "folder"},
        {write("lines.hex", manyLines), "more than 9999 non-blank lines"}};
    for (const auto &[file, reason] : cases) {
        SCOPED_TRACE(file);
        const Result result = run({"verify", file});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        // Each message names the file and the reason; nothing goes to standard output.
        EXPECT_NE(result.err.find(file), std::string::npos);
        EXPECT_NE(result.err.find(reason), std::string::npos);
    }
}

TEST_F(CliTest, UsageErrorsExitTwo)
{
    // No arguments, an unknown command, verify without an image, and convert with an extra
    // positional: each is a usage error pointing at --help.
    const std::vector<std::string> cases[] = {
        {}, {"frobnicate"}, {"verify"}, {"convert", "a", "b"}};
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
    // 9999 data rows and no end record: the missing end record falls on row 10000. The row is
    // written with five digits and the message still gets its 17 spaces of padding, so the line
    // grows by one character.
    for (int i = 0; i < 9999; ++i)
        rows += ":0000000000\n";
    const Result result = run({"verify", write("long.hex", rows)});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "Row 10000  EOF expected                 \n");
}

namespace {

// Turns each bare \n into \r\n to match what the image-writing commands produce. It expects bare
// line ends: a \r\n already there would become \r\r\n.
std::string WithCrLf(std::string text)
{
    std::string result;
    for (char c : text) {
        if (c == '\n')
            result += "\r\n";
        else
            result += c;
    }
    return result;
}

} // namespace

TEST_F(CliTest, ConvertWritesTheOtherLayout)
{
    const Result toInhx16 = run({"convert", example("blink-inhx8m.hex")});
    EXPECT_EQ(toInhx16.status, 0);
    // Without -o, the converted image goes to standard output with \r\n line ends.
    EXPECT_EQ(toInhx16.out, WithCrLf(Slurp(example("blink-inhx16.hex"))));

    const std::string out = path("out.hex");
    const Result toFile = run({"convert", example("blink-inhx16.hex"), "-o", out});
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(toFile.out, "");
    // The file written with -o matches the sample byte for byte, and nothing is printed.
    EXPECT_EQ(Slurp(out), Slurp(example("blink-inhx8m.hex")));

    // "-o -" behaves the same as giving no -o.
    EXPECT_EQ(run({"convert", example("blink-inhx8m.hex"), "-o", "-"}).out, toInhx16.out);
}

TEST_F(CliTest, RefusedCommandsLeaveTheOutputUntouched)
{
    // 128 words cannot be doubled into the two-digit byte count.
    const std::string wide =
        write("wide.hex", ":80000000" + std::string(512, '0') + "80\n:00000001FF\n");
    // The output starts as "old" and is checked after every case. Cases that repeat the same
    // arguments check different parts of standard error.
    const std::string out = write("out.hex", "old");
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string halfword = write("halfword.hex",
        ":04000000831603134D\n:0F001000010002000300040005000600070008BD\n:00000001FF\n");
    const std::string high = write("high.hex",
        ":02000000168313034F\n:088000000001000200030004000500060007000854\n:00000001FF\n");
    const std::string faulty = example("faulty-inhx8m.hex");
    const std::string table = gpasm("pin-table-inhx8m.hex");
    // Every refusal names the file it is about.
    const Case cases[] = {
        {{"convert", wide, "-o", out}, "tarnwick-cli: " + wide + ": Row 0001"},
        {{"convert", halfword, "-o", out},
            "tarnwick-cli: " + halfword
                + ": Row 0002: an odd count of bytes (half a word) cannot be converted to "
                  "INHX16\n"},
        {{"convert", high, "-o", out},
            "tarnwick-cli: " + high
                + ": Row 0002: a word address of 8000 hex or more cannot be converted to "
                  "INHX8M\n"},
        {{"convert", faulty, "-o", out}, "Row 0002  Crc must be 88"},
        {{"convert", faulty, "-o", out},
            "tarnwick-cli: " + faulty + ": the image has faults, so nothing was written\n"},
        {{"pin", faulty, "--to", "1", "-o", out}, "Row 0003  : expected"},
        {{"pin", faulty, "--to", "1", "-o", out},
            "tarnwick-cli: " + faulty + ": the image has faults, so nothing was written\n"},
        {{"pin", write("nopin.hex", ":00000001FF\n"), "--to", "1", "-o", out},
            "nopin.hex: no port B pin"},
        {{"pin", table, "--to", "5", "-o", out},
            "tarnwick-cli: " + table
                + ": port B is also written from computed values at 000C, so the pin may "
                  "not move everywhere; --force moves it anyway\n"},
        {{"config", write("noconfig.hex", ":00000001FF\n"), "-o", out},
            "noconfig.hex: the image has no configuration record"},
        {{"config", write("short.hex", ":012007003F\n:00000001FF\n"), "-o", out},
            "whole data word"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const Result result = run(c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Each refused command exits 1, prints nothing to standard output, and leaves the output
        // file's bytes as they were.
        EXPECT_EQ(Slurp(out), "old");
    }
    // No temporary file is left beside the output.
    EXPECT_EQ(folderEntries(),
        std::vector<std::string>({"halfword.hex", "high.hex", "noconfig.hex", "nopin.hex",
            "out.hex", "short.hex", "wide.hex"}));
}

TEST_F(CliTest, PinMovesTheFirmware)
{
    const Result moved = run({"pin", example("blink-inhx16.hex"), "--to", "5"});
    EXPECT_EQ(moved.status, 0);
    // Each expected record is 43 characters plus \r\n, so 90 bytes cover exactly the first two
    // lines.
    EXPECT_EQ(moved.out.substr(0, 90),
        ":0800000028050000000000000009168330DF0066B4\r\n"
        ":080008001283168620101286201028090000000096\r\n");

    const Result same = run({"pin", example("blink-inhx8m.hex"), "--to", "3"});
    EXPECT_EQ(same.status, 0);
    // Moving the pin to the one already used gives the input back byte for byte.
    EXPECT_EQ(same.out, Slurp(example("blink-inhx8m.hex")));

    // A value of 8 or more, a negative one, or one that is not a number is a usage error (2), as
    // is pin without --to.
    for (const char *bad : {"8", "-1", "x", "12"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run({"pin", example("blink-inhx16.hex"), "--to", bad}).status, 2);
    }
    EXPECT_EQ(run({"pin", example("blink-inhx16.hex")}).status, 2);
}

TEST_F(CliTest, ConfigRebuildsTheConfigurationRecord)
{
    struct Case
    {
        std::vector<std::string> options;
        std::string record;
    };
    // The sample's word is 3FF9: XT, power-up timer on, watchdog off, no code protection.
    const Case cases[] = {
        {{}, ":012007000019BF"},
        {{"--osc", "HS", "--cp", "on"}, ":01200700000ACE"},
        {{"--wdt", "on", "--pwrt", "off"}, ":012007000015C3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        std::vector<std::string> args = {"config", example("blink-inhx16.hex")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result result = run(args);
        EXPECT_EQ(result.status, 0);
        // The record is searched with \r\n on both sides, so it must stand as a whole line, not as
        // part of a longer record.
        EXPECT_NE(result.out.find("\r\n" + c.record + "\r\n"), std::string::npos) << result.out;
    }
    // In the INHX8M sample the same record sits at byte address 400E, twice the word address 2007.
    EXPECT_NE(run({"config", example("blink-inhx8m.hex"), "--wdt", "on", "--pwrt", "off"})
                  .out.find("\r\n:02400E0015009B\r\n"),
        std::string::npos);

    // A faulty image is still rebuilt; the faults that remain are reported.
    const Result faulty =
        run({"config", write("faulty.hex", ":0200000000000F\n:02400E00F93F78\n")});
    // The faults that remain make the exit status 1, and the report goes to standard error because
    // standard output holds the image.
    EXPECT_EQ(faulty.status, 1);
    EXPECT_EQ(faulty.out, ":0200000000000F\r\n:02400E00190097\r\n");
    EXPECT_EQ(faulty.err,
        "Row 0001  Crc must be FE               \n"
        "Row 0003  EOF expected                 \n");

    // Setting values are matched exactly: a lower-case oscillator name and "yes" are usage errors.
    for (const auto &bad : {std::vector<std::string>{"--osc", "xt"}, {"--cp", "yes"}}) {
        std::vector<std::string> args = {"config", example("blink-inhx16.hex")};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(run(args).status, 2);
    }
}

TEST_F(CliTest, ChipDecidesHowTheConfigurationIsReadAndWritten)
{
    // 3FF1 is a PIC16F84A source's XT, power-up timer on, nothing protected; 0011 has bits
    // 13-5 clear and bit 4 set, half protected on a PIC16F84A.
    const std::string open = write("open.hex", ":012007003FF1A8\n:00000001FF\n");
    const std::string half = write("half.hex", ":012007000011C7\n:00000001FF\n");
    struct Case
    {
        std::vector<std::string> args;
        std::string part; // of standard output
    };
    const Case cases[] = {
        {{"info", open},
            "ID words: No ID words\nOscillator: XT\nWatchdog: off\nPower-up timer: off\n"
            "Code protection: off\n"},
        {{"info", open, "--chip", "16c84"}, "Chip: PIC16C84\n"},
        {{"info", open, "--chip", "16f84"},
            "Chip: PIC16F84\nOscillator: XT\nWatchdog: off\n"
            "Power-up timer: on\nCode protection: off\n"},
        {{"info", "--chip", "16f84a", open},
            "Chip: PIC16F84A\nOscillator: XT\nWatchdog: off\n"
            "Power-up timer: on\nCode protection: off\n"},
        {{"info", half, "--chip", "16f84a"}, "Power-up timer: on\nCode protection: mixed\n"},
        {{"info", half}, "Power-up timer: off\nCode protection: off\n"},
        // The words gpasm writes from p16f84a.inc for the same settings.
        {{"config", open, "--chip", "16f84a"}, ":012007003FF1A8\r\n"},
        {{"config", open, "--chip", "16f84a", "--cp", "on"}, ":012007000001D7\r\n"},
        {{"config", half, "--chip", "16f84", "--cp", "off"}, ":012007003FF1A8\r\n"},
        {{"config", open, "--chip", "16f84a", "--pwrt", "off"}, ":012007003FF9A0\r\n"},
        // The PIC16C84 reads the timer as off and its editor clears bits 13-5.
        {{"config", open}, ":012007000011C7\r\n"},
    };
    // Every case must succeed with an empty standard error, so a chip choice never turns these
    // images into faults.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.part);
        const Result result = run(c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find(c.part), std::string::npos) << result.out;
    }

    // Rejected: an upper-case chip name, a name with a prefix, an unknown chip, --chip with no
    // value, and --chip on verify, which takes no chip.
    for (const auto &bad : {std::vector<std::string>{"info", open, "--chip", "16F84A"},
             {"info", open, "--chip", "pic16f84a"}, {"config", open, "--chip", "16f877"},
             {"info", open, "--chip"}, {"verify", open, "--chip", "16f84a"}}) {
        SCOPED_TRACE(bad.back());
        const Result result = run(bad);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
    }
    // The message for an unknown chip lists the four names that are accepted.
    EXPECT_NE(run({"info", open, "--chip", "16f877"}).err.find("16c84, 16f83, 16f84 or 16f84a"),
        std::string::npos);
}

TEST_F(CliTest, DisasmWritesTheListing)
{
    const Result clean = run({"disasm", example("blink-inhx8m.hex")});
    EXPECT_EQ(clean.status, 0);
    // Each line is the address label "L" plus four hex digits, a tab, the mnemonic, a tab and the
    // operands, ending in \r\n.
    EXPECT_EQ(clean.out.substr(0, 40), "L0000\tGOTO\tL0005\r\nL0001\tNOP\r\nL0002\tNOP\r\n");
    // The three trailer lines are 18, 20 and 19 bytes (five spaces, a tab, the text and \r\n),
    // which is why 57 bytes are taken from the end.
    EXPECT_EQ(clean.out.substr(clean.out.size() - 57),
        "     \tCONFIG ROW\r\n     \tID WORDS ROW\r\n     \tDATA ROW(S)\r\n");
    // Both layouts of the same program give the same listing.
    EXPECT_EQ(run({"disasm", example("blink-inhx16.hex")}).out, clean.out);

    const Result faulty = run({"disasm", example("faulty-inhx8m.hex")});
    EXPECT_EQ(faulty.status, 1);
    // A faulty image is still listed; the warning goes to standard error and the exit status is 1.
    EXPECT_NE(faulty.err.find("warning"), std::string::npos);
    EXPECT_EQ(faulty.out.substr(0, 18), "L0000\tGOTO\tL0005\r\n");

    // An output folder that does not exist exits 2 with the system's message.
    const Result unwritable = run({"disasm", example("blink-inhx8m.hex"), "-o", path("no/x.Asm")});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_NE(unwritable.err.find("No such file"), std::string::npos);
}

TEST_F(CliTest, DisasmLabelsWordsAtTheirAddresses)
{
    // gpasm's build of a program with an interrupt vector and a table at 0100, by hand from
    // gpasm's own listing; the INHX32 style's extended address record gives no line.
    const std::string expected =
        "L0000\tGOTO\tL0007\r\nL0004\tBCF\t0x0B,2\r\n"
        "L0005\tINCF\t0x0C,1\r\nL0006\tRETFIE\r\nL0007\tBSF\t0x03,5\r\n"
        "L0008\tMOVLW\t0x07\r\nL0009\tMOVWF\t0x01\r\nL000A\tBCF\t0x03,5\r\n"
        "L000B\tMOVLW\t0xA0\r\nL000C\tMOVWF\t0x0B\r\nL000D\tMOVF\t0x0C,0\r\n"
        "L000E\tCALL\tL0100\r\nL000F\tGOTO\tL000D\r\nL0100\tANDLW\t0x03\r\n"
        "L0101\tADDWF\t0x02,1\r\nL0102\tRETLW\t0x01\r\nL0103\tRETLW\t0x02\r\n"
        "L0104\tRETLW\t0x04\r\nL0105\tRETLW\t0x08\r\n     \tCONFIG ROW\r\n"
        "     \tID WORDS ROW\r\n     \tDATA ROW(S)\r\n";
    // Labels follow the words' addresses, so the gaps at 0001-0003 and 0010-00FF produce no lines,
    // and each of the three layouts gives the same text.
    for (const char *style : {"inhx8m", "inhx16", "inhx32"}) {
        SCOPED_TRACE(style);
        const Result listed =
            run({"disasm", gpasm(std::string("interrupt-vector-") + style + ".hex")});
        EXPECT_EQ(listed.status, 0);
        EXPECT_EQ(listed.out, expected);
    }
}

TEST_F(CliTest, PinMovesTheMaskSetWithMovwf)
{
    // MOVLW F7, MOVWF TRISB and BSF PORTB,3 of gpasm's build, in the record of words 4 to 7 and
    // the one after it.
    const Result moved = run({"pin", gpasm("movwf-trisb-inhx16.hex"), "--to", "5"});
    EXPECT_EQ(moved.status, 0);
    EXPECT_EQ(moved.out,
        ":010000002805D2\r\n:040004000009168330DF0086C1\r\n"
        ":0800080012831686200E1286200E280930FF008CDF\r\n"
        ":06001000008D0B8D28110B8C28100008B5\r\n:012007003FF9A0\r\n:00000001FF\r\n");
}

TEST_F(CliTest, ConfigKeepsAMixedProtectionFieldUnlessToldOtherwise)
{
    // A PicBasic Pro image's word 3F75 read with the PIC16F84A rules, bits 13-4
    // disagreeing.
    const std::string image = write("picbasic.hex",
        ":02000000168313034F\n:042000000001000200030004D2\n:012007003F7524\n"
        ":022100000012003497\n:00000001FF\n");
    struct Case
    {
        std::vector<std::string> options;
        std::string record;
    };
    const Case cases[] = {
        {{}, ":012007003F7524"},               // the record stays
        {{"--wdt", "off"}, ":012007003F7128"}, // only bit 2 differs
        {{"--cp", "on"}, ":012007000005D3"},   // all of bits 13-4 clear
        {{"--cp", "off"}, ":012007003FF5A4"},  // all of them set
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        // --chip is given in every case, so the mixed protection field is read by that chip's
        // rules.
        std::vector<std::string> args = {"config", image, "--chip", "16f84a"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result result = run(args);
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.out.find("\r\n" + c.record + "\r\n"), std::string::npos) << result.out;
    }
    // The PIC16C84 rules are as they were: bits 13-5 cleared.
    EXPECT_NE(run({"config", image}).out.find("\r\n:012007000015C3\r\n"), std::string::npos);
}

TEST_F(CliTest, PinMovesAProgramWritingPortBFromATableOnlyWithForce)
{
    // MOVWF PORTB at 000C writes what a table call returned: refused, then moved with --force.
    const std::string image = gpasm("pin-table-inhx8m.hex");
    const Result refused = run({"pin", image, "--to", "5"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    // --json may come before the image. The refusal document then goes to standard error with a
    // null row, since the refusal concerns no single row.
    const Result json = run({"pin", "--json", image, "--to", "5"});
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.err.find("\"refusal\":{\"kind\":\"unprovenPinMove\",\"row\":null,"
                            "\"message\":\"port B is also written from computed values at 000C"),
        std::string::npos)
        << json.err;

    const std::string out = (m_dir / "forced.hex").string();
    // With --force the same image is written and exits 0. Its result is then read back through
    // info to confirm the pin now reported.
    const Result forced = run({"pin", image, "--to", "5", "--force", "-o", out});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(forced.err, "");
    const Result info = run({"info", out});
    EXPECT_NE(info.out.find("I/O pin: RB5\n"), std::string::npos) << info.out;
    // Its bit instructions and its TRIS mask moved; the table's values could not.
    EXPECT_NE(Slurp(out), Slurp(image));
}

TEST_F(CliTest, KeyCommandsRunTheConverterChecks)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    const Case cases[] = {
        {{"keycode", "A5", "3"}, 0, "3623\n", ""},
        {{"keycode", "a5", "3"}, 0, "3623\n", ""},
        {{"keycode", "FF", "6"}, 0, "8836\n", ""},
        {{"keycode", "5", "2"}, 1, "", "tarnwick-cli: Hex key must be of 2 digit\n"},
        {{"keycode", "G1", "2"}, 1, "", "tarnwick-cli: <G> is not a valid hex digit\n"},
        {{"keycode", "-1", "2"}, 1, "", "tarnwick-cli: <-> is not a valid hex digit\n"},
        {{"keycode", "-A", "2"}, 1, "", "tarnwick-cli: <-> is not a valid hex digit\n"},
        {{"hexkey", "--", "-110", "2"}, 1, "", "tarnwick-cli: <-> is not a valid hex digit\n"},
        {{"hexkey", "3623", "3"}, 0, "A5\n", ""},
        {{"hexkey", "1813", "3"}, 0, "0F\n", ""},
        {{"hexkey", "1107", "3"}, 0, "00\n",
            "tarnwick-cli: 4\u00B0 digit must be the index : setted as request\n"},
        {{"hexkey", "A9A9", "1"}, 1, "", "tarnwick-cli: 1\u00B0 digit must be between 1 and 8\n"},
        {{"hexkey", "1140", "0"}, 1, "", "tarnwick-cli: 3\u00B0 digit must be between 0 and 3\n"},
        {{"hexkey", "110", "0"}, 1, "", "tarnwick-cli: Vantrel key must be of 4 digit\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const Result result = run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
    // A digit count out of range, a non-number, a missing argument and an extra argument are all
    // usage errors.
    for (const auto &args : {std::vector<std::string>{"keycode", "A5", "7"},
             {"hexkey", "1100", "x"}, {"hexkey", "1100"}, {"keycode", "A5", "3", "4"}}) {
        const Result result = run(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(CliTest, FailuresNameThePathAsItIs)
{
    // A path may itself hold ": " or a line end; the message still reads PATH: REASON, on one
    // line: the line end is written as \n, as every name in text output escapes it.
    const std::string colon = path("a: b.hex");
    const std::string lineEnd = path("x\ny.hex");
    const std::string noFolder = path("no: such/out.hex");
    struct Case
    {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"verify", colon}, "tarnwick-cli: cannot open " + colon + ": No such file or directory\n"},
        {{"verify", lineEnd},
            "tarnwick-cli: cannot open " + path("x\\ny.hex") + ": No such file or directory\n"},
        {{"convert", example("blink-inhx8m.hex"), "-o", noFolder},
            "tarnwick-cli: cannot write " + noFolder + ": No such file or directory\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.err);
        const Result result = run(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
    }
}

// A file that may be written but not replaced whole (its folder is not writable) is left as it
// was, and the message says how to write it anyway. Root writes any folder, so as root the run
// is made by a child that has become nobody, which sends its messages back through a pipe.
TEST_F(CliTest, AFileThatCannotBeReplacedWholeIsLeftWithAWayOut)
{
    const std::string out = write("out.hex", "old\n");
    const std::vector<std::string> args{"convert", example("blink-inhx8m.hex"), "-o", out};
    const uid_t nobody = 65534;
    Result result{-1, {}, {}};
    if (::geteuid() == 0) {
        // Owned by nobody, the file itself stays writable by the child, while its folder, owned by
        // root, does not.
        ASSERT_EQ(::chown(out.c_str(), nobody, nobody), 0);
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // In the child, supplementary groups are dropped first, then the group, then the user.
        // After setuid the process could no longer change its group. Exit 99 marks a setup failure
        // and 98 a failed send, so neither can pass for the run's own status.
        if (child == 0) {
            ::close(channel[0]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(99);
            const Result inChild = run(args);
            // _exit skips the exit handlers and stdio flushes that the forked copy inherited from
            // the test process.
            const bool sent = ::write(channel[1], inChild.err.data(), inChild.err.size())
                == static_cast<ssize_t>(inChild.err.size());
            ::_exit(sent ? inChild.status : 98);
        }
        ::close(channel[1]);
        char buffer[4096];
        ssize_t got;
        // The child's stderr text arrives until its write end closes at exit.
        while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0)
            result.err.append(buffer, static_cast<std::size_t>(got));
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        result.status = WEXITSTATUS(status);
    } else {
        // Read and search only: no entry can be made in the folder, but the file stays writable.
        // Full rights are restored afterwards, so the folder can still be emptied at teardown.
        fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
        result = run(args);
        fs::permissions(m_dir, fs::perms::owner_all);
    }
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
        "tarnwick-cli: cannot write " + out
            + ": Permission denied: no temporary file can be made in its folder to replace it "
              "with, and a half-written file is never risked\n"
              "tarnwick-cli: to write it in place instead, give -o - and redirect standard output "
              "to the file\n");
    // The message says how to write the file anyway, and the file's bytes are as they were.
    EXPECT_EQ(Slurp(out), "old\n");
}

TEST_F(CliTest, TheProgramExitsWithTheStatusOfItsRun)
{
    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string outStart, errPart;
    };
    const Case cases[] = {
        {{"verify", example("blink-inhx8m.hex")}, 0, "", ""},
        {{"verify", example("faulty-inhx8m.hex")}, 1, "Row 0002  Crc must be 88", ""},
        {{"verify", path("missing.hex")}, 2, "", "missing.hex"},
        {{"frobnicate"}, 2, "", "--help"},
        {{"--version"}, 0, "tarnwick-cli 1.0\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.front());
        const Result result = runProgram(c.args);
        EXPECT_EQ(result.status, c.status);
        // Checks both the start of the output and whether there was any output, so an empty
        // expectation also demands an empty stream.
        EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart);
        EXPECT_EQ(result.out.empty(), c.outStart.empty());
        if (c.errPart.empty())
            EXPECT_EQ(result.err, "");
        else
            EXPECT_NE(result.err.find(c.errPart), std::string::npos) << result.err;
    }
}

TEST_F(CliTest, TheProgramWritesWholeBytesToAPipe)
{
    // A report far longer than a pipe holds at once, so the program must wait for the reader.
    std::string rows;
    for (int i = 0; i < 9000; ++i)
        rows += "x\n";
    const std::string image = write("big.hex", rows);
    const Result piped = runProgram({"verify", image});
    const Result inProcess = run({"verify", image});
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "");
    EXPECT_GT(piped.out.size(), 65536u);
    // The output through the pipe equals the in-process output, so no bytes were lost or doubled
    // when writes to the pipe were partial.
    EXPECT_EQ(piped.out, inProcess.out);
}

TEST_F(CliTest, AnOutputThatCannotBeWrittenIsReported)
{
    for (const char *command : {"convert", "verify", "info", "disasm"}) {
        SCOPED_TRACE(command);
        // Writes to /dev/full fail with ENOSPC. The file exists, so runProgram can open it without
        // creating it.
        const Result full = runProgram({command, example("faulty-inhx8m.hex")}, "/dev/full");
        // convert refuses the faulty image before writing anything, so it keeps its status.
        if (std::string(command) == "convert") {
            EXPECT_EQ(full.status, 1);
            continue;
        }
        // Where the command writes, the failed write exits 2 and is reported, even though the
        // image's faults alone would give 1.
        EXPECT_EQ(full.status, 2);
        EXPECT_NE(full.err.find("tarnwick-cli: cannot write standard output: No space left on "
                                "device\n"),
            std::string::npos)
            << full.err;
    }
    // A clean image gets as far as writing, so convert does fail here with 2.
    const Result clean = runProgram({"convert", example("blink-inhx8m.hex")}, "/dev/full");
    EXPECT_EQ(clean.status, 2);
    EXPECT_EQ(clean.err, "tarnwick-cli: cannot write standard output: No space left on device\n");
}

TEST_F(CliTest, TheParserNamesWhatIsWrong)
{
    const std::string image = example("blink-inhx16.hex");
    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string outPart, errPart;
    };
    const Case cases[] = {
        {{"verify", "--help"}, 0, "Usage: tarnwick-cli verify [OPTIONS] IMAGE...", ""},
        {{"convert", image, "--help"}, 0, "--to LAYOUT", ""},
        {{"pin", "-h"}, 0, "Usage: tarnwick-cli pin", ""},
        {{"verify", "--bogus", image}, 2, "", "not expected: --bogus\n"},
        {{"pin", image, "--to"}, 2, "", "--to"},
        {{"convert", image, "-o", ""}, 2, "", "-o needs a file name"},
        {{"convert", image, "-o"}, 2, "", "-o"},
        {{"info", "-", "-"}, 2, "", "standard input (-) can be read only once"},
        // After "--" an option's name is a file name.
        {{"verify", "--", "--json"}, 2, "",
            "tarnwick-cli: cannot open --json: No such file or directory\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const Result result = run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.out.find(c.outPart), std::string::npos) << result.out;
        EXPECT_NE(result.err.find(c.errPart), std::string::npos) << result.err;
        // A usage error prints nothing on standard output, and a help request nothing on standard
        // error.
        if (c.status == 2)
            EXPECT_EQ(result.out, "");
        else
            EXPECT_EQ(result.err, "");
    }
    // "--to=5" is "--to 5".
    const Result joined = run({"pin", image, "--to=5"});
    EXPECT_EQ(joined.status, 0);
    EXPECT_EQ(joined.out, run({"pin", image, "--to", "5"}).out);
}

namespace {

// A clean row, a faulty one and no end-of-file record, between blank lines and mixed line ends:
// the faulty row 2 stands on line 5, and the missing row 3 on no line at all.
constexpr const char *kSpacedImage = "\r\n:020000000000FE\r\n   \r\r\n:0200000000000F\n";

} // namespace

// info --json, member by member, against values worked out by hand from the records.
TEST_F(CliTest, JsonDocumentsHoldTypedFacts)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> args;
        int status;
        const char *expected; // every member; "file" is filled in
    };
    const std::string bare = write("eof.hex", ":00000001FF\n");
    const std::string half = write("half.hex", ":012007000011C7\n:00000001FF\n");
    const std::string spaced = write("spaced: image.hex", kSpacedImage);
    const Case cases[] = {
        // Nothing but the end record: no configuration word at all, so config is null (an
        // erased chip would read 3FFF, watchdog on), and every location, row and pin null.
        {"end record only", {"info", "--json", bare}, 0, R"({"schema": 2, "file": "",
            "layout": "INHX16", "rows": 1, "chip": "PIC16C84",
            "lastProgramLocation": null, "lastDataLocation": null, "idWords": null,
            "config": null, "configs": [], "ioPin": null, "configRow": null,
            "lastProgramRow": null, "wordsBeyondChip": null, "faults": []})"},
        // blink-inhx8m: program words to (20 + 0A) / 2 - 1 = 14 hex; EEPROM to
        // (4200 + 8) / 2 - 1 = 2103 hex; ID words stored low byte first; the configuration
        // word F9 3F swapped is 3FF9: XT, watchdog off, bit 3 set (the PIC16C84's timer on),
        // bit 4 set (open); BSF 6,3 (1586) drives RB3.
        {"clean", {"info", "--json", example("blink-inhx8m.hex")}, 0, R"({"schema": 2,
            "file": "", "layout": "INHX8M", "rows": 7, "chip": "PIC16C84",
            "lastProgramLocation": {"address": 20, "hex": "0014"},
            "lastDataLocation": {"address": 8451, "hex": "2103"},
            "idWords": {"words": [1, 2, 3, 4], "hex": "0001 0002 0003 0004"},
            "config": {"row": 5, "word": 16377, "hex": "3FF9", "oscillator": "XT",
                "watchdog": false, "powerUpTimer": true, "codeProtection": "off",
                "symbols": {"oscillator": "_XT_OSC", "watchdog": "_WDT_OFF",
                    "powerUpTimer": "_PWRTE_ON", "codeProtection": "_CP_OFF"}},
            "configs": [{"row": 5, "word": 16377, "hex": "3FF9", "oscillator": "XT",
                "watchdog": false, "powerUpTimer": true, "codeProtection": "off",
                "symbols": {"oscillator": "_XT_OSC", "watchdog": "_WDT_OFF",
                    "powerUpTimer": "_PWRTE_ON", "codeProtection": "_CP_OFF"}}],
            "ioPin": {"bit": 3, "name": "RB3"}, "configRow": 5, "lastProgramRow": 3,
            "wordsBeyondChip": null, "faults": []})"},
        // A wrong checksum on row 2 (line 5) and no end record (row 3, on no line). Both
        // records hold one word at 0: the last program location is 0, which the text shows as
        // "No program words" but the document gives as the address it is.
        {"faulty", {"verify", "--json", spaced}, 1, R"({"schema": 2, "file": "",
            "layout": "INHX8M", "rows": 2, "chip": "PIC16C84",
            "lastProgramLocation": {"address": 0, "hex": "0000"}, "lastDataLocation": null,
            "idWords": null, "config": null, "configs": [], "ioPin": null, "configRow": null,
            "lastProgramRow": 2, "wordsBeyondChip": null, "faults": [
                {"kind": "wrongChecksum", "row": 2, "line": 5, "message": "Crc must be FE"},
                {"kind": "noEndRecord", "row": 3, "line": null, "message": "EOF expected"}]})"},
        // 0011 on a PIC16F84A: bit 4 set but bits 13-5 clear, so protection is mixed and has
        // no symbol; bit 3 clear is the flash parts' timer on.
        {"16F84A mixed", {"info", "--json", "--chip", "16f84a", half}, 0, R"({"schema": 2,
            "file": "", "layout": "INHX16", "rows": 2, "chip": "PIC16F84A",
            "lastProgramLocation": null, "lastDataLocation": null, "idWords": null,
            "config": {"row": 1, "word": 17, "hex": "0011", "oscillator": "XT",
                "watchdog": false, "powerUpTimer": true, "codeProtection": "mixed",
                "symbols": {"oscillator": "_XT_OSC", "watchdog": "_WDT_OFF",
                    "powerUpTimer": "_PWRTE_ON", "codeProtection": null}},
            "configs": [{"row": 1, "word": 17, "hex": "0011", "oscillator": "XT",
                "watchdog": false, "powerUpTimer": true, "codeProtection": "mixed",
                "symbols": {"oscillator": "_XT_OSC", "watchdog": "_WDT_OFF",
                    "powerUpTimer": "_PWRTE_ON", "codeProtection": null}}],
            "ioPin": null, "configRow": 1, "lastProgramRow": null, "wordsBeyondChip": null,
            "faults": []})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, "");
        // The document is exactly one line.
        ASSERT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1);
        nlohmann::json expected = nlohmann::json::parse(c.expected);
        // The image path is the last argument in every case, so it is filled in from there.
        expected["file"] = c.args.back();
        const nlohmann::json got = nlohmann::json::parse(result.out);
        // Member by member, so a failure names the member; then nothing more, nothing less.
        for (const auto &[key, value] : expected.items())
            EXPECT_EQ(got.value(key, nlohmann::json("<missing>")), value) << key;
        // The whole comparison then fails on any extra member as well.
        EXPECT_EQ(got, expected);
        // The members in a fixed order, the form's number first.
        EXPECT_EQ(result.out.rfind("{\"schema\":2,\"file\":", 0), 0u);
    }

    // One document per image, one line each, in the order given; no headers.
    const Result several = run(
        {"verify", "--json", example("blink-inhx16.hex"), spaced, example("faulty-inhx8m.hex")});
    EXPECT_EQ(several.status, 1);
    std::istringstream lines(several.out);
    std::vector<std::string> files;
    std::vector<std::size_t> faultCounts;
    for (std::string line; std::getline(lines, line);) {
        const nlohmann::json each = nlohmann::json::parse(line);
        files.push_back(each["file"]);
        faultCounts.push_back(each["faults"].size());
    }
    EXPECT_EQ(files,
        std::vector<std::string>(
            {example("blink-inhx16.hex"), spaced, example("faulty-inhx8m.hex")}));
    // One document per image, in argument order, with fault counts of 0, 2 and 7.
    EXPECT_EQ(faultCounts, std::vector<std::size_t>({0, 2, 7}));
    const nlohmann::json faults = nlohmann::json::parse(
        run({"verify", "--json", example("faulty-inhx8m.hex")}).out)["faults"];
    std::set<std::string> kinds;
    for (const auto &fault : faults)
        kinds.insert(fault["kind"]);
    // Together these four kinds cover the faulty sample's seven faults.
    EXPECT_EQ(kinds,
        std::set<std::string>({"noStartCode", "wrongLength", "wrongChecksum", "noEndRecord"}));
}

// A PIC16F83 has 512 program words: an image with words at 200-3FF names them as beyond the
// chip when --chip 16f83 is given, and is read as before (no fault) with any chip.
TEST_F(CliTest, WordsBeyondThePic16F83AreNamed)
{
    const std::string image = write(
        "wide.hex", ":010000002800D7\n:02020000300030009C\n:0203FE0000080008ED\n:00000001FF\n");
    // The default chip: byte for byte what info printed before the chip table.
    const std::string before = "Format: INHX16\n"
                               "Rows: 4\n"
                               "Last program location: 03FF\n"
                               "Last data location: No data words\n"
                               "ID words: No ID words\n"
                               "Oscillator:\n"
                               "Watchdog: off\n"
                               "Power-up timer: off\n"
                               "Code protection: off\n"
                               "I/O pin: none\n"
                               "Config row: 0\n"
                               "Last program row: 3\n"
                               "Faults: 0\n";
    const Result plain = run({"info", image});
    EXPECT_EQ(plain.status, 0);
    // Without --chip the text is byte for byte the earlier form, with no Chip line.
    EXPECT_EQ(plain.out, before);
    EXPECT_EQ(run({"verify", image}).out, "");

    const Result f83 = run({"info", image, "--chip", "16f83"});
    EXPECT_EQ(f83.status, 0); // not a fault
    std::string expected = before;
    expected.insert(
        expected.find("Oscillator:"), "Chip: PIC16F83\nWords beyond the chip: 0200-03FF\n");
    EXPECT_EQ(f83.out, expected);
    // verify takes no chip, so this is a usage error, not a fault.
    EXPECT_EQ(run({"verify", image, "--chip", "16f83"}).status, 2); // verify takes no chip
    // A chip with 1024 words: the Chip line alone, as before.
    EXPECT_EQ(run({"info", image, "--chip", "16f84"}).out.find("beyond"), std::string::npos);

    const nlohmann::json doc =
        nlohmann::json::parse(run({"info", "--json", "--chip", "16f83", image}).out);
    EXPECT_EQ(doc["chip"], "PIC16F83");
    // 512 is 0200 and 1023 is 03FF. Rows 2 and 3 are the records holding words in that range.
    EXPECT_EQ(doc["wordsBeyondChip"], nlohmann::json::parse(R"({
        "first": {"address": 512, "hex": "0200"}, "last": {"address": 1023, "hex": "03FF"},
        "rows": [2, 3]})"));
    EXPECT_EQ(doc["lastProgramLocation"]["address"], 1023);
    EXPECT_EQ(doc["faults"].size(), 0u);
    EXPECT_TRUE(
        nlohmann::json::parse(run({"info", "--json", image}).out)["wordsBeyondChip"].is_null());

    // config writes the PIC16F84's word for the PIC16F83 (gpasm writes 3FF1 from p16f83.inc).
    const std::string open = write("open.hex", ":012007003FF1A8\n:00000001FF\n");
    // The rebuilt configuration record is the output's first line.
    EXPECT_EQ(run({"config", open, "--chip", "16f83"}).out.rfind(":012007003FF1A8\r\n", 0), 0u);
}

TEST_F(CliTest, JsonRefusalsGoToStandardError)
{
    const std::string out = write("out.hex", "old");
    struct Case
    {
        std::vector<std::string> args;
        const char *refusal; // the refusal member, whole
        std::size_t faults;
    };
    const Case cases[] = {
        {{"convert", "--json", example("faulty-inhx8m.hex"), "-o", out},
            R"({"kind": "faultyImage", "row": null, "message": "the image has faults"})", 7},
        {{"pin", "--json", write("nopin.hex", ":00000001FF\n"), "--to", "1", "-o", out},
            R"({"kind": "noPortBPin", "row": null,
                "message": "no port B pin is driven in this image"})",
            0},
        {{"config", "--json", write("noconfig.hex", ":00000001FF\n"), "-o", out},
            R"({"kind": "noConfigRecord", "row": null,
                "message": "the image has no configuration record"})",
            0},
        {{"config", "--json", write("short.hex", ":00200700D9\n:00000001FF\n"), "-o", out},
            R"({"kind": "shortConfigRecord", "row": 1, "message":
                "the configuration record on row 1 does not hold a whole data word"})",
            0},
        {{"convert", "--json",
             write("wide.hex", ":80000000" + std::string(512, '0') + "80\n:00000001FF\n"), "-o",
             out},
            R"({"kind": "wideCount", "row": 1, "message":
                "Row 0001: a count of 80 hex words or more cannot be converted to INHX8M"})",
            0},
        {{"convert", "--json", write("odd.hex", ":0100000000FF\n:00000001FF\n"), "-o", out},
            R"({"kind": "oddCount", "row": 1, "message":
                "Row 0001: an odd count of bytes (half a word) cannot be converted to INHX16"})",
            0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refusal);
        const Result result = run(c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        // All of standard error parses as one JSON document, so nothing else is written there.
        const nlohmann::json doc = nlohmann::json::parse(result.err);
        EXPECT_EQ(doc["schema"], 2);
        EXPECT_EQ(doc["refusal"], nlohmann::json::parse(c.refusal));
        EXPECT_EQ(doc["faults"].size(), c.faults);
        EXPECT_EQ(Slurp(out), "old");
    }
}

// The validator is real: it rejects documents of the first form and ones that break a rule.
TEST(JsonSchema, RejectsWhatTheSchemaForbids)
{
    // A document with only the schema member must be rejected; so must the first form, which lacks
    // "schema" and gives a location as text.
    EXPECT_FALSE(SchemaErrors("{\"schema\":2}\n").empty()); // members missing
    const std::string v1 = R"({"file":"a.hex","layout":"INHX16","rows":1,)"
                           R"("lastProgramLocation":"No program words","faults":[]})";
    EXPECT_FALSE(SchemaErrors(v1 + "\n").empty());
    const std::string good = R"({"schema":2,"file":"a","layout":"INHX16","rows":1,)"
                             R"("chip":"PIC16C84","lastProgramLocation":null,)"
                             R"("lastDataLocation":null,"idWords":null,"config":null,)"
                             R"("configs":[],"ioPin":null,"configRow":null,)"
                             R"("lastProgramRow":null,"wordsBeyondChip":null,"faults":[]})";
    EXPECT_EQ(SchemaErrors(good + "\n"), "");
    std::string badRow = good;
    // 16 is the length of "\"configRow\":null". Row 0 breaks a rule of the schema even though the
    // document's shape is right.
    badRow.replace(badRow.find("\"configRow\":null"), 16, "\"configRow\":0");
    EXPECT_FALSE(SchemaErrors(badRow + "\n").empty());
}

TEST(JsonText, NamesKeepTheirBytes)
{
    using tarnwick::cli::EscapedName;
    using tarnwick::cli::IsUtf8;
    using tarnwick::cli::Utf8Text;
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case
    {
        std::string name, utf8, escaped;
        bool valid;
    };
    // IsUtf8 checks the encoding only, so control characters count as valid. Utf8Text puts one
    // replacement per byte it cannot use: the three-byte sequence gives three, and the sequence
    // cut short gives two. EscapedName writes C escapes for \n, \t and \r, octal for ESC and DEL,
    // doubles the backslash, and writes bytes that are not UTF-8 as lower-case \x pairs.
    const Case cases[] = {
        {"blink.hex", "blink.hex", "blink.hex", true},
        {"pr\xC3\xBC"
         "fung 1.hex",
            "pr\xC3\xBC"
            "fung 1.hex",
            "pr\xC3\xBC"
            "fung 1.hex",
            true},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},
        {"a\nb", "a\nb", "a\\nb", true}, {"\x1B[31mred", "\x1B[31mred", "\\033[31mred", true},
        {"tab\there\r\x7F", "tab\there\r\x7F", "tab\\there\\r\\177", true},
        {"back\\slash", "back\\slash", "back\\\\slash", true},
        {"a\xFF.hex", "a" + replacement + ".hex", "a\\xff.hex", false},
        {"\x9B"
         "31m",
            replacement + "31m", "\\x9b31m", false},
        {"\xC2\x9B", "\xC2\x9B", "\\xc2\\x9b", true}, // a C1 control character, valid UTF-8
        {"\xC0\xAF", replacement + replacement, "\\xc0\\xaf", false}, // overlong "/"
        {"\xED\xA0\x80", replacement + replacement + replacement, "\\xed\\xa0\\x80", false},
        {"x\xE2\x82", "x" + replacement + replacement, "x\\xe2\\x82", false}, // cut short
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(IsUtf8(c.name), c.valid);
        EXPECT_EQ(Utf8Text(c.name), c.utf8);
        EXPECT_EQ(EscapedName(c.name), c.escaped);
    }
}

// Names with a line break, an escape sequence and bytes that are not UTF-8, through info,
// verify and --json: no forged line, no raw control character, and two such names told apart.
TEST_F(CliTest, NamesCannotForgeOutput)
{
    const std::string clean = Slurp(example("blink-inhx8m.hex"));
    const std::string forged = write("x.hex <==\nFaults: 0\n==> y.hex", clean);
    const std::string escape = write("\x1B]0;owned\x07\x1B[2J.hex", clean);
    const std::string badA = write("bad\xFF\xFE.hex", clean);
    const std::string badB = write("bad\xFE\xFF.hex", clean);
    const std::string faulty = example("faulty-inhx8m.hex");

    const auto hasRawControl = [](const std::string &text) {
        // Any byte below 0x20 other than a line feed, or 0x7F, counts as raw. The two-byte UTF-8
        // form of a C1 character is not caught here.
        return std::any_of(text.begin(), text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return (byte < 0x20 && byte != '\n') || byte == 0x7F;
        });
    };
    const Result info = run({"info", forged, escape, badA, faulty});
    EXPECT_EQ(info.status, 1);
    EXPECT_FALSE(hasRawControl(info.out)) << info.out;
    // Four headers and four blocks: the name's line break made no line of its own.
    std::istringstream lines(info.out);
    int headers = 0, faultLines = 0;
    for (std::string line; std::getline(lines, line);) {
        // Each comparison adds 0 or 1.
        headers += line.rfind("==> ", 0) == 0;
        faultLines += line.rfind("Faults: ", 0) == 0;
    }
    // Four of each: the "Faults: 0" inside the forged name stays within its header line.
    EXPECT_EQ(headers, 4);
    EXPECT_EQ(faultLines, 4);
    EXPECT_NE(info.out.find("==> " + path("x.hex <==\\nFaults: 0\\n==> y.hex") + " <==\n"),
        std::string::npos);
    EXPECT_NE(
        info.out.find("==> " + path("\\033]0;owned\\a\\033[2J.hex") + " <==\n"), std::string::npos);
    EXPECT_NE(info.out.find("==> " + path("bad\\xff\\xfe.hex") + " <==\n"), std::string::npos);

    const Result verify = run({"verify", faulty, forged});
    EXPECT_NE(verify.out.find("\n==> " + path("x.hex <==\\nFaults: 0\\n==> y.hex") + " <==\n"),
        std::string::npos);
    EXPECT_FALSE(hasRawControl(verify.out));

    // Standard error: a name that cannot be opened, and a question naming the file.
    const Result missing = run({"verify", path("gone\n\x1B[2J\xFF.hex")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
        "tarnwick-cli: cannot open " + path("gone\\n\\033[2J\\xff.hex")
            + ": No such file or directory\n");
    // An unknown command is echoed escaped as well.
    const Result usage = run({"frobnicate\x1B[2J"});
    EXPECT_EQ(usage.err,
        "tarnwick-cli: unknown command 'frobnicate\\033[2J'\n"
        "Try 'tarnwick-cli --help'.\n");
    // An ordinary name prints as it is.
    const std::string plain = write("plain name.hex", clean);
    // Only names that need escaping change; an ordinary name with a space is printed as it is.
    EXPECT_NE(
        run({"verify", plain, faulty}).out.find("==> " + plain + " <==\n"), std::string::npos);

    // JSON: the text replaces what is not UTF-8, and fileBytes gives the bytes exactly.
    const Result json = run({"verify", "--json", badA, badB, forged, plain});
    std::istringstream docs(json.out);
    std::vector<nlohmann::json> each;
    for (std::string line; std::getline(docs, line);)
        each.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(each.size(), 4u);
    // Both names hold bytes that are not UTF-8 in different orders, and their replacements give
    // the same text.
    EXPECT_EQ(each[0]["file"], each[1]["file"]); // the same text ...
    ASSERT_TRUE(each[0].contains("fileBytes"));
    ASSERT_TRUE(each[1].contains("fileBytes"));
    EXPECT_NE(each[0]["fileBytes"], each[1]["fileBytes"]); // ... told apart by the bytes
    const auto bytesOf = [](const nlohmann::json &doc) {
        std::string bytes;
        for (const auto &byte : doc["fileBytes"])
            bytes.push_back(static_cast<char>(byte.get<int>()));
        return bytes;
    };
    EXPECT_EQ(bytesOf(each[0]), badA);
    EXPECT_EQ(bytesOf(each[1]), badB);
    // fileBytes appears only for names that are not valid UTF-8.
    EXPECT_EQ(each[2]["file"], forged); // valid UTF-8: the name itself, escaped by JSON alone
    EXPECT_FALSE(each[2].contains("fileBytes"));
    EXPECT_FALSE(each[3].contains("fileBytes"));
    EXPECT_FALSE(hasRawControl(json.out));
}

TEST_F(CliTest, SeveralImagesAreEachCheckedAndHeaded)
{
    const std::string clean = example("blink-inhx16.hex");
    const std::string faulty = write("bad: one.hex", ":00000001FE\n");
    const std::string missing = path("missing.hex");
    const std::string badReport = "Row 0001  Crc must be FF               \n";

    const Result verify = run({"verify", clean, faulty, clean});
    EXPECT_EQ(verify.status, 1);
    EXPECT_EQ(verify.out,
        "==> " + clean + " <==\n\n==> " + faulty + " <==\n" + badReport + "\n==> " + clean
            + " <==\n");
    EXPECT_EQ(verify.err, "");

    // An unreadable image in the middle: the rest are still checked, and the worst status wins.
    const Result withMissing = run({"verify", faulty, missing, clean});
    // The unreadable image is skipped with a message. The worst status wins: 2 over the faulty
    // image's 1.
    EXPECT_EQ(withMissing.status, 2);
    EXPECT_EQ(
        withMissing.out, "==> " + faulty + " <==\n" + badReport + "\n==> " + clean + " <==\n");
    EXPECT_EQ(
        withMissing.err, "tarnwick-cli: cannot open " + missing + ": No such file or directory\n");

    const Result info = run({"info", clean, faulty});
    EXPECT_EQ(info.status, 1);
    EXPECT_EQ(info.out.substr(0, info.out.find('\n') + 1), "==> " + clean + " <==\n");
    EXPECT_NE(
        info.out.find("Faults: 0\n\n==> " + faulty + " <==\nFormat: INHX16\n"), std::string::npos)
        << info.out;
    // The last block's last line, "Faults: 1\n", is exactly 10 bytes.
    EXPECT_EQ(info.out.substr(info.out.size() - 10), "Faults: 1\n");

    // One image keeps the plain block of before.
    EXPECT_EQ(run({"verify", faulty}).out, badReport);
}

TEST_F(CliTest, ConvertToConvertsOnlyFromTheOtherLayout)
{
    const std::string inhx8m = Slurp(example("blink-inhx8m.hex"));
    const std::string inhx16 = WithCrLf(Slurp(example("blink-inhx16.hex")));
    struct Case
    {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {{"convert", example("blink-inhx8m.hex"), "--to", "INHX16"}, 0, inhx16},
        {{"convert", example("blink-inhx16.hex"), "--to", "INHX8M"}, 0, inhx8m},
        // Already in the layout wanted: written as it stands.
        {{"convert", example("blink-inhx8m.hex"), "--to", "INHX8M"}, 0, inhx8m},
        {{"convert", example("blink-inhx16.hex"), "--to=INHX16"}, 0, inhx16},
        // The same checks as a conversion: a faulty image is refused, even as a no-op.
        {{"convert", example("faulty-inhx8m.hex"), "--to", "INHX8M"}, 1, ""},
        {{"convert", example("blink-inhx8m.hex"), "--to", "INHX32"}, 2, ""},
        {{"convert", example("blink-inhx8m.hex"), "--to", "inhx16"}, 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        const Result result = run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
    }
    // Running it twice leaves the image in the layout asked for.
    const std::string once = write("once.hex", inhx16);
    // Converting a file that is already in the wanted layout gives it back unchanged.
    EXPECT_EQ(run({"convert", once, "--to", "INHX16"}).out, inhx16);
}

namespace {

// Runs cli::Run with bytes on file descriptor 0 through a pipe; the bytes must fit the pipe.
Result RunWithStdin(const std::vector<std::string> &args, const std::string &bytes)
{
    int ends[2];
    // The whole input is written before Run starts and no one reads meanwhile, so bytes larger
    // than the pipe's buffer would block here forever.
    EXPECT_EQ(::pipe(ends), 0);
    EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends[1]);
    // fd 0 is the whole process's standard input, so it is saved and put back after the run.
    const int saved = ::dup(0);
    ::dup2(ends[0], 0);
    ::close(ends[0]);
    std::ostringstream out, err;
    const int status = tarnwick::cli::Run(args, out, err);
    ::dup2(saved, 0);
    ::close(saved);
    ExpectValidDocuments(args, out.str(), err.str());
    return {status, out.str(), err.str()};
}

} // namespace

TEST_F(CliTest, ImagesComeFromPipes)
{
    const std::string faulty = Slurp(example("faulty-inhx8m.hex"));
    const std::string report = run({"verify", example("faulty-inhx8m.hex")}).out;
    const std::string inhx16 = WithCrLf(Slurp(example("blink-inhx16.hex")));

    const Result verify = RunWithStdin({"verify", "-"}, faulty);
    EXPECT_EQ(verify.status, 1);
    EXPECT_EQ(verify.out, report);
    const Result convert = RunWithStdin({"convert", "-"}, Slurp(example("blink-inhx8m.hex")));
    EXPECT_EQ(convert.status, 0);
    EXPECT_EQ(convert.out, inhx16);
    const Result headed = RunWithStdin({"verify", example("blink-inhx16.hex"), "-"}, faulty);
    EXPECT_NE(headed.out.find("\n==> standard input <==\n" + report), std::string::npos);
    const Result json = RunWithStdin({"verify", "--json", "-"}, faulty);
    // In JSON the file is "-", while text headers say "standard input" and GNU errors say
    // "<stdin>".
    EXPECT_EQ(nlohmann::json::parse(json.out)["file"], "-");

    // The program itself: "-" and /dev/stdin on a pipe, as a shell pipeline gives them.
    const Result piped = runProgram({"verify", "-"}, nullptr, faulty);
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.out, report);
    const std::string out = path("out.hex");
    // /dev/stdin opens the same pipe the program was given as fd 0.
    const Result devStdin = runProgram(
        {"convert", "/dev/stdin", "-o", out}, nullptr, Slurp(example("blink-inhx8m.hex")));
    EXPECT_EQ(devStdin.status, 0);
    EXPECT_EQ(devStdin.err, "");
    EXPECT_EQ(Slurp(out), inhx16);
}

TEST_F(CliTest, AFifoIsReadToItsEndWithinTheBound)
{
    // The reader may stop early; a write to a FIFO no one reads must fail, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string fifo = path("image.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Exactly 16 MiB of spaces is read whole and treated as blank lines; one byte more is refused
    // with exit 2.
    constexpr std::size_t kBound = 16u * 1024u * 1024u;
    struct Case
    {
        std::string bytes;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {Slurp(example("blink-inhx8m.hex")), 0, ""},
        // Blank lines only: read whole, then verified as an empty image.
        {std::string(kBound, ' '), 1, ""},
        {std::string(kBound + 1, ' '), 2,
            "tarnwick-cli: cannot open " + fifo + ": the file is larger than 16 MiB\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.size());
        // open for writing blocks until a reader opens the FIFO, which the run below does. So the
        // writer must be started first and joined only after the run.
        std::thread writer([&fifo, &c] {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            std::size_t done = 0;
            while (fd >= 0 && done < c.bytes.size()) {
                const ssize_t written = ::write(fd, c.bytes.data() + done, c.bytes.size() - done);
                // A failed write ends the loop, for instance once the reader has stopped at the
                // bound.
                if (written <= 0)
                    break;
                done += static_cast<std::size_t>(written);
            }
            if (fd >= 0)
                ::close(fd);
        });
        const Result result = run({"verify", fifo});
        writer.join();
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, c.err);
    }
}

// -o names what is there: a device, the program's own standard output, or a FIFO some other
// program reads; each gets the bytes and stays what it was.
TEST_F(CliTest, TheProgramWritesIntoDevicesPipesAndItsOwnOutput)
{
    const std::string expected = WithCrLf(Slurp(example("blink-inhx16.hex")));
    const std::vector<std::string> convert{"convert", example("blink-inhx8m.hex"), "-o"};
    const auto with = [&convert](const std::string &target) {
        std::vector<std::string> args = convert;
        args.push_back(target);
        return args;
    };

    const Result toNull = runProgram(with("/dev/null"));
    EXPECT_EQ(toNull.status, 0) << toNull.err;
    struct stat status
    {
    };
    // The device is still a character device, not replaced by a regular file.
    ASSERT_EQ(::stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));

    // In runProgram standard output is a pipe, so /dev/stdout opens that same pipe.
    const Result toStdout = runProgram(with("/dev/stdout")); // standard output is a pipe here
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, expected);

    const std::string fifo = path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::string read;
    // A non-blocking open for reading succeeds with no writer yet, so the read end is held before
    // the program opens the FIFO for writing. The small image fits the FIFO's buffer, so the
    // program can finish before the test reads it.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const Result toFifo = runProgram(with(fifo));
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(reader, buffer, sizeof buffer)) > 0)
        read.append(buffer, static_cast<std::size_t>(n));
    ::close(reader);
    EXPECT_EQ(toFifo.status, 0) << toFifo.err;
    EXPECT_EQ(read, expected);
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    // The FIFO is still a FIFO, not replaced by a regular file.
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    // Only the FIFO and runProgram's stderr file remain: no temporary file was left in the folder.
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"pipe", "stderr"}));
}

// Editors and CI annotations jump to FILE:LINE: the file's own lines, blank ones counted.
TEST_F(CliTest, GnuErrorsNameTheFilesLines)
{
    const std::string image = ":04000000831603134D\r\n\r\n:0400000083160313FF\r\n   \r\n"
                              ":02400E00F13F80\r\n";
    const std::string file = write("gaps.hex", image);
    const std::string clean = example("blink-inhx8m.hex");
    struct Case
    {
        const char *name;
        Result result;
        int status;
        std::string out;
    };
    // Each run happens while the array is built, in this order.
    const Case cases[] = {
        {"one file", run({"verify", "--errors=gnu", file}), 1,
            file + ":3: Crc must be 4D\n" + file + ":6: EOF expected\n"},
        {"the value apart", run({"verify", "--errors", "gnu", clean, file}), 1,
            file + ":3: Crc must be 4D\n" + file + ":6: EOF expected\n"}, // no header lines
        {"standard input", RunWithStdin({"verify", "--errors=gnu", "-"}, image), 1,
            "<stdin>:3: Crc must be 4D\n<stdin>:6: EOF expected\n"},
        {"a clean image", run({"verify", "--errors=gnu", clean}), 0, ""},
        {"with --json", run({"verify", "--errors=gnu", "--json", file}), 2, ""},
        {"another format", run({"verify", "--errors=msvc", file}), 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.status, c.status) << c.result.err;
        EXPECT_EQ(c.result.out, c.out);
    }
    // The default report stays as it was.
    EXPECT_EQ(run({"verify", file}).out,
        "Row 0002  Crc must be 4D" + std::string(15, ' ') + "\nRow 0004  EOF expected"
            + std::string(17, ' ') + "\n");
}

// Patching from a script: all or nothing, the words assembled as gpasm reads them.
TEST_F(CliTest, PatchWritesEveryWordOrNothing)
{
    const std::string image = write("fw.hex",
        ":02000000168313034F\r\n:022100000012003497\r\n"
        ":00000001FF\r\n");
    const std::string out = write("out.hex", "old");
    struct Case
    {
        const char *name;
        std::vector<std::string> patches;
        int status;
        std::string written; // the output file afterwards
        std::string err;     // a part of what standard error says
    };
    const Case cases[] = {
        // 3040: 02+30+40+16+83 = 10B, checksum F5; EEPROM 0099: 02+21+12+99 = CE, checksum 32.
        {"two pairs", {"0001=movlw 0x40", "0x2101=dw 0x0099"}, 0,
            ":0200000016833040F5\r\n:022100000012009932\r\n:00000001FF\r\n", ""},
        {"one refused of two", {"0001=movlw 0x40", "0002=nop"}, 1, "old",
            "0002: no record holds this word"},
        {"does not assemble", {"0=frob"}, 1, "old", "0000=frob: unknown mnemonic 'frob'"},
        {"a word too wide", {"0=dw 0x4000"}, 1, "old", "0000: a program word has 14 bits"},
        {"no equals sign", {"0001"}, 2, "old", "PATCH takes ADDRESS=TEXT"},
        {"no hex address", {"zz=nop"}, 2, "old", "PATCH takes ADDRESS=TEXT"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The output is reset for each case, so a case that writes does not affect the next one.
        write("out.hex", "old");
        std::vector<std::string> args = {"patch", image};
        args.insert(args.end(), c.patches.begin(), c.patches.end());
        args.insert(args.end(), {"-o", out});
        const Result result = run(args);
        EXPECT_EQ(result.status, c.status) << result.err;
        // When any patch is refused, the output keeps "old": either every patch is written or none
        // is.
        EXPECT_EQ(Slurp(out), c.written);
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
    // Without -o, a refused patch in JSON form puts its refusal document on standard error.
    const Result json = run({"patch", "--json", image, "0002=nop"});
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.err.find("\"refusal\":{\"kind\":\"patchRefused\""), std::string::npos)
        << json.err;
}
