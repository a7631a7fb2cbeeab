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

} // namespace

std::vector<std::string> BuildDisassembly(const workspace::Workspace &ws)
{
    std::vector<std::string> lines = {kListingHeader, ""};
    // Words are numbered in decoding order across rows, whatever their record addresses say.
    std::int64_t wordCount = 0;
    for (int rowIndex = 0; rowIndex < ws.LastProgramRow && ws.HasRow(rowIndex); ++rowIndex) {
        // A row too short to hold a data field has no words.
        std::string data(records::DataField(workspace::RecordText(ws.Rows[rowIndex])));
        if (ws.FileFormat == "INHX8M")
            data = records::SwapWordBytes(data, false); // most significant byte first
        for (std::size_t p = 0; p < data.size(); p += 4) {
            const std::string label =
                "L" + records::PadHex4(records::ToHex(static_cast<std::uint64_t>(wordCount)));
            lines.push_back(label + '\t' + GetOpcodeName(std::string_view(data).substr(p, 4)));
            ++wordCount;
        }
    }
    if (ws.ConfigRow != 0)
        lines.push_back(NoteLine("CONFIG ROW"));
    if (!ws.View.IDWords.empty())
        lines.push_back(NoteLine("ID WORDS ROW"));
    if (!ws.View.LastDataLoc.empty())
        lines.push_back(NoteLine("DATA ROW(S)"));
    return lines;
}

bool Disassembler_Click(const workspace::Workspace &ws, workspace::Prompter &prompter)
{
    using workspace::Answer;
    using workspace::Buttons;
    using workspace::Icon;
    if (ws.CurrentPath.empty()) {
        prompter.ask("Nothing to disassemble", Buttons::Ok, Icon::Exclamation);
        return false;
    }
    if (!ws.ErrorLog.empty()) {
        const Answer answer = prompter.ask(
            "Error in file : disassembled code should be incorrect . Disassemble aniway ?",
            Buttons::YesNo, Icon::None);
        return answer == Answer::Yes;
    }
    return true;
}

} // namespace tarnwick::disasm
