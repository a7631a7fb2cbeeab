// Takes any bytes as an image file down the road a user takes: read, list, verify, save.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/hex_text.h"
#include "core/workspace/image_file.h"
#include "core/workspace/open_save.h"
#include "core/workspace/verify.h"
#include "core/workspace/workspace.h"

using namespace tarnwick::workspace;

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
    std::string bytes;              // the file as given
    std::vector<std::string> lines; // its non-blank lines, as the file holds them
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
        Require(image.lines.empty(), "a refused file gives no lines");
        return false;
    }
    road.lines = std::move(image.lines);
    Require(road.lines == ExpectedLines(road.bytes), "the non-blank lines, exactly as read");
    return true;
}

// Listing: one row per line, as opening lists them.
void ListStep(Road &road)
{
    StartUp(road.ws);
    std::vector<std::string> lines = road.lines;
    ListLines(road.ws, std::move(lines));
    CheckLabels(road);
    for (std::size_t rowIndex = 0; rowIndex < road.lines.size(); ++rowIndex)
        Require(RecordText(road.ws.Rows[rowIndex]) == road.lines[rowIndex], "rows hold the lines");
}

// Verification: judges the rows without changing them, and leaves the workspace consistent.
void VerifyStep(Road &road)
{
    const std::vector<std::string> before = road.ws.Rows;
    Verify(road.ws);
    const Workspace &ws = road.ws;
    Require(ws.Rows == before, "verification changes no row");
    for (const std::string &row : ws.Rows) {
        const std::string_view record = RecordText(row);
        const auto body = record.size() > 3 ? record.substr(1, record.size() - 3) : "";
        Require(tarnwick::records::RecordChecksum(body) == ExpectedChecksum(body),
            "the checksum of every record's bytes");
    }
    Require(!ws.Modified, "verification leaves Modified alone");
    Require(ws.RowCount() == 0 || ws.FileFormat == "INHX8M" || ws.FileFormat == "INHX16"
            || ws.FileFormat == "UNKNOWN",
        "a listed image has a layout");
    Require(ws.IoPin >= 0 && ws.IoPin <= kNoPin, "the pin is 0 to 7 or none");
    Require(ws.ConfigRow >= 0 && ws.ConfigRow <= ws.RowCount(), "ConfigRow is a row or none");
    Require(ws.LastProgramRow >= 0 && ws.LastProgramRow <= ws.RowCount(),
        "LastProgramRow is a row or none");
    Require(ws.View.ViewerrorsEnabled != ws.ErrorLog.empty(), "View errors offered with faults");
    Require(!ws.View.IO_PINEnabled || (ws.ErrorLog.empty() && ws.IoPin != kNoPin),
        "pin relocation offered only on a clean image with a pin");
    std::size_t start = 0;
    while (start < ws.ErrorLog.size()) {
        const std::size_t end = ws.ErrorLog.find("\r\n", start);
        Require(end != std::string::npos, "every report line ends with CR LF");
        Require(ws.ErrorLog.compare(start, 4, "Row ") == 0, "every report line names its row");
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
    if (!road.ws.ErrorLog.empty())
        return 0;
    // The commands offered only on a clean image go on from here, each followed by CheckLabels.
    return 0;
}
