// Takes any bytes as an image file down the road a user takes: read, list, verify, save.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/disasm/asm_file.h"
#include "core/disasm/listing.h"
#include "core/editing/editors.h"
#include "core/records/hex_text.h"
#include "core/records/port_b.h"
#include "core/transform/layout_conversion.h"
#include "core/transform/pin_relocation.h"
#include "core/workspace/image_file.h"
#include "core/workspace/open_save.h"
#include "core/workspace/verify.h"
#include "core/workspace/workspace.h"
#include "scripted_prompter.h"

using namespace tarnwick::io;
using namespace tarnwick::port;
using namespace tarnwick::workspace;
using tarnwick::records::Layout;
using tarnwick::records::RecordText;

namespace {

// Every step checks its own promises; a broken one is a crash the fuzzer keeps.
void Require(bool holds, const char *promise)
{
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

// The lines as a reader of the file would count them: CR and LF each end a line, and lines of
// blanks only are left out. Written apart from the core so that the two can disagree.
std::vector<std::string> ExpectedLines(const std::string &bytes)
{
    std::vector<std::string> lines;
    std::string line;
    const auto flush = [&] {
        if (line.find_first_not_of(' ') != std::string::npos)
            lines.push_back(line);
        line.clear();
    };
    for (char c : bytes) {
        if (c == '\r' || c == '\n')
            flush();
        else
            line.push_back(c);
    }
    flush();
    return lines;
}

// The checksum of the bytes a text spells, each pair read from its leading hex digits.
std::string ExpectedChecksum(std::string_view text)
{
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    int sum = 0;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]);
        const int low = i + 1 < text.size() ? digit(text[i + 1]) : -1;
        if (high >= 0)
            sum += low >= 0 ? high * 16 + low : high;
    }
    char checksum[3];
    std::snprintf(checksum, sizeof checksum, "%02X", (256 - sum % 256) % 256);
    return checksum;
}

std::string ExpectedLabel(std::size_t rowNumber)
{
    char label[16];
    std::snprintf(label, sizeof label, "%04zu  ", rowNumber);
    return label;
}

// One image on its way through the program.
struct Road
{
    std::string bytes;               // the file as given
    std::vector<std::string> lines;  // its non-blank lines, as the file holds them
    tarnwick::records::RowList rows; // the rows reading made of them
    Workspace ws;
};

// Each row is its label followed by the line it was listed from, whatever happened since.
void CheckLabels(const Road &road)
{
    Require(road.ws.Rows.size() == road.lines.size(), "rows are neither added nor lost");
    for (std::size_t rowIndex = 0; rowIndex < road.ws.Rows.size(); ++rowIndex) {
        Require(road.ws.Rows[rowIndex].compare(0, 6, ExpectedLabel(rowIndex + 1)) == 0,
            "every row keeps its label");
    }
}

// Reading: the same split and the same refusals as opening a file. False when refused.
bool ReadStep(Road &road)
{
    ImageLines image = ImageLinesFromBytes("fuzz input", road.bytes);
    if (image.failure) {
        Require(image.rows.empty(), "a refused file gives no lines");
        return false;
    }
    road.rows = std::move(image.rows);
    for (const std::string_view row : road.rows)
        road.lines.emplace_back(RecordText(row));
    Require(road.lines == ExpectedLines(road.bytes), "the non-blank lines, exactly as read");
    Require(SplitNonBlankLines(road.bytes) == road.lines, "the split the tests see is the same");
    return true;
}

// Listing: one row per line, as opening lists them.
void ListStep(Road &road)
{
    tarnwick::testing::ScriptedPrompter nobody;
    StartUp(road.ws, nobody);
    road.ws.Rows = road.rows;
    CheckLabels(road);
    for (std::size_t rowIndex = 0; rowIndex < road.lines.size(); ++rowIndex)
        Require(RecordText(road.ws.Rows[rowIndex]) == road.lines[rowIndex], "rows hold the lines");
}

// Verification: judges the rows without changing them, and leaves the workspace consistent.
void VerifyStep(Road &road)
{
    const tarnwick::records::RowList before = road.ws.Rows;
    Verify(road.ws);
    const Workspace &ws = road.ws;
    Require(ws.Rows == before, "verification changes no row");
    for (const std::string_view row : ws.Rows) {
        const std::string_view record = RecordText(row);
        const auto body = record.size() > 3 ? record.substr(1, record.size() - 3) : "";
        Require(tarnwick::records::RecordChecksum(body) == ExpectedChecksum(body),
            "the checksum of every record's bytes");
    }
    Require(!ws.Modified, "verification leaves Modified alone");
    Require(ws.RowCount() == 0 || ws.FileFormat == Layout::Inhx8m || ws.FileFormat == Layout::Inhx16
            || ws.FileFormat == Layout::Unknown,
        "a listed image has a layout");
    Require(ws.IoPin >= 0 && ws.IoPin <= kNoPin, "the pin is 0 to 7 or none");
    Require(ws.ConfigRow >= 0 && ws.ConfigRow <= ws.RowCount(), "ConfigRow is a row or none");
    Require(ws.LastProgramRow >= 0 && ws.LastProgramRow <= ws.RowCount(),
        "LastProgramRow is a row or none");
    Require(ws.Commands.viewErrors != ws.Clean(), "View errors offered with faults");
    Require(!ws.Commands.pinSelector || (ws.Clean() && ws.IoPin != kNoPin),
        "pin relocation offered only on a clean image with a pin");
    const std::string log = tarnwick::workspace::ErrorLogText(ws.Facts.faults);
    std::size_t start = 0;
    while (start < log.size()) {
        const std::size_t end = log.find("\r\n", start);
        Require(end != std::string::npos, "every report line ends with CR LF");
        Require(log.compare(start, 4, "Row ") == 0, "every report line names its row");
        Require(end - start >= 39, "report lines are padded");
        start = end + 2;
    }
}

