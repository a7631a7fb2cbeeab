// The disassembly list of the program rows, and whether the Disassembler command may show it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/port/front_end.h"
#include "core/workspace/workspace.h"

namespace tarnwick::disasm {

inline constexpr const char *kListingHeader = "Address\tOpCode\tValue";

// The header, an empty line, one line per word of the data records among rows 1 to
// LastProgramRow ("L", the word's address in hex, TAB, the decoded word), then the note lines for
// configuration, ID words and data.
std::vector<std::string> BuildDisassembly(const workspace::Workspace &ws);

// Hands each line of BuildDisassembly to line in order, without keeping them; a view lasts
// until the next call.
void ForEachListingLine(
    const workspace::Workspace &ws, const std::function<void(std::string_view)> &line);

// The lines of BuildDisassembly by index, each made when it is asked for, so a window can show
// a listing of millions of lines without holding it. Reads ws in place: ws must stay unchanged
// while this lives.
class ListingLines
{
public:
    explicit ListingLines(const workspace::Workspace &ws);

    std::size_t size() const { return kHeadLines + m_firstWord.back() + m_notes.size(); }
    // Replaces text with line lineIndex; an index past the end gives the empty text.
    void lineAt(std::size_t lineIndex, std::string &text) const;

private:
    static constexpr std::size_t kHeadLines = 2; // the header and the empty line

    const workspace::Workspace &m_ws;
    // Per program row, the number of the row's first word; one more entry holds the word total.
    std::vector<std::uint64_t> m_firstWord;
    std::vector<const char *> m_notes;
};

// For each column of the listing, the widest field among the lines that go on past it (a TAB
// follows the field), each character as wide as advance says: where a proportional font puts
// the tab stops. One pass over the words, without making their lines.
std::vector<double> ListingColumnWidths(
    const workspace::Workspace &ws, const std::array<double, 256> &advance);

enum class ListingStart {
    Go,
    NothingToDisassemble, // no file was ever chosen; the front end says so
    Declined,             // the user chose not to disassemble a faulty image
};

// Asks what must be asked before the listing opens.
ListingStart StartListing(const workspace::Workspace &ws, port::FrontEnd &frontEnd);

} // namespace tarnwick::disasm
