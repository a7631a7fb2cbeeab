// Patching words through the memory model, all or nothing.
#include "core/editing/patch.h"

#include "core/records/hex_text.h"
#include "core/records/layout.h"
#include "core/records/row.h"
#include "core/workspace/memory_map.h"

namespace tarnwick::editing {

namespace {

// The rows of records that failed verification and whose data field would cover the address.
std::vector<int> FaultyRowsAt(
    const workspace::Workspace &ws, const workspace::MemoryModel &memory, std::int64_t address)
{
    // Row numbers from 1, as PatchRefused reports them.
    std::vector<int> rows;
    const records::LayoutRules &rules = records::RulesOf(ws.FileFormat);
    for (const int rowIndex : memory.faultyRows) {
        const std::string_view record =
            records::RecordText(ws.Rows[static_cast<std::size_t>(rowIndex)]);
        // The address field, positions 4 to 7, turned into a word address; with a divisor of 2,
        // byte address 0010 hex gives word 8.
        const auto first =
            static_cast<std::int64_t>(records::ReadHex(records::Positions(record, 4, 7)))
            / rules.addressDivisor;
        // Eleven characters are the colon, count, address, type and checksum; a 19-character
        // record has 8 data characters, which is 2 words.
        const auto dataChars = static_cast<std::int64_t>(record.size()) - 11;
        const std::int64_t words = dataChars > 0 ? dataChars / 4 : 0;
        // A record with no whole word still claims its first address, so a faulty short record
        // still blocks patches there.
        if (address >= first && address < first + std::max<std::int64_t>(words, 1))
            rows.push_back(rowIndex + 1);
    }
    return rows;
}

std::optional<PatchRefused> Check(const workspace::Workspace &ws,
    const workspace::MemoryModel &memory, std::size_t index, const Patch &patch,
    std::uint16_t &word)
{
    const auto assembled = disasm::AssembleLine(patch.text, records::RulesOf(ws.Chip));
    if (const auto *error = std::get_if<disasm::AssemblyError>(&assembled))
        return PatchRefused{index, PatchRefusal::DoesNotAssemble, *error, {}};
    word = std::get<std::uint16_t>(assembled);
    // For example, dw 0x4000 is refused.
    if (word > 0x3FFF)
        return PatchRefused{index, PatchRefusal::WideWord, std::nullopt, {}};
    // Checked before the model lookup, so a word in a faulty record is reported as FaultyRecord
    // rather than NoRecord.
    if (const std::vector<int> faulty = FaultyRowsAt(ws, memory, patch.address); !faulty.empty())
        return PatchRefused{index, PatchRefusal::FaultyRecord, std::nullopt, faulty};
    const workspace::MemoryWord *held = memory.at(patch.address);
    if (!held || !held->filled())
        return PatchRefused{index, PatchRefusal::NoRecord, std::nullopt, {}};
    if (held->fills > 1) {
        std::vector<int> rows;
        // Every record overwritten at this address comes first, then the one that holds the word,
        // so all the filling rows are named.
        for (const workspace::Overlap &overlap : memory.overlaps) {
            if (overlap.address == patch.address)
                rows.push_back(overlap.overwritten.rowIndex + 1);
        }
        rows.push_back(held->source.rowIndex + 1);
        return PatchRefused{index, PatchRefusal::FilledTwice, std::nullopt, rows};
    }
    return std::nullopt;
}

void Write(workspace::Workspace &ws, const workspace::WordSource &source, std::uint16_t word)
{
    std::string record(records::RecordText(ws.Rows[static_cast<std::size_t>(source.rowIndex)]));
    std::string digits = records::ToHex(word, 4);
    if (records::RulesOf(ws.FileFormat).dataWords == records::ByteOrder::LowFirst)
        digits = records::SwapWordBytes(digits, false);
    // Word n of the data starts at index 9 + 4n; wordIndex 2 gives index 17, which is positions 18
    // to 21.
    record.replace(9 + 4 * static_cast<std::size_t>(source.wordIndex), 4, digits);
    records::RenewChecksum(record);
    records::ReplaceRecord(ws.Rows, static_cast<std::size_t>(source.rowIndex), record);
}

} // namespace

PatchOutcome PatchWords(workspace::Workspace &ws, const std::vector<Patch> &patches)
{
    // Built once, before any write. Writes change only data digits and the checksum, so the
    // sources stay valid for every patch.
    const workspace::MemoryModel memory = workspace::BuildMemoryModel(ws);
    std::vector<std::uint16_t> words(patches.size());
    for (std::size_t i = 0; i < patches.size(); ++i) {
        // The first refusal returns before any row is touched; later patches are not checked.
        if (auto refused = Check(ws, memory, i, patches[i], words[i]))
            return {std::move(refused), {}};
    }
    PatchOutcome outcome;
    for (std::size_t i = 0; i < patches.size(); ++i) {
        // Not null: Check refused every address the model does not fill.
        const workspace::WordSource source = memory.at(patches[i].address)->source;
        Write(ws, source, words[i]);
        // A patch to an address already patched overwrites the same digits, so the later patch
        // wins, and that row is listed twice.
        outcome.changedRows.push_back(source.rowIndex);
    }
    // An empty list changes nothing and leaves Modified as it was.
    if (!patches.empty())
        ws.Modified = true;
    return outcome;
}

} // namespace tarnwick::editing