// Saving unchanged: the non-blank lines, each followed by CR LF, read back as the same lines.
void SaveUnchangedStep(const Road &road)
{
    const std::string saved = ImageBytes(road.ws.Rows);
    std::string expected;
    for (const std::string &line : road.lines)
        expected += line + "\r\n";
    Require(saved == expected, "an unchanged image saves as its lines with CR LF");
    Require(SplitNonBlankLines(saved) == road.lines, "a saved image reads back the same");
}

std::string Upper(std::string_view text)
{
    std::string upper(text);
    for (char &c : upper) {
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// A record as a conversion there and back must return it: count, address and checksum digits
// may change case, the data may not.
bool SameApartFromFieldCase(std::string_view before, std::string_view after)
{
    if (before.size() != after.size() || before.size() < 11)
        return before == after;
    const std::size_t n = before.size();
    return Upper(before.substr(0, 9)) == Upper(after.substr(0, 9))
        && before.substr(9, n - 11) == after.substr(9, n - 11)
        && Upper(before.substr(n - 2)) == Upper(after.substr(n - 2));
}

// Layout conversion twice: refused without a change, or back to the start. A conversion that
// was not refused can always be undone, since every record it wrote scales back exactly.
void ConvertTwiceStep(const Road &road)
{
    Road converted = road;
    tarnwick::testing::ScriptedPrompter prompter;
    const Layout startLayout = road.ws.FileFormat;
    if (tarnwick::transform::ConvertLayout(converted.ws, prompter).refused) {
        Require(converted.ws.Rows == road.ws.Rows && converted.ws.FileFormat == startLayout
                && !converted.ws.Modified,
            "a refused conversion says so and changes nothing");
        return;
    }
    CheckLabels(converted);
    Require(converted.ws.Modified, "a conversion modifies the image");
    // The whole command derives checksums from the verified ones; one record alone sums afresh.
    for (std::size_t rowIndex = 0; rowIndex < road.ws.Rows.size(); ++rowIndex) {
        const auto alone =
            tarnwick::transform::ConvertRecord(RecordText(road.ws.Rows[rowIndex]), startLayout);
        Require(alone && *alone == RecordText(converted.ws.Rows[rowIndex]),
            "the image converts as its records do one by one");
    }

    Require(!tarnwick::transform::ConvertLayout(converted.ws, prompter).refused,
        "a converted image converts back");
    CheckLabels(converted);
    Require(converted.ws.FileFormat == startLayout, "two conversions give the starting layout");
    for (std::size_t rowIndex = 0; rowIndex < road.ws.Rows.size(); ++rowIndex) {
        const std::string_view before = RecordText(road.ws.Rows[rowIndex]);
        const std::string_view after = RecordText(converted.ws.Rows[rowIndex]);
        // A field reads by its leading hex digits, so one with another character in it may
        // verify clean yet be written back as the digits it read ("0+" comes back as "00").
        const bool promised = before.size() > 1 && tarnwick::records::IsHexNumber(before.substr(1));
        if (promised)
            Require(SameApartFromFieldCase(before, after), "converting twice gives the rows back");
    }
}

// The data words as text, high byte first.
std::vector<std::string> Words(std::string_view record, Layout layout)
{
    const std::string data = tarnwick::records::DataWordsHighByteFirst(record, layout);
    std::vector<std::string> words;
    for (std::size_t i = 0; i < data.size(); i += 4)
        words.push_back(data.substr(i, 4));
    return words;
}

// Pin relocation to every pin, proven or not: labels kept, rows after the program untouched,
// still clean; a move exchanges two pins, so moving to the pin in force changes nothing, moving
// back gives every word back, and only port B bit instructions and MOVLW words change.
void RelocateStep(const Road &road)
{
    if (road.ws.IoPin == kNoPin)
        return;
    tarnwick::testing::ScriptedPrompter nobody;
    const auto upper = [](std::string_view text) {
        std::string copy(text);
        for (char &c : copy)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return copy;
    };
    for (int pin = 0; pin < kNoPin; ++pin) {
        Road moved = road;
        const auto outcome = tarnwick::transform::MovePin(
            moved.ws, nobody, pin, tarnwick::transform::Unproven::Move);
        Require(outcome.moved, "a forced move always moves");
        CheckLabels(moved);
        for (std::size_t rowIndex = static_cast<std::size_t>(road.ws.LastProgramRow);
             rowIndex < road.ws.Rows.size(); ++rowIndex)
            Require(
                moved.ws.Rows[rowIndex] == road.ws.Rows[rowIndex], "rows after the program stay");
        Workspace check = moved.ws;
        Verify(check);
        Require(check.Clean(), "a relocated image verifies clean");
        if (pin == road.ws.IoPin)
            Require(moved.ws.Rows == road.ws.Rows, "moving to the pin in force changes nothing");
        Road back = moved;
        tarnwick::transform::MovePin(
            back.ws, nobody, road.ws.IoPin, tarnwick::transform::Unproven::Move);
        for (std::size_t rowIndex = 0; rowIndex < road.ws.Rows.size(); ++rowIndex)
            Require(upper(back.ws.Rows[rowIndex]) == upper(road.ws.Rows[rowIndex])
                    || back.ws.Rows[rowIndex] == road.ws.Rows[rowIndex],
                "moving there and back gives every word back");
        for (int rowIndex = 0; rowIndex < road.ws.LastProgramRow; ++rowIndex) {
            const auto before = Words(
                RecordText(road.ws.Rows[static_cast<std::size_t>(rowIndex)]), road.ws.FileFormat);
            const auto after = Words(
                RecordText(moved.ws.Rows[static_cast<std::size_t>(rowIndex)]), road.ws.FileFormat);
            Require(before.size() == after.size(), "relocation keeps every word");
            for (std::size_t w = 0; w < before.size(); ++w) {
                if (before[w] == after[w])
                    continue;
                const auto value = tarnwick::records::ReadHex(before[w]) & 0x3FFF;
                const bool bitInstruction = (value & 0x3000) == 0x1000 && (value & 0x7F) == 6;
                const bool movlw = (value & 0x3C00) == 0x3000;
                Require(
                    bitInstruction || movlw, "only port B bit instructions and literals change");
            }
        }
    }
}

// The configuration editor's OK with the settings shown: a fresh word and checksum, still clean.
void ConfigStep(const Road &road)
{
    const int rowIndex = road.ws.ConfigRow - 1;
    if (tarnwick::editing::ChooseEditor(road.ws, rowIndex) != tarnwick::editing::Editor::Config)
        return;
    Road edited = road;
    tarnwick::testing::ScriptedPrompter nobody;
    const tarnwick::editing::ConfigEdit edit =
        tarnwick::editing::LoadConfigEditor(edited.ws, nobody, rowIndex);
    tarnwick::editing::ConfirmConfigEdit(edited.ws, nobody, edit, edit.settings);
    tarnwick::editing::AfterEditorClosed(edited.ws, tarnwick::editing::Editor::Config);
    CheckLabels(edited);
    Require(edited.ws.Modified, "the configuration editor modifies the image");
    Require(edited.ws.Clean(), "a rebuilt configuration record verifies clean");
    Require(edited.ws.Rows[static_cast<std::size_t>(rowIndex)].size()
            == road.ws.Rows[static_cast<std::size_t>(rowIndex)].size(),
        "the configuration record keeps its length");
}

// The disassembly: header, empty line, one line per program word, then the notes.
void DisasmStep(const Road &road)
{
    const std::vector<std::string> lines = tarnwick::disasm::BuildDisassembly(road.ws);
    Require(lines.size() >= 2 && lines[1].empty(), "the listing starts with its header");
    // Only data records give instruction lines; address and end records among them give none.
    std::size_t words = 0;
    for (int rowIndex = 0; rowIndex < road.ws.LastProgramRow; ++rowIndex) {
        const std::string_view record =
            RecordText(road.ws.Rows[static_cast<std::size_t>(rowIndex)]);
        if (tarnwick::records::Positions(record, 8, 9) == "00")
            words += (tarnwick::records::DataField(record).size() + 3) / 4;
    }
    Require(
        lines.size() >= 2 + words && lines.size() <= 2 + words + 3, "one line per program word");
    for (std::size_t i = 2; i < 2 + words; ++i)
        Require(lines[i].size() >= 6 && lines[i][0] == 'L', "instruction lines start with a label");
    const std::string bytes = tarnwick::disasm::AsmFileBytes(road.ws);
    Require(bytes.size() >= 2 * (lines.size() - 2), "every listed line is written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Road road;
    road.bytes.assign(reinterpret_cast<const char *>(data), size);
    if (!ReadStep(road))
        return 0;
    ListStep(road);
    VerifyStep(road);
    SaveUnchangedStep(road);
    if (!road.ws.Clean()) {
        DisasmStep(road); // the disassembler also lists a faulty image, after asking
        return 0;
    }
    // The commands offered only on a clean image.
    ConvertTwiceStep(road);
    RelocateStep(road);
    ConfigStep(road);
    DisasmStep(road);
    return 0;
}
