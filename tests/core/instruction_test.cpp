// The renderer of program words as gpasm reads them, and the one-line assembler, its inverse.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/disasm/instruction.h"
#include "core/disasm/program_lines.h"
#include "temp_folder.h"

using namespace tarnwick;
using disasm::AssembleLine;
using disasm::AssemblyFault;
using disasm::Bank;
using disasm::RenderWord;
using records::Chip;

namespace {

const records::ChipRules &Rules(Chip chip)
{
    return records::RulesOf(chip);
}

std::string Fault(AssemblyFault fault)
{
    switch (fault) {
    case AssemblyFault::Empty:
        return "empty";
    case AssemblyFault::UnknownMnemonic:
        return "unknown mnemonic";
    case AssemblyFault::MissingOperand:
        return "missing operand";
    case AssemblyFault::ExtraOperand:
        return "extra operand";
    case AssemblyFault::BadNumber:
        return "bad number";
    case AssemblyFault::UnknownName:
        return "unknown name";
    case AssemblyFault::OutOfRange:
        return "out of range";
    }
    return "?";
}

// What a line assembles to, as "3040" or the fault's name.
std::string Assembled(std::string_view line, Chip chip = Chip::Pic16F84A)
{
    const auto result = AssembleLine(line, Rules(chip));
    if (const auto *word = std::get_if<std::uint16_t>(&result)) {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", *word);
        return text;
    }
    return Fault(std::get<disasm::AssemblyError>(result).fault);
}

} // namespace

