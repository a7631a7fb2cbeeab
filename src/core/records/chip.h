// The chips whose images the program reads, and how each one's configuration word is laid out.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnwick::records {

// Same memory map and instruction set; only the power-up timer and code protection bits differ.
enum class Chip { Pic16C84, Pic16F84, Pic16F84A };

struct ChipRules
{
    Chip chip;
    std::string_view name;   // as shown: "PIC16F84A"
    std::string_view option; // as typed after --chip: "16f84a"
    bool pwrtOnWhenSet;      // the power-up timer bit (bit 3) is active high
    std::uint64_t cpBits;    // the code protection bits: all 0 protects, all 1 leaves open
};

// The PIC16C84 protects with bit 4 alone and leaves bits 13-5 unused; the PIC16F84 and
// PIC16F84A protect with bits 13-4 together and enable the power-up timer with a 0.
inline constexpr ChipRules kChipRules[] = {
    {Chip::Pic16C84, "PIC16C84", "16c84", true, 0x0010},
    {Chip::Pic16F84, "PIC16F84", "16f84", false, 0x3FF0},
    {Chip::Pic16F84A, "PIC16F84A", "16f84a", false, 0x3FF0},
};

constexpr const ChipRules &RulesOf(Chip chip)
{
    return kChipRules[static_cast<int>(chip)];
}

constexpr std::optional<Chip> ChipByOption(std::string_view option)
{
    for (const ChipRules &rules : kChipRules) {
        if (rules.option == option)
            return rules.chip;
    }
    return std::nullopt;
}

constexpr std::optional<Chip> ChipByName(std::string_view name)
{
    for (const ChipRules &rules : kChipRules) {
        if (rules.name == name)
            return rules.chip;
    }
    return std::nullopt;
}

// Code protection as a word's bits say: a word whose protection bits disagree is neither.
enum class CodeProtection { Off, On, Mixed };

constexpr CodeProtection ReadCodeProtection(std::uint64_t word, Chip chip)
{
    const std::uint64_t bits = word & RulesOf(chip).cpBits;
    if (bits == RulesOf(chip).cpBits)
        return CodeProtection::Off;
    return bits == 0 ? CodeProtection::On : CodeProtection::Mixed;
}

constexpr bool ReadPowerUpTimer(std::uint64_t word, Chip chip)
{
    return ((word & 0x8) != 0) == RulesOf(chip).pwrtOnWhenSet;
}

} // namespace tarnwick::records
