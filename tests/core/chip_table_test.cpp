// The chip table against gputils' own description of each chip (Debian gputils): the include
// file's symbols and register names, and the linker script's memory. One row per chip; the
// PIC16F83 proves a chip of the family is added with one row.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "core/records/chip.h"
#include "core/workspace/memory_map.h"
#include "core/workspace/verify.h"
#include "workspace_fixture.h"

using tarnwick::records::Chip;
using tarnwick::records::ChipRules;
using tarnwick::records::kChipRules;
using tarnwick::records::RulesOf;
using namespace tarnwick::workspace;

namespace {

constexpr const char *kGputils = "/usr/share/gputils";

std::string Slurp(const std::string &file)
{
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "NAME EQU H'0086'" lines of an include file: every symbol and its value. A symbol defined
// twice keeps its first value.
std::map<std::string, unsigned> IncludeSymbols(const ChipRules &rules)
{
    const std::string text = Slurp(std::string(kGputils) + "/header/" + std::string(rules.include));
    std::map<std::string, unsigned> symbols;
    const std::regex line(R"(^\s*(\w+)\s+EQU\s+H'([0-9A-Fa-f]+)')");
    std::istringstream lines(text);
    for (std::string each; std::getline(lines, each);) {
        std::smatch match;
        if (std::regex_search(each, match, line))
            symbols.emplace(match[1], static_cast<unsigned>(std::stoul(match[2], nullptr, 16)));
    }
    return symbols;
}

// "CODEPAGE NAME=page START=0x0 END=0x1FF" lines of the linker script: each page's range.
std::map<std::string, std::pair<long, long>> CodePages(const ChipRules &rules)
{
    std::string name(rules.option);
    const std::string text = Slurp(std::string(kGputils) + "/lkr/" + name + "_g.lkr");
    std::map<std::string, std::pair<long, long>> pages;
    const std::regex line(
        R"(CODEPAGE\s+NAME=(\S+)\s+START=0x([0-9A-Fa-f]+)\s+END=0x([0-9A-Fa-f]+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it) {
        pages[(*it)[1]] = {std::stol((*it)[2], nullptr, 16), std::stol((*it)[3], nullptr, 16)};
    }
    return pages;
}

} // namespace

TEST(ChipTable, OneRowPerChipInMenuOrder)
{
    const char *names[] = {"PIC16C84", "PIC16F83", "PIC16F84", "PIC16F84A"};
    ASSERT_EQ(std::size(kChipRules), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(kChipRules[i].name, names[i]);
        EXPECT_EQ(tarnwick::records::ChipByName(names[i]), kChipRules[i].chip);
        EXPECT_EQ(tarnwick::records::ChipByOption(kChipRules[i].option), kChipRules[i].chip);
    }
}

TEST(ChipTable, MemoryIsAsTheLinkerScriptsGiveIt)
{
    for (const ChipRules &rules : kChipRules) {
        SCOPED_TRACE(std::string(rules.name));
        const auto pages = CodePages(rules);
        ASSERT_TRUE(pages.count("page")) << "gputils is not installed (Debian: gputils)";
        EXPECT_EQ(pages.at("page"), std::make_pair(rules.program.first, rules.program.last()));
        EXPECT_EQ(pages.at(".idlocs"), std::make_pair(rules.id.first, rules.id.last()));
        EXPECT_EQ(pages.at(".config"), std::make_pair(rules.config.first, rules.config.last()));
        EXPECT_EQ(pages.at("eedata"), std::make_pair(rules.eeprom.first, rules.eeprom.last()));
    }
    EXPECT_EQ(RulesOf(Chip::Pic16F83).program.words, 512);
    EXPECT_EQ(RulesOf(Chip::Pic16F83).eeprom.words, 64);
}

TEST(ChipTable, ConfigurationSymbolsAreTheIncludeFiles)
{
    for (const ChipRules &rules : kChipRules) {
        SCOPED_TRACE(std::string(rules.include));
        const auto symbols = IncludeSymbols(rules);
        ASSERT_FALSE(symbols.empty()) << "gputils is not installed (Debian: gputils)";
        const unsigned configAddress =
            symbols.count("_CONFIG") ? symbols.at("_CONFIG") : symbols.at("_CONFIG1");
        EXPECT_EQ(configAddress, rules.config.first);
        int settings = 0;
        for (const auto &field : rules.configFields) {
            for (const auto &setting : field.used()) {
                SCOPED_TRACE(std::string(setting.symbol));
                ASSERT_TRUE(symbols.count(std::string(setting.symbol)));
                // The symbol is the whole word with this setting and every other bit 1.
                EXPECT_EQ(symbols.at(std::string(setting.symbol)),
                    (0x3FFFu & ~field.mask) | setting.bits);
                ++settings;
            }
        }
        EXPECT_EQ(settings, 10);
    }
    // The PIC16F83 takes the PIC16F84's configuration word.
    for (std::size_t field = 0; field < 4; ++field) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(RulesOf(Chip::Pic16F83).configFields[field].settings[i].bits,
                RulesOf(Chip::Pic16F84).configFields[field].settings[i].bits);
        }
    }
}

