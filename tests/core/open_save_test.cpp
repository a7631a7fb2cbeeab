// Opening, saving and leaving: line rules, byte exactness, questions and failure paths.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/io/file_reader.h"
#include "core/io/stream_reader.h"
#include "core/records/hex_text.h"
#include "core/workspace/image_file.h"
#include "core/workspace/open_save.h"
#include "scripted_prompter.h"
#include "temp_folder.h"

using tarnwick::records::LayoutName;
using namespace tarnwick::io;
using namespace tarnwick::port;
using namespace tarnwick::workspace;
using tarnwick::testing::ScriptedPrompter;
namespace fs = std::filesystem;

namespace {

// Two records with CRLF ends, in exactly the byte form an unchanged save writes back. Most fixture
// tests start from this file.
const std::string kClean = ":02000000168313034F\r\n:00000001FF\r\n";

// Provides a temporary folder plus a workspace started with a scripted prompter, and records every
// status change the workspace reports.
class OpenSaveTest : public tarnwick::testing::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // StartUp runs before the hook is installed, so any status change during start-up is not
        // recorded; `statuses` begins with the first command a test runs.
        StartUp(ws, prompter);
        // The hook reads ws.Status when it fires, so each entry is the status at that moment.
        prompter.onStatusChanged = [this] { statuses.push_back(ws.Status); };
    }

    Workspace ws;
    ScriptedPrompter prompter;
    std::vector<Activity> statuses;
};

} // namespace

TEST(SplitNonBlankLines, EveryLineEndEndsALine)
{
    // CR, LF and CRLF each end a line, while LF followed by CR is two ends. A line made only of
    // spaces is dropped, but a tab-only line is kept, and spaces around the text stay.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\n\r\nb\n\rc", {"a", "b", "c"}},
        {"\r\n:00000001FF\r\n   \r\n", {":00000001FF"}},
        {" :00000001FF", {" :00000001FF"}},
        {"\t\n  x  \n", {"\t", "  x  "}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto &[bytes, lines] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(SplitNonBlankLines(bytes), lines);
    }
}

// The line numbers reading gives for bytes handed over in one piece.
std::vector<std::int64_t> LineNumbersOf(const std::string &bytes)
{
    // The reader hands every byte to the sink in a single call and reports a read with no failure.
    const ImageLines image = ReadImageLines(
        "x.hex",
        [&bytes](const SizeHint &, const ByteSink &sink) {
            sink(bytes);
            return FileRead{};
        },
        true);
    return image.lineNumbers;
}

