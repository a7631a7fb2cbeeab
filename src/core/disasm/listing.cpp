// The disassembly list and the questions asked before it opens.
#include "core/disasm/listing.h"

#include <algorithm>
#include <cstdint>

#include "core/disasm/decoder.h"
#include "core/records/hex_text.h"
#include "core/records/layout.h"
#include "core/records/port_b.h"
#include "core/records/row.h"

namespace tarnwick::disasm {

namespace {

std::string NoteLine(const char *note)
{
    return std::string("     \t") + note;
}

std::string_view RecordOf(const workspace::Workspace &ws, int rowIndex)
{
    return records::RecordText(ws.Rows[static_cast<std::size_t>(rowIndex)]);
}

// The row's data text. Address and end records among the program rows hold no instructions, and
// a record too short to hold a data field has no words.
std::string_view DataText(const workspace::Workspace &ws, int rowIndex)
{
    const std::string_view record = RecordOf(ws, rowIndex);
    if (records::Positions(record, 8, 9) != "00")
        return {};
    return records::DataField(record);
}

// The word address of the row's first word: the address field, halved in INHX8M. An odd INHX8M
// byte address (half a word) counts as the word its first byte lies in.
std::uint64_t FirstWordAddress(const workspace::Workspace &ws, int rowIndex)
{
    const std::uint64_t address =
        records::ReadHex(records::Positions(RecordOf(ws, rowIndex), 4, 7));
    return address / static_cast<std::uint64_t>(records::RulesOf(ws.FileFormat).addressDivisor);
}

// Words of four characters, the last one shorter when the text does not divide by four.
std::uint64_t WordCount(std::string_view data)
{
    return (data.size() + 3) / 4;
}

// The note lines the listing ends with, in order.
std::vector<const char *> Notes(const workspace::Workspace &ws)
{
    std::vector<const char *> notes;
    if (ws.ConfigRow != 0)
        notes.push_back("CONFIG ROW");
    // A verification always fills both boxes, with a value or its "No ..." text.
    if (ws.Facts.verified) {
        notes.push_back("ID WORDS ROW");
        notes.push_back("DATA ROW(S)");
    }
    return notes;
}

// "L" and a word's own address in upper-case hex, at least four digits, so GOTO and CALL name the
// lines they reach across gaps between records.
void AppendWordLabel(std::string &text, std::uint64_t address)
{
    text += 'L';
    records::AppendHex(text, address, 4);
}

// Word wordIndex of a row's data text, most significant byte first, in buffer.
std::string_view WordHighByteFirst(
    std::string_view data, records::Layout layout, std::size_t wordIndex, char (&buffer)[4])
{
    const std::string_view word = data.substr(wordIndex * 4, 4);
    if (records::RulesOf(layout).dataWords != records::ByteOrder::LowFirst)
        return word;
    // The data field holds each word low byte first; a short word keeps what it has.
    std::size_t length = 0;
    if (word.size() > 2) {
        for (char c : word.substr(2))
            buffer[length++] = c;
    }
    for (char c : word.substr(0, 2))
        buffer[length++] = c;
    return {buffer, length};
}

void AppendInstructionLine(std::string &text, std::string_view data, records::Layout layout,
    std::size_t wordIndex, std::uint64_t address)
{
    AppendWordLabel(text, address);
    text += '\t';
    char buffer[4];
    AppendOpcodeName(text, WordHighByteFirst(data, layout, wordIndex, buffer));
}

// The value of four upper-case hex digits, or -1.
int UpperHexWordValue(std::string_view word)
{
    if (word.size() != 4)
        return -1;
    int value = 0;
    for (char c : word) {
        if (c >= '0' && c <= '9')
            value = value * 16 + (c - '0');
        else if (c >= 'A' && c <= 'F')
            value = value * 16 + (c - 'A' + 10);
        else
            return -1;
    }
    return value;
}

} // namespace

void ForEachListingLine(
    const workspace::Workspace &ws, const std::function<void(std::string_view)> &line)
{
    line(kListingHeader);
    line("");
    std::string text; // reused for every line, so a line costs no allocation
    for (int rowIndex = 0; rowIndex < ws.LastProgramRow && ws.HasRow(rowIndex); ++rowIndex) {
        const std::string_view data = DataText(ws, rowIndex);
        const std::uint64_t firstAddress = FirstWordAddress(ws, rowIndex);
        for (std::size_t wordIndex = 0; wordIndex < WordCount(data); ++wordIndex) {
            text.clear();
            AppendInstructionLine(text, data, ws.FileFormat, wordIndex, firstAddress + wordIndex);
            line(text);
        }
    }
    for (const char *note : Notes(ws))
        line(NoteLine(note));
}

ListingLines::ListingLines(const workspace::Workspace &ws) : m_ws(ws), m_notes(Notes(ws))
{
    std::uint64_t wordNumber = 0;
    for (int rowIndex = 0; rowIndex < ws.LastProgramRow && ws.HasRow(rowIndex); ++rowIndex) {
        m_firstWord.push_back(wordNumber);
        wordNumber += WordCount(DataText(ws, rowIndex));
    }
    m_firstWord.push_back(wordNumber);
}

void ListingLines::lineAt(std::size_t lineIndex, std::string &text) const
{
    text.clear();
    if (lineIndex == 0) {
        text = kListingHeader;
        return;
    }
    if (lineIndex < kHeadLines)
        return;
    const std::uint64_t wordNumber = lineIndex - kHeadLines;
    const std::uint64_t wordTotal = m_firstWord.back();
    if (wordNumber >= wordTotal) {
        const std::uint64_t noteIndex = wordNumber - wordTotal;
        if (noteIndex < m_notes.size())
            text = NoteLine(m_notes[noteIndex]);
        return;
    }
    // The last row whose first word is at or before this one; rows without words are skipped.
    const auto next = std::upper_bound(m_firstWord.begin(), m_firstWord.end() - 1, wordNumber);
    const auto rowIndex = static_cast<int>(next - m_firstWord.begin() - 1);
    const auto wordIndex =
        static_cast<std::size_t>(wordNumber - m_firstWord[static_cast<std::size_t>(rowIndex)]);
    AppendInstructionLine(text, DataText(m_ws, rowIndex), m_ws.FileFormat, wordIndex,
        FirstWordAddress(m_ws, rowIndex) + wordIndex);
}

std::vector<double> ListingColumnWidths(
    const workspace::Workspace &ws, const std::array<double, 256> &advance)
{
    std::vector<double> widths;
    const auto widen = [&widths](std::size_t column, double width) {
        if (widths.size() <= column)
            widths.resize(column + 1, 0);
        widths[column] = std::max(widths[column], width);
    };
    const auto textWidth = [&advance](std::string_view text) {
        double width = 0;
        for (char c : text)
            width += advance[static_cast<unsigned char>(c)];
        return width;
    };
    // Every field a TAB follows, the first one in column firstColumn.
    const auto measureFields = [&](std::string_view line, std::size_t firstColumn) {
        std::size_t column = firstColumn;
        for (std::size_t start = 0, tab; (tab = line.find('\t', start)) != line.npos;
             start = tab + 1, ++column)
            widen(column, textWidth(line.substr(start, tab - start)));
    };

    measureFields(kListingHeader, 0);
    // A decoded word depends on the word alone, so each of the 65,536 words of four upper-case
    // digits is measured once: the width of its mnemonic when operands follow, kNoOperands when
    // none do, kUnknown before it is met (and for the rare text with more than one TAB).
    constexpr double kUnknown = -2, kNoOperands = -1;
    std::vector<double> mnemonicWidth(0x10000, kUnknown);
    std::string text;
    for (int rowIndex = 0; rowIndex < ws.LastProgramRow && ws.HasRow(rowIndex); ++rowIndex) {
        const std::string_view data = DataText(ws, rowIndex);
        const std::uint64_t firstAddress = FirstWordAddress(ws, rowIndex);
        for (std::size_t wordIndex = 0; wordIndex < WordCount(data); ++wordIndex) {
            text.clear();
            AppendWordLabel(text, firstAddress + wordIndex);
            widen(0, textWidth(text));
            char buffer[4];
            const std::string_view word = WordHighByteFirst(data, ws.FileFormat, wordIndex, buffer);
            const int value = UpperHexWordValue(word);
            if (value >= 0 && mnemonicWidth[static_cast<std::size_t>(value)] != kUnknown) {
                const double width = mnemonicWidth[static_cast<std::size_t>(value)];
                if (width != kNoOperands)
                    widen(1, width);
                continue;
            }
            text.clear();
            AppendOpcodeName(text, word);
            measureFields(text, 1);
            if (value < 0)
                continue;
            const std::size_t tab = text.find('\t');
            if (tab == text.npos)
                mnemonicWidth[static_cast<std::size_t>(value)] = kNoOperands;
            else if (text.find('\t', tab + 1) == text.npos)
                mnemonicWidth[static_cast<std::size_t>(value)] = textWidth(text.substr(0, tab));
        }
    }
    for (const char *note : Notes(ws))
        measureFields(NoteLine(note), 0);
    return widths;
}

std::vector<std::string> BuildDisassembly(const workspace::Workspace &ws)
{
    std::vector<std::string> lines;
    ForEachListingLine(ws, [&lines](std::string_view text) { lines.emplace_back(text); });
    return lines;
}

ListingStart StartListing(const workspace::Workspace &ws, port::FrontEnd &frontEnd)
{
    if (ws.CurrentPath.empty())
        return ListingStart::NothingToDisassemble;
    if (!ws.Clean()) {
        const port::Answer answer = frontEnd.ask(
            "Error in file : disassembled code should be incorrect . Disassemble aniway ?",
            port::Buttons::YesNo, port::Icon::None);
        return answer == port::Answer::Yes ? ListingStart::Go : ListingStart::Declined;
    }
    return ListingStart::Go;
}

} // namespace tarnwick::disasm
