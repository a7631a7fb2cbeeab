// Program memory as lines of source, the bank followed between labels and jumps.
#include "core/disasm/program_lines.h"

#include <set>

#include "core/disasm/instruction.h"
#include "core/records/memory_layout.h"

namespace tarnwick::disasm {

namespace {

constexpr std::int64_t kResetVector = 0x000;
constexpr std::int64_t kInterruptVector = 0x004;
constexpr std::uint16_t kBcfRp0 = 0x1283, kBsfRp0 = 0x1683; // BCF/BSF STATUS,RP0
constexpr std::uint16_t kBcfRp1 = 0x1303, kBsfRp1 = 0x1703; // BCF/BSF STATUS,RP1

bool IsBranch(std::uint16_t word)
{
    return (word & 0x3000) == 0x2000; // CALL and GOTO
}

// Where the bank can no longer be known after this word.
bool EndsRun(std::uint16_t word)
{
    return (word & 0x3800) == 0x2800        // GOTO
        || word == 0x0008 || word == 0x0009 // RETURN, RETFIE
        || (word & 0x3C00) == 0x3400;       // RETLW
}

} // namespace

std::vector<ProgramLine> ProgramLines(
    const workspace::MemoryModel &memory, const records::ChipRules &chip)
{
    const records::Region program = records::kProgramMemory;
    std::set<std::int64_t> labels{kResetVector, kInterruptVector};
    for (std::int64_t address = program.first; address <= program.last(); ++address) {
        const workspace::MemoryWord &word = *memory.at(address);
        if (word.filled() && word.value <= 0x3FFF && IsBranch(word.value))
            labels.insert(word.value & 0x7FF);
    }

    std::vector<ProgramLine> lines;
    // RP0 is unknown at the start of a run; RP1 is taken as clear, as these chips want it kept.
    std::optional<int> rp0;
    int rp1 = 0;
    std::int64_t next = program.first;
    for (std::int64_t address = program.first; address <= program.last(); ++address) {
        const workspace::MemoryWord &word = *memory.at(address);
        if (!word.filled()) {
            rp0.reset();
            rp1 = 0;
            continue;
        }
        ProgramLine line;
        line.address = address;
        line.word = word.value;
        line.source = word.source;
        line.label = labels.count(address) != 0;
        line.afterGap = !lines.empty() && address != next;
        if (line.label) {
            rp0.reset();
            rp1 = 0;
        }
        line.text = RenderWord(word.value, chip, rp0 ? Bank(rp1 * 2 + *rp0) : Bank());
        if (word.value == kBcfRp0 || word.value == kBsfRp0)
            rp0 = word.value == kBsfRp0 ? 1 : 0;
        if (word.value == kBcfRp1 || word.value == kBsfRp1)
            rp1 = word.value == kBsfRp1 ? 1 : 0;
        if (EndsRun(word.value)) {
            rp0.reset();
            rp1 = 0;
        }
        lines.push_back(std::move(line));
        next = address + 1;
    }
    return lines;
}

std::vector<std::string_view> ConfigSymbols(std::uint16_t word, const records::ChipRules &chip)
{
    constexpr std::uint16_t kWord = 0x3FFF;
    std::uint16_t fields = 0;
    std::vector<std::string_view> symbols;
    for (const records::ConfigField &field : chip.configFields) {
        const records::ConfigSetting *setting = field.read(word);
        if (!setting)
            return {};
        fields |= field.mask;
        symbols.push_back(setting->symbol);
    }
    // Each symbol has every bit outside its field at 1, so only such bits can be written.
    const std::uint16_t unused = kWord & static_cast<std::uint16_t>(~fields);
    if (word > kWord || (word & unused) != unused)
        return {};
    return symbols;
}

} // namespace tarnwick::disasm