TEST(ReadImageLines, CountsEveryLineOnceWhateverItsEnd)
{
    const std::pair<std::string, std::vector<std::int64_t>> cases[] = {
        {"a\r\nb\r\n", {1, 2}},
        {"a\rb", {1, 2}},
        {"a\nb\n", {1, 2}},
        {"a\r\n\r\nb\n\rc", {1, 3, 5}},
        {"\r\n:00000001FF\r\n   \r\n", {2}},
        {"\n\n\r\r x", {5}},
        {"\t\n  x  \n", {1, 2}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto &[bytes, numbers] : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(LineNumbersOf(bytes), numbers);
        // There is one line number for each row that splitting keeps.
        EXPECT_EQ(SplitNonBlankLines(bytes).size(), numbers.size()); // one number per row
    }
}

TEST(ReadImageLines, FindsALineEndWhereverItFallsInALongLine)
{
    // Line ends are searched many bytes at a time, and fewer near the end of a piece: each kind
    // of line end goes at every place of the first 150 bytes, after a line that leaves the
    // search starting elsewhere, with a short or a long line after it.
    const std::string befores[] = {"", "p\n", "pp\r\n", "ppp\r"};
    const std::pair<std::string, std::string> ends[] = {
        {"\r", "CR"}, {"\n", "LF"}, {"\r\n", "CR LF"}};
    const std::string afters[] = {"z", std::string(150, 'z')};
    for (const std::string &before : befores) {
        for (const auto &[end, endName] : ends) {
            for (const std::string &after : afters) {
                for (std::size_t length = 1; length <= 150; ++length) {
                    const std::string line(length, 'x');
                    const std::string bytes = before + line + end + after;
                    SCOPED_TRACE(std::to_string(before.size()) + " bytes, " + std::to_string(length)
                        + " bytes, " + endName + ", " + std::to_string(after.size()) + " bytes");
                    std::vector<std::string> lines = {line, after};
                    std::vector<std::int64_t> numbers = {1, 2};
                    if (!before.empty()) {
                        lines.insert(lines.begin(), before.substr(0, before.find_first_of("\r\n")));
                        numbers.push_back(3);
                    }
                    EXPECT_EQ(SplitNonBlankLines(bytes), lines);
                    EXPECT_EQ(LineNumbersOf(bytes), numbers);
                }
            }
        }
    }
}

TEST(ReadImageLines, LinesCutBetweenPiecesAreListedWhole)
{
    // Each file is read whole, then in two pieces cut at every place (inside a line, between
    // the CR and LF of a line end, inside a blank line), then a byte at a time.
    const std::pair<std::string, std::vector<std::int64_t>> cases[] = {
        {":0200000030F7006671\r\n:00000001FF\r\n", {1, 2}},
        {"a\r\n\r\nb\n\rc", {1, 3, 5}},
        {"\n\n\r\r x", {5}},
        {"  \r\n\t\n  x  \n", {2, 3}},
        {"a\rb", {1, 2}},
        {"", {}},
    };
    for (const auto &[bytes, numbers] : cases) {
        const std::vector<std::string> lines = SplitNonBlankLines(bytes);
        ASSERT_EQ(lines.size(), numbers.size());
        // The first way of delivering the file is the whole file in one piece.
        std::vector<std::vector<std::string_view>> cuts = {{bytes}};
        // Every two-piece cut, including one that falls between the CR and LF of a line end, which
        // must still count as one end.
        for (std::size_t cut = 1; cut < bytes.size(); ++cut)
            cuts.push_back(
                {std::string_view(bytes).substr(0, cut), std::string_view(bytes).substr(cut)});
        std::vector<std::string_view> bytewise;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytewise.push_back(std::string_view(bytes).substr(i, 1));
        // The byte-at-a-time split is skipped for an empty or one-byte file, because the
        // whole-file entry already delivers the same thing.
        if (bytes.size() > 1)
            cuts.push_back(bytewise);
        for (const auto &pieces : cuts) {
            SCOPED_TRACE("\"" + bytes + "\" in " + std::to_string(pieces.size())
                + " pieces, the first " + std::to_string(pieces.front().size()) + " bytes");
            const ImageLines image = ReadImageLines(
                "x.hex",
                [&pieces](const SizeHint &, const ByteSink &sink) {
                    // All pieces are handed over in order within one read call, as a file read in
                    // several chunks would be.
                    for (std::string_view piece : pieces)
                        sink(piece);
                    return FileRead{};
                },
                true);
            ASSERT_FALSE(image.failure);
            ASSERT_EQ(image.rows.size(), lines.size());
            for (std::size_t row = 0; row < lines.size(); ++row)
                EXPECT_EQ(image.rows[row],
                    tarnwick::records::MakeRow(static_cast<std::int64_t>(row + 1), lines[row]));
            EXPECT_EQ(image.lineNumbers, numbers);
        }
    }
}

TEST(ShortFileName, ShortensBeyondFortyTwoCharacters)
{
    // 42 characters is the longest name kept whole.
    const std::string exact(42, 'a');
    EXPECT_EQ(ShortFileName(exact), exact);
    const std::string longer = "/abcdefghijklmnopqrstuvwxyz/0123456789.hex"; // 42
    EXPECT_EQ(ShortFileName(longer), longer);
    const std::string path43 = "0123456789ABCDEFGHIJ---abcdefghij0123456789";
    // 43 characters become the first 20, four dots and the last 20: 44 characters in all.
    EXPECT_EQ(ShortFileName(path43), "0123456789ABCDEFGHIJ....abcdefghij0123456789");
    EXPECT_EQ(ShortFileName(""), "");
    // Characters of a UTF-8 name, never bytes: 43 two-byte characters.
    std::string umlauts;
    for (int i = 0; i < 43; ++i)
        umlauts += "\xC3\xBC";
    // 43 two-byte characters are cut the same way: 40 bytes is 20 characters on each side of the
    // dots.
    EXPECT_EQ(ShortFileName(umlauts), umlauts.substr(0, 40) + "...." + umlauts.substr(0, 40));
    // 42 two-byte characters (84 bytes) stay whole, so the limit counts characters, not bytes.
    EXPECT_EQ(ShortFileName(umlauts.substr(2)), umlauts.substr(2));
}

TEST_F(OpenSaveTest, OpenListsNonBlankLinesAndVerifies)
{
    // The leading blank line and the trailing spaces give no row; the one record gets the label
    // "0001  ".
    prompter.openPaths.push_back(write("a.hex", "\r\n:00000001FF\r\n   "));
    EXPECT_TRUE(Open(ws, prompter));
    EXPECT_EQ(ws.Rows, std::vector<std::string>({"0001  :00000001FF"}));
    EXPECT_EQ(LayoutName(ws.FileFormat), "INHX16");
    EXPECT_TRUE(ws.Facts.verified);
    EXPECT_TRUE(ws.Clean());
    EXPECT_FALSE(ws.Modified);
    // The temporary path is longer than 42 characters, so the name shown is the shortened form.
    EXPECT_EQ(ws.FileName, ShortFileName(path("a.hex"))); // a long temporary path
    // Open reports three states in order: reading, then verifying, then back to idle.
    EXPECT_EQ(
        statuses, std::vector<Activity>({Activity::Opening, Activity::Verifying, Activity::Idle}));
}

TEST_F(OpenSaveTest, LinuxLineEndsGiveOneRowPerLine)
{
    ASSERT_TRUE(OpenPath(ws, prompter, write("lf.hex", ":02000000168313034F\n:00000001FF\n")));
    EXPECT_EQ(ws.RowCount(), 2);
    EXPECT_TRUE(ws.Clean());
}

TEST_F(OpenSaveTest, LinesReadWithTheirNumbersNameTheFaultsLines)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        std::vector<std::int64_t> lineNumbers;
        std::vector<Fault> faults;
    };
    const Case cases[] = {
        {"a checksum fault on the file's second line", "\r\n:020000000000FF\r\n\r\n:00000001FF\r\n",
            {2, 4}, {{1, FaultKind::WrongChecksum, "Crc must be FE", 2}}},
        {"no end record: the line after the last", "\n:00000001FF\n\n:0000000000", {2, 4},
            {{3, FaultKind::NoEndRecord, "EOF expected", 5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = write("lines.hex", c.bytes);
        ImageLines image = ReadImageLines(
            file,
            [&c](const SizeHint &, const ByteSink &sink) {
                sink(c.bytes);
                return FileRead{};
            },
            true);
        // OpenImageLines takes the lines just read, with their numbers, by move.
        ASSERT_TRUE(OpenImageLines(ws, prompter, file, std::move(image)));
        EXPECT_EQ(ws.LineNumbers, c.lineNumbers);
        EXPECT_EQ(ws.Facts.faults, c.faults);
    }
    // Opening another file forgets the numbers.
    ASSERT_TRUE(OpenPath(ws, prompter, write("a.hex", ":0000000000\r\n")));
    EXPECT_TRUE(ws.LineNumbers.empty());
    EXPECT_EQ(ws.Facts.faults,
        std::vector<Fault>({{2, FaultKind::NoEndRecord, "EOF expected", std::nullopt}}));
}

TEST_F(OpenSaveTest, EmptyFileReportsMissingEndOfFile)
{
    // An empty file still opens; it gives no rows and a single missing-end fault at row 1.
    ASSERT_TRUE(OpenPath(ws, prompter, write("empty.hex", "")));
    EXPECT_EQ(ws.RowCount(), 0);
    EXPECT_EQ(ws.Facts.faults,
        std::vector<Fault>({{1, FaultKind::NoEndRecord, "EOF expected", std::nullopt}}));
}

TEST_F(OpenSaveTest, UnchangedImageSavesBackByteForByte)
{
    std::string odd = ":00000001FF\t\x80\xff";
    odd.push_back('\0');
    odd += "x";
    // The leading LF gives no row, the lone CR ends the odd line, and the last line has no end at
    // all.
    const std::string file = write("bytes.hex", "\n" + odd + "\r" + kClean + "last line");
    ASSERT_TRUE(OpenPath(ws, prompter, file));
    EXPECT_EQ(Save(ws, prompter), SaveOutcome::Saved);
    // The tab, the bytes 80 and FF, and the NUL come back unchanged; each line is written back
    // with CRLF, including the last.
    EXPECT_EQ(read(file), odd + "\r\n" + kClean + "last line\r\n");
    // Only the image remains in the folder, so no other file is left behind by the save.
    EXPECT_EQ(folderEntries(), std::vector<std::string>({"bytes.hex"}));
}

TEST_F(OpenSaveTest, ReadFailureChangesNothing)
{
    ASSERT_TRUE(OpenPath(ws, prompter, write("good.hex", kClean)));
    ws.Modified = true;
    const tarnwick::records::RowList rows = ws.Rows;
    const std::string missing = path("missing.hex");
    // A failed open leaves the rows, the Modified flag and the path exactly as they were.
    EXPECT_FALSE(OpenPath(ws, prompter, missing));
    EXPECT_EQ(ws.Rows, rows);
    EXPECT_TRUE(ws.Modified);
    EXPECT_EQ(ws.CurrentPath, path("good.hex"));
    EXPECT_EQ(ws.Status, Activity::Idle);
    // The failure is reported once, with a critical icon, and the message names both the path and
    // the system's reason.
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(prompter.questions[0].icon, Icon::Critical);
    EXPECT_NE(prompter.lastText().find(missing), std::string::npos);
    EXPECT_NE(prompter.lastText().find("No such file"), std::string::npos);
}

TEST_F(OpenSaveTest, OversizedFilesAreRefused)
{
    std::string manyLines;
    for (int i = 0; i < 10000; ++i)
        manyLines += ":00000001FF\n";
    // One byte over the size limit, made of spaces alone.
    const std::string tooLarge(kMaxImageBytes + 1, ' ');
    const std::pair<std::string, std::string> cases[] = {
        {write("lines.hex", manyLines), "more than 9999 non-blank lines"},
        {write("large.hex", tooLarge), "larger than 16 MiB"}};
    for (const auto &[file, reason] : cases) {
        SCOPED_TRACE(reason);
        EXPECT_FALSE(OpenPath(ws, prompter, file));
        EXPECT_NE(prompter.lastText().find(reason), std::string::npos);
        EXPECT_EQ(ws.RowCount(), 0);
    }
    // 9999 lines are still accepted.
    manyLines.resize(manyLines.size() - 12);
    EXPECT_TRUE(OpenPath(ws, prompter, write("max.hex", manyLines)));
    EXPECT_EQ(ws.RowCount(), 9999);
    // The row label grows to four digits and still fits the six-character prefix.
    EXPECT_EQ(ws.Rows.back().substr(0, 6), "9999  ");
}

TEST_F(OpenSaveTest, CancelAtTheSaveQuestionChangesNothing)
{
    ASSERT_TRUE(OpenPath(ws, prompter, write("a.hex", kClean)));
    ws.Modified = true;
    ws.Rows.replace(0, "0001  edited");
    // Cleared so that the check below shows Cancel caused no status change at all.
    statuses.clear();
    // Open asks the save question because the image is modified; Cancel stops it before the file
    // dialog opens.
    prompter.answers.push_back(Answer::Cancel);
    EXPECT_FALSE(Open(ws, prompter));
    EXPECT_EQ(prompter.lastText(), "Save correction to " + ShortFileName(path("a.hex")));
    EXPECT_EQ(prompter.questions.back().buttons, Buttons::YesNoCancel);
    EXPECT_EQ(prompter.questions.back().icon, Icon::None);
    EXPECT_EQ(prompter.openDialogs, 0);
    EXPECT_EQ(ws.Rows[0], "0001  edited");
    EXPECT_TRUE(statuses.empty());
}

TEST_F(OpenSaveTest, YesToTheSaveQuestionSavesFirst)
{
    const std::string file = write("a.hex", kClean);
    ASSERT_TRUE(OpenPath(ws, prompter, file));
    ws.Modified = true;
    // The edit is saved as typed, with lower-case ff, before b.hex is opened.
    ws.Rows.replace(1, "0002  :00000001ff");
    prompter.answers.push_back(Answer::Yes);
    prompter.openPaths.push_back(write("b.hex", ":00000001FF"));
    EXPECT_TRUE(Open(ws, prompter));
    EXPECT_EQ(read(file), ":02000000168313034F\r\n:00000001ff\r\n");
    EXPECT_EQ(ws.CurrentPath, path("b.hex"));
}

TEST_F(OpenSaveTest, FailedSaveAtTheQuestionStopsOpeningAndLeaving)
{
    ASSERT_TRUE(OpenPath(ws, prompter, write("a.hex", kClean)));
    ws.Modified = true;
    // A path inside a missing folder, so the save that the question asks for fails.
    ws.CurrentPath = path("no-such-folder/a.hex");
    // The answers come in pairs: Yes to the save question, then Ok to the failure report. One pair
    // is used by Open and one by ConfirmLeave.
    prompter.answers = {Answer::Yes, Answer::Ok, Answer::Yes, Answer::Ok};
    EXPECT_FALSE(Open(ws, prompter));
    EXPECT_EQ(prompter.openDialogs, 0);
    EXPECT_FALSE(ConfirmLeave(ws, prompter)); // the window stays open
    EXPECT_TRUE(ws.Modified);
    EXPECT_EQ(ws.RowCount(), 2);
}

TEST_F(OpenSaveTest, CancelledDialogReadsTheSameFileAgain)
{
    const std::string file = write("a.hex", kClean);
    ASSERT_TRUE(OpenPath(ws, prompter, file));
    // The file changes on disk behind the open image.
    write("a.hex", ":00000001FF\r\n");
    // With the dialog cancelled and a file already open, Open reads the current path again, so the
    // new contents appear.
    EXPECT_TRUE(Open(ws, prompter)); // the dialog is cancelled
    EXPECT_EQ(ws.Rows, std::vector<std::string>({"0001  :00000001FF"}));
}

TEST_F(OpenSaveTest, CancelledDialogWithoutAnyFileLeavesTheWindowEmpty)
{
    // With no file open, a cancelled dialog leaves the workspace empty, and Open still returns
    // true.
    EXPECT_TRUE(Open(ws, prompter));
    EXPECT_EQ(ws.RowCount(), 0);
    EXPECT_EQ(ws.FileName, "");
    EXPECT_EQ(ws.Status, Activity::Idle);
    EXPECT_EQ(ws.Commands, Offered{});
    EXPECT_FALSE(ws.Facts.verified);
}

TEST_F(OpenSaveTest, NothingToSaveWithoutAFile)
{
    // The front end words the outcome; nothing is asked here.
    EXPECT_EQ(Save(ws, prompter), SaveOutcome::NothingToSave);
    // Save As with no file open returns before showing any dialog.
    EXPECT_EQ(SaveAs(ws, prompter), SaveOutcome::NothingToSave);
    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_EQ(prompter.saveDialogs, 0);
    EXPECT_TRUE(folderEntries().empty());
}

TEST_F(OpenSaveTest, SaveWritesRecordTextsAndClearsModified)
{
    const std::string file = write("a.hex", kClean);
    ASSERT_TRUE(OpenPath(ws, prompter, file));
    // Gives the file unusual permissions, so the check at the end shows a save keeps them.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The first six characters are the label. Saving writes the rest, " edited " with both spaces.
    ws.Rows.replace(0, "0001   edited ");
    ws.Modified = true;
    statuses.clear();
    EXPECT_EQ(Save(ws, prompter), SaveOutcome::Saved);
    EXPECT_EQ(read(file), " edited \r\n:00000001FF\r\n");
    EXPECT_FALSE(ws.Modified);
    EXPECT_EQ(statuses, std::vector<Activity>({Activity::Saving, Activity::Idle}));
    // The file keeps its earlier mode bits after the save.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(OpenSaveTest, SaveAsMovesLaterSavesToTheNewFile)
{
    const std::string first = write("a.hex", kClean);
    ASSERT_TRUE(OpenPath(ws, prompter, first));
    const std::string second = path("a-very-long-folder-name-for-the-copy/b.hex");
    fs::create_directories(fs::path(second).parent_path());
    prompter.savePaths.push_back(second);
    EXPECT_EQ(SaveAs(ws, prompter), SaveOutcome::Saved);
    EXPECT_EQ(ws.CurrentPath, second);
    // After Save As, the name shown is the full path, not the shortened form Open uses.
    EXPECT_EQ(ws.FileName, second); // in full, however long
    ws.Rows.replace(1, "0002  :00000001ff");
    ws.Modified = true;
    // A later Save goes to the new file and leaves the first unchanged.
    EXPECT_EQ(Save(ws, prompter), SaveOutcome::Saved);
    EXPECT_EQ(read(first), kClean);
    EXPECT_EQ(read(second), ":02000000168313034F\r\n:00000001ff\r\n");
}

TEST_F(OpenSaveTest, CancelledSaveAsChangesNothing)
{
    ASSERT_TRUE(OpenPath(ws, prompter, write("a.hex", kClean)));
    ws.Modified = true;
    EXPECT_EQ(SaveAs(ws, prompter), SaveOutcome::Cancelled);
    // The dialog was shown once; cancelling it writes nothing and keeps the old path and Modified.
    EXPECT_EQ(prompter.saveDialogs, 1);
    EXPECT_EQ(ws.CurrentPath, path("a.hex"));
    EXPECT_TRUE(ws.Modified);
    EXPECT_EQ(folderEntries(), std::vector<std::string>({"a.hex"}));
}

TEST_F(OpenSaveTest, FailedSaveKeepsTheOldFileAndReportsIt)
{
    const std::string file = write("a.hex", kClean);
    ASSERT_TRUE(OpenPath(ws, prompter, file));
    ws.Rows.replace(0, "0001  edited");
    ws.Modified = true;
    struct Case
    {
        std::string target, reason;
    };
    // A folder with an image-like name, to make writing to it fail.
    fs::create_directories(path("folder.hex"));
    // A target in a missing folder fails with "No such file"; a target that is a folder fails with
    // a reason naming a folder.
    const Case cases[] = {{path("missing/a.hex"), "No such file"}, {path("folder.hex"), "folder"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        ws.CurrentPath = c.target;
        // A failed save keeps Modified set and reports, with a critical icon, both the target and
        // the reason.
        EXPECT_EQ(SaveToCurrentPath(ws, prompter), SaveOutcome::Failed);
        EXPECT_TRUE(ws.Modified);
        EXPECT_EQ(prompter.questions.back().icon, Icon::Critical);
        EXPECT_NE(prompter.lastText().find(c.target), std::string::npos);
        EXPECT_NE(prompter.lastText().find(c.reason), std::string::npos);
    }
    // A failed Save As leaves the old name in place.
    ws.CurrentPath = file;
    prompter.savePaths.push_back(path("missing/b.hex"));
    const std::string nameBefore = ws.FileName;
    EXPECT_EQ(SaveAs(ws, prompter), SaveOutcome::Failed);
    EXPECT_EQ(ws.CurrentPath, file);
    EXPECT_EQ(ws.FileName, nameBefore);
    EXPECT_EQ(read(file), kClean);
    // No stray file is left next to the image after the failed saves.
    EXPECT_EQ(folderEntries(), std::vector<std::string>({"a.hex", "folder.hex"}));
}

TEST_F(OpenSaveTest, LeavingAsksOnlyWithUnsavedChanges)
{
    const std::string file = write("a.hex", kClean);
    ASSERT_TRUE(OpenPath(ws, prompter, file));
    // With no unsaved change, leaving asks nothing.
    EXPECT_TRUE(ConfirmLeave(ws, prompter));
    EXPECT_TRUE(prompter.questions.empty());

    ws.Rows.replace(0, "0001  edited");
    ws.Modified = true;
    // Cancel keeps the window open, while No lets it close; neither one saves.
    const std::pair<Answer, bool> cases[] = {{Answer::Cancel, false}, {Answer::No, true}};
    for (const auto &[answer, mayLeave] : cases) {
        prompter.answers.push_back(answer);
        EXPECT_EQ(ConfirmLeave(ws, prompter), mayLeave);
        EXPECT_EQ(prompter.lastText(), "Save correction to " + ShortFileName(path("a.hex")));
        EXPECT_EQ(read(file), kClean);
        EXPECT_TRUE(ws.Modified);
    }
    // Yes saves first and then allows leaving, so Modified is cleared.
    prompter.answers.push_back(Answer::Yes);
    EXPECT_TRUE(ConfirmLeave(ws, prompter));
    EXPECT_EQ(read(file), "edited\r\n:00000001FF\r\n");
    EXPECT_FALSE(ws.Modified);
}

TEST_F(OpenSaveTest, DroppedFileOpensWithoutADialog)
{
    ASSERT_TRUE(OpenPath(ws, prompter, write("a.hex", kClean)));
    const std::string dropped = write("dropped.hex", ":00000001FF\r\n");
    // With nothing unsaved, a dropped file opens without any question or dialog.
    EXPECT_TRUE(OpenDropped(ws, prompter, dropped));
    EXPECT_TRUE(prompter.questions.empty()); // nothing unsaved, nothing to ask
    EXPECT_EQ(prompter.openDialogs, 0);
    EXPECT_EQ(ws.Rows, std::vector<std::string>({"0001  :00000001FF"}));
    EXPECT_EQ(ws.CurrentPath, dropped);
    // A dropped file's name is shortened, just as with Open.
    EXPECT_EQ(ws.FileName, ShortFileName(dropped));
}

TEST_F(OpenSaveTest, DroppedFileAsksTheSaveQuestionFirst)
{
    struct Case
    {
        Answer answer;
        bool opens;
        std::string savedFirstFile;
    };
    const Case cases[] = {
        {Answer::Cancel, false, kClean},
        {Answer::No, true, kClean},
        {Answer::Yes, true, "edited\r\n:00000001FF\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        const std::string first = write("a.hex", kClean);
        const std::string dropped = write("dropped.hex", ":00000001FF\r\n");
        ASSERT_TRUE(OpenPath(ws, prompter, first));
        ws.Rows.replace(0, "0001  edited");
        ws.Modified = true;
        // Cleared so that the count below covers only the question asked for this drop.
        prompter.questions.clear();
        prompter.answers.push_back(c.answer);
        // Cancel keeps the edited image, No discards it, and Yes saves it before the dropped file
        // opens.
        EXPECT_EQ(OpenDropped(ws, prompter, dropped), c.opens);
        ASSERT_EQ(prompter.questions.size(), 1u);
        EXPECT_EQ(prompter.lastText(), "Save correction to " + ShortFileName(first));
        EXPECT_EQ(prompter.questions[0].buttons, Buttons::YesNoCancel);
        EXPECT_EQ(read(first), c.savedFirstFile);
        EXPECT_EQ(ws.CurrentPath, c.opens ? dropped : first);
        EXPECT_EQ(ws.RowCount(), c.opens ? 1 : 2);
        EXPECT_EQ(ws.Modified, !c.opens);
    }
}

TEST_F(OpenSaveTest, DroppedFolderIsReportedAndChangesNothing)
{
    const std::string first = write("a.hex", kClean);
    ASSERT_TRUE(OpenPath(ws, prompter, first));
    ws.Modified = true;
    fs::create_directories(path("folder.hex"));
    // No to the save question, then Ok to the report that the folder cannot be opened.
    prompter.answers = {Answer::No, Answer::Ok};
    EXPECT_FALSE(OpenDropped(ws, prompter, path("folder.hex")));
    ASSERT_EQ(prompter.questions.size(), 2u);
    // The second question is the failure report for the dropped path.
    EXPECT_EQ(prompter.questions[1].icon, Icon::Critical);
    EXPECT_NE(prompter.lastText().find(path("folder.hex")), std::string::npos);
    EXPECT_EQ(ws.CurrentPath, first);
    EXPECT_EQ(ws.RowCount(), 2);
    EXPECT_TRUE(ws.Modified);
}

TEST(ForEachImagePiece, GivesTheSavedBytesInPieces)
{
    std::vector<std::string> rows;
    // 3000 rows of 43-character text, with CRLF giving 45 bytes each, about 135 KB, enough to come
    // out in more than one piece.
    for (int i = 1; i <= 3000; ++i)
        rows.push_back(tarnwick::records::RowLabel(i) + ":10000000" + std::string(32, 'a') + "xx");
    rows.push_back("3001  "); // a row edited to nothing is an empty line
    std::vector<std::string> pieces;
    const tarnwick::records::RowList list(rows);
    // Each piece is copied at once, because the view it arrives in is only used within the
    // callback here.
    ForEachImagePiece(list, [&pieces](std::string_view piece) { pieces.emplace_back(piece); });
    EXPECT_GT(pieces.size(), 1u);
    std::string joined;
    for (const std::string &piece : pieces)
        joined += piece;
    std::string records;
    for (const std::string &row : rows)
        records += row.substr(6) + "\r\n";
    EXPECT_EQ(joined, records);
    EXPECT_EQ(ImageBytes(list), records);
    // The first record is 43 characters of text plus CRLF, which makes 45 bytes.
    EXPECT_EQ(joined.substr(0, 45), ":10000000" + std::string(32, 'a') + "xx\r\n");
    // The last six bytes are row 3000's "xx\r\n" followed by the lone CRLF of the empty row 3001.
    EXPECT_EQ(joined.substr(joined.size() - 6), "xx\r\n\r\n");
}

// Only regular files are opened as images; anything else is refused at once, never waited on.
TEST_F(OpenSaveTest, OnlyRegularFilesAreOpened)
{
    // A named pipe. Opening one for reading would normally block until a writer appears; this case
    // shows the open is refused instead of waiting.
    ASSERT_EQ(::mkfifo(path("pipe.hex").c_str(), 0644), 0);
    fs::create_directories(path("folder.hex"));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address struct is zero-filled and the copy stops one byte short, so the path stays
    // terminated.
    std::strncpy(address.sun_path, path("socket.hex").c_str(), sizeof address.sun_path - 1);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the socket's entry in the folder, which is the path that is then opened.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    const std::pair<std::string, std::string> cases[] = {
        {path("pipe.hex"), "it is a named pipe (FIFO), not a file"},
        {path("socket.hex"), "it is a socket, not a file"},
        {path("folder.hex"), "it is a folder, not a file"},
        {"/dev/zero", "it is a device, not a file"},
        {"/dev/urandom", "it is a device, not a file"},
    };
    for (const auto &[file, reason] : cases) {
        SCOPED_TRACE(file);
        // A fresh workspace and prompter for each case, so `failures` holds only this case's
        // report.
        Workspace image;
        ScriptedPrompter asked;
        StartUp(image, asked);
        ASSERT_TRUE(OpenPath(image, asked, write("a.hex", ":00000001FF\r\n")));
        EXPECT_FALSE(OpenPath(image, asked, file));
        ASSERT_EQ(asked.failures.size(), 1u);
        // The failure names the path, a reason for that kind of file, and the action that failed.
        EXPECT_EQ(asked.failures[0], (IoFailure{file, reason, IoAction::Open}));
        EXPECT_EQ(image.CurrentPath, path("a.hex")); // the image open before is kept
        EXPECT_EQ(image.RowCount(), 1);
    }
    ::close(listener);
}

TEST(ReadStreamPieces, ReadsToTheEndWithinTheBound)
{
    struct Case
    {
        std::string bytes;
        std::uintmax_t maxBytes;
        std::string reason; // empty: read whole
    };
    const Case cases[] = {
        {"", 16, ""},
        {std::string(16, 'x'), 16, ""},
        {std::string(17, 'x'), 16, "the file is larger than 16 bytes"},
        {std::string(200000, 'y'), 200000, ""}, // more than a pipe holds at once
        {std::string(200001, 'y'), 200000, "the file is larger than 200000 bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.size());
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        // A separate writer thread, because 200000 bytes exceed what a pipe holds at once, so
        // writing and reading must overlap.
        std::thread writer([&c, &ends] {
            std::size_t done = 0;
            while (done < c.bytes.size()) {
                const ssize_t n = ::write(ends[1], c.bytes.data() + done, c.bytes.size() - done);
                if (n <= 0)
                    break; // the reader stopped early
                done += static_cast<std::size_t>(n);
            }
            ::close(ends[1]);
        });
        std::string bytes;
        const FileRead read = ReadStreamPieces(
            ends[0], "-", c.maxBytes, [&bytes](std::string_view piece) { bytes += piece; });
        ::close(ends[0]);
        writer.join();
        if (c.reason.empty()) {
            EXPECT_FALSE(read.failure) << read.failure->reason;
            EXPECT_EQ(bytes, c.bytes);
        } else {
            ASSERT_TRUE(read.failure);
            // The reason names the bound in bytes. A file exactly at the bound is read whole; one
            // byte more is refused.
            EXPECT_EQ(read.failure->reason, c.reason);
            EXPECT_EQ(read.failure->path, "-");
            EXPECT_LE(bytes.size(), c.maxBytes); // nothing past the bound was handed over
        }
    }
}

namespace {

// Reads as the system does, except that the first read says it would wait, as /proc/kmsg
// does with nothing logged.
class FirstReadWouldWait : public FileCalls
{
public:
    // Counts every call to read, including the first one that fails.
    int reads = 0;

    // The first call fails with EAGAIN without reading; every later call is passed to the base
    // class.
    ssize_t read(int fd, void *data, std::size_t size) override
    {
        if (reads++ == 0) {
            errno = EAGAIN;
            return -1;
        }
        return FileCalls::read(fd, data, size);
    }
};

} // namespace

// A regular file whose read would block is refused at once, not waited for.
TEST_F(OpenSaveTest, FileWhoseReadWouldWaitIsRefused)
{
    const std::string file = write("a.hex", kClean);
    FirstReadWouldWait calls;
    std::string bytes;
    const FileRead read = ReadFilePieces(
        file, kMaxImageBytes, {}, [&bytes](std::string_view piece) { bytes += piece; }, calls);
    ASSERT_TRUE(read.failure);
    EXPECT_EQ(*read.failure, (IoFailure{file, kWouldWaitReason, IoAction::Open}));
    // A single read call shows the reader gives up at the first would-wait result and does not
    // retry.
    EXPECT_EQ(calls.reads, 1);
    EXPECT_EQ(bytes, "");
}

// Read as a stream (the CLI's IMAGE), a socket is named as one.
TEST_F(OpenSaveTest, SocketReadAsAStreamIsNamed)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path("socket.hex").c_str(), sizeof address.sun_path - 1);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // The stream reader opens the socket's path and names the kind of file in its refusal.
    const FileRead read =
        ReadStreamFilePieces(path("socket.hex"), kMaxImageBytes, [](std::string_view) {});
    ::close(listener);
    ASSERT_TRUE(read.failure);
    EXPECT_EQ(*read.failure,
        (IoFailure{path("socket.hex"), "it is a socket, not a file", IoAction::Open}));
}

// A save that would write a file opening refuses is refused before anything is written: the
// old file stays and Modified stays set. The limits are those of opening, counted on the bytes
// a save writes: a blank row gives no line.
TEST_F(OpenSaveTest, SaveOfAFileThatCouldNotBeOpenedAgainIsRefused)
{
    const std::string file = write("a.hex", kClean);
    // Builds `count` rows, each with a label and `textLength` F characters. A save writes
    // textLength + 2 bytes per row because of the CRLF.
    const auto rowsOf = [](std::size_t count, std::size_t textLength) {
        tarnwick::records::RowList rows;
        for (std::size_t i = 0; i < count; ++i)
            rows.push_back("0001  ", std::string(textLength, 'F'));
        return rows;
    };
    struct Case
    {
        const char *name;
        tarnwick::records::RowList rows;
        std::string reason; // empty: saved
    };
    // 9999 rows of 11 characters, plus a row of spaces that adds a line but not a non-blank one.
    tarnwick::records::RowList withBlankRow = rowsOf(9999, 11);
    withBlankRow.push_back("0001  ", "   ");
    // One row of kMaxImageBytes - 2 characters plus CRLF is exactly the limit; one more character
    // is one byte over.
    const Case cases[] = {
        {"exactly 16 MiB", rowsOf(1, kMaxImageBytes - 2), ""},
        {"one byte over 16 MiB", rowsOf(1, kMaxImageBytes - 1),
            "the file would be larger than 16 MiB, more than can be opened again"},
        {"9999 lines", rowsOf(9999, 11), ""},
        {"9999 lines and a blank one", withBlankRow, ""},
        {"10000 lines", rowsOf(10000, 11),
            "the file would have more than 9999 non-blank lines, more than can be opened again"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write("a.hex", kClean);
        ws.CurrentPath = file;
        ws.DiskStamp.reset(); // the file written just now is no outside change
        ws.Rows = c.rows;
        ws.Modified = true;
        prompter.failures.clear();
        // The limits are checked on the bytes the save would write, before anything is written.
        const bool saved = SaveToCurrentPath(ws, prompter) == SaveOutcome::Saved;
        EXPECT_EQ(saved, c.reason.empty());
        EXPECT_EQ(ws.Modified, !saved);
        // Whether saved or refused, no other file is left in the folder.
        EXPECT_EQ(folderEntries(), std::vector<std::string>{"a.hex"});
        if (saved) {
            // Opening the saved file again shows the save limits match the open limits.
            ASSERT_TRUE(OpenPath(ws, prompter, file)); // and it opens again
            continue;
        }
        // A refused save leaves the old file byte for byte.
        EXPECT_EQ(read(file), kClean);
        ASSERT_EQ(prompter.failures.size(), 1u);
        EXPECT_EQ(prompter.failures[0], (IoFailure{file, c.reason, IoAction::Save}));
    }
}
