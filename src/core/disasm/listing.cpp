// The disassembly list and the questions asked before it opens.
#include "core/disasm/listing.h"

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

// "L" and a word address in upper-case hex, at least four digits.
void AppendWordLabel(std::string &text, std::uint64_t address)
{
    text += 'L';
    records::AppendHex(text, address, 4);
}

// The word address of a record's first word. An odd INHX8M byte address (half a word) counts as
// the word its first byte lies in.
std::uint64_t FirstWordAddress(std::string_view record, records::Layout layout)
{
    const std::uint64_t address = records::ReadHex(records::Positions(record, 4, 7));
    return address / static_cast<std::uint64_t>(records::RulesOf(layout).addressDivisor);
}

} // namespace

void ForEachListingLine(
    const workspace::Workspace &ws, const std::function<void(std::string_view)> &line)
{
    line(kListingHeader);
    line("");
    std::string text; // reused for every line, so a line costs no allocation
    for (int rowIndex = 0; rowIndex < ws.LastProgramRow && ws.HasRow(rowIndex); ++rowIndex) {
        const std::string_view record = records::RecordText(ws.Rows[rowIndex]);
        // Address and end records among the program rows hold no instructions.
        if (records::Positions(record, 8, 9) != "00")
            continue;
        // Each word is labelled with its own address, so GOTO and CALL name the lines they reach
        // across gaps between records. A row too short to hold a data field has no words.
        std::uint64_t address = FirstWordAddress(record, ws.FileFormat);
        const std::string data = records::DataWordsHighByteFirst(record, ws.FileFormat);
        for (std::size_t p = 0; p < data.size(); p += 4, ++address) {
            text.clear();
            AppendWordLabel(text, address);
            text += '\t';
            AppendOpcodeName(text, std::string_view(data).substr(p, 4));
            line(text);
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