TEST(RenderWord, WritesWhatGpasmReads)
{
    struct Case
    {
        std::uint16_t word;
        Chip chip;
        Bank bank;
        std::string expected;
    };
    const Case cases[] = {
        {0x3040, Chip::Pic16F84A, 0, "movlw 0x40"},
        {0x1683, Chip::Pic16F84A, std::nullopt, "bsf STATUS,RP0"}, // STATUS is in both banks
        {0x1283, Chip::Pic16C84, 1, "bcf STATUS,RP0"},
        {0x1686, Chip::Pic16F84A, 0, "bsf PORTB,5"}, // pins by number
        {0x1686, Chip::Pic16F84A, 1, "bsf TRISB,5"},
        {0x1686, Chip::Pic16F84A, std::nullopt, "bsf 0x06,5"}, // PORTB or TRISB: unknown
        {0x0086, Chip::Pic16F84, 1, "movwf TRISB"},
        {0x0081, Chip::Pic16F84, 1, "movwf OPTION_REG"},
        {0x0081, Chip::Pic16F84, 0, "movwf TMR0"},
        {0x0081, Chip::Pic16F84, 2, "movwf 0x01"},   // no bank 2 on these chips
        {0x008B, Chip::Pic16F83, 1, "movwf INTCON"}, // bank 1 shows bank 0's INTCON again
        {0x138B, Chip::Pic16C84, std::nullopt, "bcf INTCON,GIE"},
        {0x0807, Chip::Pic16F84A, 0, "movf 0x07,w"},    // no register there
        {0x078C, Chip::Pic16F84A, 0, "addwf 0x0C,f"},   // general purpose
        {0x0B8C, Chip::Pic16F84A, 1, "decfsz 0x0C,f"},  // shared, but unnamed
        {0x1C03, Chip::Pic16F84A, 0, "btfss STATUS,C"}, // flags by name
        {0x1903, Chip::Pic16C84, 0, "btfsc STATUS,Z"},
        {0x2812, Chip::Pic16F84A, 0, "goto L0012"},
        {0x27FF, Chip::Pic16F84A, 0, "call L07FF"},
        {0x0066, Chip::Pic16F84A, 1, "tris PORTB"}, // the port it sets, whatever the bank
        {0x0065, Chip::Pic16F84A, std::nullopt, "tris PORTA"},
        {0x0067, Chip::Pic16F84A, 0, "tris 0x07"},
        {0x0103, Chip::Pic16F84A, 0, "clrw"},
        {0x0000, Chip::Pic16F84A, 0, "nop"},
        {0x0062, Chip::Pic16F84A, 0, "option"},
        {0x3E02, Chip::Pic16F84A, 0, "addlw 0x02"},
        {0x3C01, Chip::Pic16F84A, 0, "sublw 0x01"},
        // Words gpasm writes otherwise, words no instruction has, and 16-bit words.
        {0x3107, Chip::Pic16F84A, 0, "dw 0x3107"}, // gpasm's movlw 0x07 is 3007
        {0x0100, Chip::Pic16F84A, 0, "dw 0x0100"}, // gpasm's clrw is 0103
        {0x0020, Chip::Pic16F84A, 0, "dw 0x0020"}, // a nop with a bit no field uses
        {0x0068, Chip::Pic16F84A, 0, "dw 0x0068"},
        {0x0064 | 0x0010, Chip::Pic16F84A, 0, "dw 0x0074"},
        {0x3B00, Chip::Pic16F84A, 0, "dw 0x3B00"}, // no instruction
        {0x3F02, Chip::Pic16F84A, 0, "dw 0x3F02"}, // gpasm's addlw 0x02 is 3E02
        {0x3FFF, Chip::Pic16F84A, 0, "dw 0x3FFF"}, // an erased word
        {0x4000, Chip::Pic16F84A, 0, "dw 0x4000"},
        {0xFFFF, Chip::Pic16F84A, 0, "dw 0xFFFF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(RenderWord(c.word, Rules(c.chip), c.bank), c.expected);
    }
}

// Every word, in every bank context and for every chip, assembles back to itself.
TEST(AssembleLine, IsTheExactInverseOfTheRenderer)
{
    for (const records::ChipRules &chip : records::kChipRules) {
        for (const Bank bank : {Bank(0), Bank(1), Bank()}) {
            for (std::uint32_t word = 0; word <= 0xFFFF; ++word) {
                const std::string line = RenderWord(static_cast<std::uint16_t>(word), chip, bank);
                const auto back = AssembleLine(line, chip);
                const auto *assembled = std::get_if<std::uint16_t>(&back);
                ASSERT_TRUE(assembled != nullptr) << line;
                ASSERT_EQ(*assembled, word) << chip.name << " " << line;
            }
        }
    }
}

TEST(AssembleLine, ReadsEveryLiteralFormGpasmReads)
{
    const std::pair<const char *, const char *> cases[] = {
        {"movlw 0x40", "3040"},
        {"MOVLW 0X40", "3040"},
        {"movlw H'40'", "3040"},
        {"movlw h'40'", "3040"},
        {"movlw b'01000000'", "3040"},
        {"movlw d'64'", "3040"},
        {"movlw .64", "3040"},
        {"movlw '@'", "3040"},
        {"movlw 40", "3040"}, // gpasm's radix is hex
        {"  retlw ','  ", "342C"},
        {"addwf 0x0C,w", "070C"},
        {"addwf 0x0C , F", "078C"},
        {"addwf 0x0C,1", "078C"},
        {"bsf STATUS,RP0", "1683"},
        {"bsf 3,5", "1683"},
        {"movwf TRISB", "0086"}, // bank bits dropped, as gpasm drops them
        {"goto L0012", "2812"},
        {"goto 0x12", "2812"},
        {"tris PORTB", "0066"},
        {"dw 0x3107", "3107"},
        {"dw 0xFFFF", "FFFF"},
    };
    for (const auto &[line, expected] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Assembled(line), expected);
    }
}

