// The disassembly list and the questions asked before it opens.
#include "core/disasm/listing.h"

#include <algorithm>
#include <cstdint>

#include "core/disasm/decoder.h"
#include "core/records/hex_text.h"
#include "core/records/port_b.h"

namespace tarnwick::disasm {

namespace {

std::string NoteLine(const char *note)
{
    return std::string("     \t") + note;
}

// The row's data text; a row too short to hold a data field has no words.
std::string_view DataText(const workspace::Workspace &ws, int rowIndex)
{
    return records::DataField(records::RecordText(ws.Rows[static_cast<std::size_t>(rowIndex)]));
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
    if (!ws.View.IDWords.empty())
        notes.push_back("ID WORDS ROW");
    if (!ws.View.LastDataLoc.empty())
        notes.push_back("DATA ROW(S)");
    return notes;
}

// Appends the line of word wordIndex of a row's data text. Words are numbered in decoding
// order across rows (wordNumber), whatever their record addresses say.
void AppendInstructionLine(std::string &text, std::string_view data, records::Layout layout,
    std::size_t wordIndex, std::uint64_t wordNumber)
{
    text += 'L';
    records::AppendHex(text, wordNumber, 4);
    text += '\t';
    const std::string_view word = data.substr(wordIndex * 4, 4);
    if (records::RulesOf(layout).dataWords != records::ByteOrder::LowFirst) {
        AppendOpcodeName(text, word);
        return;
    }
    // The data field holds each word low byte first; the decoder reads it high byte first.
    char swapped[4];
    std::size_t length = 0;
    if (word.size() > 2) {
        for (char c : word.substr(2))
            swapped[length++] = c;
    }
    for (char c : word.substr(0, 2))
        swapped[length++] = c;
    AppendOpcodeName(text, std::string_view(swapped, length));
}

} // namespace

void ForEachListingLine(
    const workspace::Workspace &ws, const std::function<void(std::string_view)> &line)
{
    line(kListingHeader);
    line("");
    std::uint64_t wordNumber = 0;
    std::string text; // reused for every line, so a line costs no allocation
    for (int rowIndex = 0; rowIndex < ws.LastProgramRow && ws.HasRow(rowIndex); ++rowIndex) {
        const std::string_view data = DataText(ws, rowIndex);
        for (std::size_t wordIndex = 0; wordIndex < WordCount(data); ++wordIndex) {
            text.clear();
            AppendInstructionLine(text, data, ws.FileFormat, wordIndex, wordNumber++);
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
    AppendInstructionLine(text, DataText(m_ws, rowIndex), m_ws.FileFormat,
        static_cast<std::size_t>(wordNumber - m_firstWord[static_cast<std::size_t>(rowIndex)]),
        wordNumber);
}

std::vector<std::string> BuildDisassembly(const workspace::Workspace &ws)
{
    std::vector<std::string> lines;
    ForEachListingLine(ws, [&lines](std::string_view text) { lines.emplace_back(text); });
    return lines;
}

bool Disassembler_Click(const workspace::Workspace &ws, port::FrontEnd &frontEnd)
{
    using port::Answer;
    using port::Buttons;
    using port::Icon;
    if (ws.CurrentPath.empty()) {
        frontEnd.ask("Nothing to disassemble", Buttons::Ok, Icon::Exclamation);
        return false;
    }
    if (!ws.ErrorLog.empty()) {
        const Answer answer = frontEnd.ask(
            "Error in file : disassembled code should be incorrect . Disassemble aniway ?",
            Buttons::YesNo, Icon::None);
        return answer == Answer::Yes;
    }
    return true;
}

} // namespace tarnwick::disasm
