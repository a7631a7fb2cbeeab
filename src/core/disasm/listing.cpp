// The disassembly list and the questions asked before it opens.
#include "core/disasm/listing.h"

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

// "L" and the word count in upper-case hex, at least four digits.
void AppendWordLabel(std::string &text, std::uint64_t wordCount)
{
    text += 'L';
    records::AppendHex(text, wordCount, 4);
}

} // namespace

void ForEachListingLine(
    const workspace::Workspace &ws, const std::function<void(std::string_view)> &line)
{
    line(kListingHeader);
    line("");
    // Words are numbered in decoding order across rows, whatever their record addresses say.
    std::uint64_t wordCount = 0;
    std::string text; // reused for every line, so a line costs no allocation
    for (int rowIndex = 0; rowIndex < ws.LastProgramRow && ws.HasRow(rowIndex); ++rowIndex) {
        // A row too short to hold a data field has no words.
        const std::string data =
            records::DataWordsHighByteFirst(records::RecordText(ws.Rows[rowIndex]), ws.FileFormat);
        for (std::size_t p = 0; p < data.size(); p += 4) {
            text.clear();
            AppendWordLabel(text, wordCount);
            text += '\t';
            AppendOpcodeName(text, std::string_view(data).substr(p, 4));
            line(text);
            ++wordCount;
        }
    }
    if (ws.ConfigRow != 0)
        line(NoteLine("CONFIG ROW"));
    if (!ws.View.IDWords.empty())
        line(NoteLine("ID WORDS ROW"));
    if (!ws.View.LastDataLoc.empty())
        line(NoteLine("DATA ROW(S)"));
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