TEST(AssembleLine, RefusesWhatDoesNotAssemble)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", "empty"},
        {"   ", "empty"},
        {"frob 1", "unknown mnemonic"},
        {"movlw", "missing operand"},
        {"addwf 0x0C", "missing operand"},
        {"nop 1", "extra operand"},
        {"movlw 1,2", "extra operand"},
        {"movlw 0x100", "out of range"},
        {"movlw 0xZZ", "bad number"},
        {"movlw b'012'", "bad number"},
        {"movwf NOSUCH", "unknown name"},
        {"movlw ADD", "unknown name"}, // a name, not hex digits
        {"goto L800", "unknown name"},
        {"goto 0x800", "out of range"},
        {"bsf PORTB,8", "out of range"},
        {"addwf 0x0C,2", "out of range"},
        {"movwf 0x200", "out of range"},
        {"tris 0x08", "out of range"},
        {"dw 0x10000", "out of range"},
        {"bsf PORTB,RP9", "unknown name"},
    };
    for (const auto &[line, expected] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Assembled(line), expected);
    }
}

using GpasmJudge = tarnwick::testing::TempFolderTest;

// gpasm is the judge: every word the renderer writes, assembled by gpasm from the rendered line,
// gives the word back.
TEST_F(GpasmJudge, GivesEveryRenderedWordBack)
{
    if (std::system("gpasm --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "gpasm not found (Debian: gputils)";
    for (const records::ChipRules &chip : records::kChipRules) {
        SCOPED_TRACE(chip.name);
        for (const Bank bank : {Bank(0), Bank(1), Bank()}) {
            const std::filesystem::path source = m_dir / "all.asm";
            std::ofstream asmFile(source);
            asmFile << "        processor " << std::string(chip.option.substr(0)) << "\n"
                    << "        include \"" << chip.include << "\"\n"
                    << "        errorlevel -302, -224, -220\n        org 0\n";
            for (std::uint32_t word = 0; word <= 0x3FFF; ++word)
                asmFile << "        " << RenderWord(static_cast<std::uint16_t>(word), chip, bank)
                        << "\n";
            for (unsigned address = 0; address < 0x800; ++address) {
                char label[16];
                std::snprintf(label, sizeof label, "L%04X", address);
                asmFile << label << " equ 0x" << std::hex << address << std::dec << "\n";
            }
            asmFile << "        end\n";
            asmFile.close();
            const std::filesystem::path hex = m_dir / "all.hex";
            const std::string command = "gpasm -a inhx16 -o " + hex.string() + " " + source.string()
                + " > " + (m_dir / "gpasm.log").string() + " 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            std::ifstream in(hex);
            std::string record;
            std::uint32_t expected = 0;
            while (std::getline(in, record)) {
                if (!record.empty() && record.back() == '\r')
                    record.pop_back();
                if (record.substr(7, 2) != "00")
                    continue;
                const unsigned count = std::stoul(record.substr(1, 2), nullptr, 16);
                const unsigned address = std::stoul(record.substr(3, 4), nullptr, 16);
                ASSERT_EQ(address, expected) << record;
                for (unsigned i = 0; i < count; ++i, ++expected) {
                    const unsigned word = std::stoul(record.substr(9 + 4 * i, 4), nullptr, 16);
                    ASSERT_EQ(word, expected)
                        << RenderWord(static_cast<std::uint16_t>(expected), chip, bank);
                }
            }
            EXPECT_EQ(expected, 0x4000u);
        }
    }
}

namespace {

// A model holding words from address 0 on, each from a row of its own.
workspace::MemoryModel Program(std::initializer_list<std::pair<std::int64_t, std::uint16_t>> words)
{
    workspace::MemoryModel model;
    int rowIndex = 0;
    for (const auto &[address, word] : words)
        model.fill(address, word, {rowIndex++, 0});
    return model;
}

std::vector<std::string> Texts(const std::vector<disasm::ProgramLine> &lines)
{
    std::vector<std::string> texts;
    for (const disasm::ProgramLine &line : lines) {
        char address[8];
        std::snprintf(address, sizeof address, "%04X", static_cast<unsigned>(line.address));
        texts.push_back(std::string(line.afterGap ? "~" : "") + address
            + (line.label ? " L " : "   ") + line.text);
    }
    return texts;
}

} // namespace

TEST(ProgramLines, FollowTheBankBetweenLabelsAndJumps)
{
    const workspace::MemoryModel model = Program({
        {0x000, 0x2805}, // goto L0005
        {0x004, 0x0009}, // the interrupt vector: retfie
        {0x005, 0x1683}, // bsf STATUS,RP0: bank 1 from the next word
        {0x006, 0x0086}, // movwf TRISB
        {0x007, 0x1283}, // bcf STATUS,RP0
        {0x008, 0x0086}, // movwf PORTB
        {0x009, 0x1683},
        {0x00A, 0x2000 | 0x00C},          // call L000C: a label ends what is known at its target
        {0x00B, 0x0086},                  // still bank 1: a call comes back
        {0x00C, 0x0086},                  // a label: unknown
        {0x00D, 0x1683}, {0x00E, 0x3400}, // retlw 0x00 ends the run
        {0x00F, 0x0086}, {0x010, 0x3107}, // dw
    });
    const std::vector<std::string> expected = {
        "0000 L goto L0005",
        "~0004 L retfie",
        "0005 L bsf STATUS,RP0",
        "0006   movwf TRISB",
        "0007   bcf STATUS,RP0",
        "0008   movwf PORTB",
        "0009   bsf STATUS,RP0",
        "000A   call L000C",
        "000B   movwf TRISB",
        "000C L movwf 0x06",
        "000D   bsf STATUS,RP0",
        "000E   retlw 0x00",
        "000F   movwf 0x06",
        "0010   dw 0x3107",
    };
    EXPECT_EQ(Texts(disasm::ProgramLines(model, records::RulesOf(Chip::Pic16F84A))), expected);
}

TEST(ProgramLines, LabelOnlyBranchTargetsAndTheVectors)
{
    const workspace::MemoryModel model = Program({
        {0x000, 0x0000}, {0x001, 0x2803}, // goto L0003
        {0x002, 0x0000}, {0x003, 0x2000}, // call L0000
        {0x3FF, 0x2BFF},                  // goto L03FF: its own address
        {0x400, 0x0000},                  // past program memory: not listed here
    });
    const std::vector<std::string> expected = {
        "0000 L nop",
        "0001   goto L0003",
        "0002   nop",
        "0003 L call L0000",
        "~03FF L goto L03FF",
    };
    EXPECT_EQ(Texts(disasm::ProgramLines(model, records::RulesOf(Chip::Pic16C84))), expected);
}

TEST(ConfigSymbols, WriteTheWordOnlyWhereTheSymbolsCan)
{
    struct Case
    {
        Chip chip;
        std::uint16_t word;
        std::string symbols; // joined with " & "; empty: written as a number
    };
    const Case cases[] = {
        // Bit 3 at 1 turns the PIC16C84's power-up timer on and the flash parts' off.
        {Chip::Pic16C84, 0x3FF9, "_XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF"},
        {Chip::Pic16F84A, 0x3FF9, "_XT_OSC & _WDT_OFF & _PWRTE_OFF & _CP_OFF"},
        {Chip::Pic16F84A, 0x000A, "_HS_OSC & _WDT_OFF & _PWRTE_OFF & _CP_ON"},
        {Chip::Pic16C84, 0x3FEF, "_RC_OSC & _WDT_ON & _PWRTE_ON & _CP_ON"},
        {Chip::Pic16F84A, 0x3F0A, ""}, // protection bits that disagree
        {Chip::Pic16C84, 0x1FF9, ""},  // bit 13, which no field uses, at 0
        {Chip::Pic16C84, 0x7FF9, ""},  // wider than a program word
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        std::string joined;
        for (std::string_view symbol : disasm::ConfigSymbols(c.word, Rules(c.chip)))
            joined += (joined.empty() ? "" : " & ") + std::string(symbol);
        EXPECT_EQ(joined, c.symbols);
    }
}