TEST(ChipTable, RegisterAndBitNamesAreTheIncludeFiles)
{
    const char *brief[] = {"INDF", "TMR0", "PCL", "STATUS", "FSR", "PORTA", "PORTB", "EEDATA",
        "EEADR", "PCLATH", "INTCON", "OPTION_REG", "TRISA", "TRISB", "EECON1", "EECON2"};
    for (const ChipRules &rules : kChipRules) {
        SCOPED_TRACE(std::string(rules.include));
        const auto symbols = IncludeSymbols(rules);
        ASSERT_FALSE(symbols.empty());
        std::size_t index = 0;
        for (const auto &names : rules.registers) {
            SCOPED_TRACE(std::string(names.name));
            EXPECT_EQ(names.name, brief[index++]);
            ASSERT_TRUE(symbols.count(std::string(names.name)));
            EXPECT_EQ(symbols.at(std::string(names.name)), names.address);
            for (unsigned bit = 0; bit < 8; ++bit) {
                const std::string bitName(names.bits[bit]);
                if (bitName.empty())
                    continue;
                ASSERT_TRUE(symbols.count(bitName)) << bitName;
                EXPECT_EQ(symbols.at(bitName), bit) << bitName;
            }
        }
        EXPECT_EQ(index, std::size(brief));
        // The bits the include file names for these registers, all of them in the row.
        for (const char *bit : {"RP0", "Z", "C", "GIE", "NOT_RBPU", "WREN"}) {
            bool named = false;
            for (const auto &names : rules.registers)
                named = named
                    || std::find(names.bits.begin(), names.bits.end(), bit) != names.bits.end();
            EXPECT_TRUE(named) << bit;
        }
    }
    EXPECT_EQ(RulesOf(Chip::Pic16F83).registerAt(0x06)->bits[3], "RB3");
    EXPECT_EQ(RulesOf(Chip::Pic16F84A).registerAt(0x86)->name, "TRISB");
    EXPECT_EQ(RulesOf(Chip::Pic16F84A).registerAt(0x03)->bits[5], "RP0");
}

// A PIC16F83 image with words at 200-3FF: read as program words as before (verification does
// not change with the chip), and named as beyond the chip, in the facts and on the map.
TEST(ChipTable, WordsBeyondThePic16F83AreNamed)
{
    const std::vector<std::string> image = {
        ":010000000030CF", ":010200000030CD", ":0103FF000030CD", ":00000001FF"};
    Workspace wide = tarnwick::testing::VerifiedWorkspace(image);
    ASSERT_TRUE(wide.Facts.clean());
    EXPECT_FALSE(wide.Facts.beyondChip); // the PIC16C84 has 400 words
    const ImageFacts before = wide.Facts;

    ChooseChip(wide, Chip::Pic16F83);
    const ImageFacts &facts = wide.Facts;
    EXPECT_TRUE(facts.clean());
    EXPECT_EQ(facts.lastProgramWord, before.lastProgramWord);
    EXPECT_EQ(facts.lastProgramRow, before.lastProgramRow);
    EXPECT_EQ(facts.faults, before.faults);
    ASSERT_TRUE(facts.beyondChip);
    EXPECT_EQ(facts.beyondChip->first, 0x200);
    EXPECT_EQ(facts.beyondChip->last, 0x3FF);
    EXPECT_EQ(facts.beyondChip->rows, std::vector<int>({2, 3}));

    const MemoryMap map = BuildMemoryMap(wide);
    EXPECT_EQ(map.programWords, 0x200);
    EXPECT_FALSE(map.beyondChip(0x1FF));
    EXPECT_TRUE(map.beyondChip(0x200));
    EXPECT_TRUE(map.beyondChip(0x3FF));
    EXPECT_EQ(map.wordsOutside, 2); // the words at 200 and 3FF, still drawn in their cells
    EXPECT_EQ(map.cellAt(0x200)->rowNumber, 2);
    EXPECT_EQ(BuildMemoryMap(BuildMemoryModel(wide)).wordsOutside, 0);

    // Past 1FFF the words are the ID words' and beyond; below 400 a PIC16F84A has them all.
    ChooseChip(wide, Chip::Pic16F84A);
    EXPECT_FALSE(wide.Facts.beyondChip);
    const Workspace high = tarnwick::testing::VerifiedWorkspace({":011000000030BF", ":00000001FF"});
    ASSERT_TRUE(high.Facts.beyondChip);
    EXPECT_EQ(high.Facts.beyondChip->first, 0x1000);
}
