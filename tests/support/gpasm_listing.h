// What gpasm's own .lst listing says about a program: each word's address and source, and the
// values of its labels.
#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace tarnwick::testing {

struct AssembledWord
{
    unsigned address;     // word address
    std::string mnemonic; // as written in the source, in upper case
    std::string operand;  // as written in the source, comment and blanks left out
};

struct GpasmListing
{
    std::vector<AssembledWord> program; // words below the ID locations, in listing order
    std::map<std::string, unsigned> symbols;
};

// Reads a .lst file under tests/data/gpasm/; a missing file ends the test program.
inline GpasmListing ReadGpasmListing(const std::string &name)
{
    const std::string file = std::string(TARNWICK_TEST_DATA_DIR) + "/gpasm/" + name;
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        std::abort();
    }
    // "0005   1683           00014 start:  bsf     STATUS, RP0": location, one word of object
    // code, line number, source with an optional label.
    static const std::regex kWordLine(
        R"(^([0-9A-F]{4})   [0-9A-F]{4} +[0-9]+ (?:\w+:)?\s*(\w+)\s*([^;]*?)\s*(;.*)?$)");
    // "start                             00000005" in the symbol table.
    static const std::regex kSymbolLine(R"(^(\w+) +([0-9A-F]{8})\s*$)");
    constexpr unsigned kIdLocations = 0x2000;

    GpasmListing listing;
    bool inSymbols = false;
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        if (line.find("SYMBOL TABLE") != std::string::npos)
            inSymbols = true;
        if (!inSymbols && std::regex_match(line, match, kWordLine)) {
            const auto address = static_cast<unsigned>(std::stoul(match[1], nullptr, 16));
            if (address >= kIdLocations)
                continue;
            std::string mnemonic = match[2];
            for (char &c : mnemonic)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            listing.program.push_back({address, mnemonic, match[3]});
        } else if (inSymbols && std::regex_match(line, match, kSymbolLine)) {
            listing.symbols[match[1]] = static_cast<unsigned>(std::stoul(match[2], nullptr, 16));
        }
    }
    return listing;
}

} // namespace tarnwick::testing
