// The chips whose images the program reads: one row per chip in one table. Each row holds the
// chip's memory, its configuration word's fields with the include-file symbol of each setting
// (as gputils' p16*.inc define them), and its special-function-register and bit names.
// Verification, the memory map, the editors and both front ends read it; a chip of the family
// is added here with one row.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/records/memory_layout.h"

namespace tarnwick::records {

// In the order of the table (and of the Chip menu): by program memory, then by name.
enum class Chip { Pic16C84, Pic16F83, Pic16F84, Pic16F84A };

// One setting of a configuration field: what it means, the bits it puts in the field and the
// include file's symbol for the whole word with that setting (other bits 1).
struct ConfigSetting
{
    std::string_view meaning; // "XT", "on", "off"
    std::uint16_t bits;       // the field's bits for this setting, in place
    std::string_view symbol;  // "_XT_OSC"
};

// A field of the configuration word: its bits, and its settings.
struct ConfigField
{
    std::string_view name; // "oscillator", "watchdog", "powerUpTimer", "codeProtection"
    std::uint16_t mask;
    std::array<ConfigSetting, 4> settings; // the first `count` are used
    int count;

    constexpr std::span<const ConfigSetting> used() const
    {
        return {settings.data(), static_cast<std::size_t>(count)};
    }
    // The setting whose bits the word has in this field; nullptr when none has them (a
    // code protection field whose bits disagree).
    constexpr const ConfigSetting *read(std::uint64_t word) const
    {
        for (const ConfigSetting &setting : used()) {
            if ((word & mask) == setting.bits)
                return &setting;
        }
        return nullptr;
    }
    constexpr const ConfigSetting *byMeaning(std::string_view meaning) const
    {
        for (const ConfigSetting &setting : used()) {
            if (setting.meaning == meaning)
                return &setting;
        }
        return nullptr;
    }
};

// A special-function register: its file address (bank 1 registers at 80 hex and up) and the
// names of its bits, bit 0 first; an empty name for a bit the include file does not name.
struct RegisterNames
{
    std::uint16_t address;
    std::string_view name;
    std::array<std::string_view, 8> bits;
};

struct ChipRules
{
    Chip chip;
    std::string_view name;    // as shown: "PIC16F84A"
    std::string_view option;  // as typed after --chip: "16f84a"
    std::string_view include; // gputils' include file: "p16f84a.inc"
    Region program;           // program memory, in words
    Region eeprom;            // EEPROM data: one byte in each word address
    Region id;                // the four ID words
    Region config;            // the configuration word
    bool pwrtOnWhenSet;       // the power-up timer bit (bit 3) is active high
    std::uint64_t cpBits;     // the code protection bits: all 0 protects, all 1 leaves open
    std::array<ConfigField, 4> configFields; // oscillator, watchdog, power-up timer, protection
    std::span<const RegisterNames> registers;

    constexpr const ConfigField &oscillatorField() const { return configFields[0]; }
    constexpr const ConfigField &watchdogField() const { return configFields[1]; }
    constexpr const ConfigField &powerUpTimerField() const { return configFields[2]; }
    constexpr const ConfigField &codeProtectionField() const { return configFields[3]; }

    constexpr const RegisterNames *registerAt(std::uint16_t address) const
    {
        for (const RegisterNames &names : registers) {
            if (names.address == address)
                return &names;
        }
        return nullptr;
    }
};

namespace chip_detail {

constexpr ConfigField kOscillators = {"oscillator", 0x0003,
    {{{"LP", 0x0, "_LP_OSC"}, {"XT", 0x1, "_XT_OSC"}, {"HS", 0x2, "_HS_OSC"},
        {"RC", 0x3, "_RC_OSC"}}},
    4};
constexpr ConfigField kWatchdog = {
    "watchdog", 0x0004, {{{"off", 0x0, "_WDT_OFF"}, {"on", 0x4, "_WDT_ON"}}}, 2};
// The PIC16C84 turns the power-up timer on with bit 3 at 1; the flash parts with bit 3 at 0.
constexpr ConfigField kPowerUpTimerHigh = {
    "powerUpTimer", 0x0008, {{{"off", 0x0, "_PWRTE_OFF"}, {"on", 0x8, "_PWRTE_ON"}}}, 2};
constexpr ConfigField kPowerUpTimerLow = {
    "powerUpTimer", 0x0008, {{{"off", 0x8, "_PWRTE_OFF"}, {"on", 0x0, "_PWRTE_ON"}}}, 2};
// The PIC16C84 protects with bit 4 alone and leaves bits 13-5 unused; the flash parts protect
// with bits 13-4 together.
constexpr ConfigField kProtectionBit4 = {
    "codeProtection", 0x0010, {{{"off", 0x0010, "_CP_OFF"}, {"on", 0x0000, "_CP_ON"}}}, 2};
constexpr ConfigField kProtectionBits13To4 = {
    "codeProtection", 0x3FF0, {{{"off", 0x3FF0, "_CP_OFF"}, {"on", 0x0000, "_CP_ON"}}}, 2};

// As p16c84.inc names them: the registers, and the bits of STATUS, INTCON, OPTION_REG and
// EECON1.
constexpr RegisterNames kPic16C84Registers[] = {
    {0x00, "INDF", {}},
    {0x01, "TMR0", {}},
    {0x02, "PCL", {}},
    {0x03, "STATUS", {"C", "DC", "Z", "NOT_PD", "NOT_TO", "RP0", "RP1", "IRP"}},
    {0x04, "FSR", {}},
    {0x05, "PORTA", {}},
    {0x06, "PORTB", {}},
    {0x08, "EEDATA", {}},
    {0x09, "EEADR", {}},
    {0x0A, "PCLATH", {}},
    {0x0B, "INTCON", {"RBIF", "INTF", "T0IF", "RBIE", "INTE", "T0IE", "EEIE", "GIE"}},
    {0x81, "OPTION_REG", {"PS0", "PS1", "PS2", "PSA", "T0SE", "T0CS", "INTEDG", "NOT_RBPU"}},
    {0x85, "TRISA", {}},
    {0x86, "TRISB", {}},
    {0x88, "EECON1", {"RD", "WR", "WREN", "WRERR", "EEIF", "", "", ""}},
    {0x89, "EECON2", {}},
};

// As p16f83.inc, p16f84.inc and p16f84a.inc name them: also the port and direction bits.
constexpr RegisterNames kPic16F8xRegisters[] = {
    {0x00, "INDF", {}},
    {0x01, "TMR0", {}},
    {0x02, "PCL", {}},
    {0x03, "STATUS", {"C", "DC", "Z", "NOT_PD", "NOT_TO", "RP0", "RP1", "IRP"}},
    {0x04, "FSR", {}},
    {0x05, "PORTA", {"RA0", "RA1", "RA2", "RA3", "RA4", "", "", ""}},
    {0x06, "PORTB", {"RB0", "RB1", "RB2", "RB3", "RB4", "RB5", "RB6", "RB7"}},
    {0x08, "EEDATA", {}},
    {0x09, "EEADR", {}},
    {0x0A, "PCLATH", {}},
    {0x0B, "INTCON", {"RBIF", "INTF", "T0IF", "RBIE", "INTE", "T0IE", "EEIE", "GIE"}},
    {0x81, "OPTION_REG", {"PS0", "PS1", "PS2", "PSA", "T0SE", "T0CS", "INTEDG", "NOT_RBPU"}},
    {0x85, "TRISA", {"TRISA0", "TRISA1", "TRISA2", "TRISA3", "TRISA4", "", "", ""}},
    {0x86, "TRISB",
        {"TRISB0", "TRISB1", "TRISB2", "TRISB3", "TRISB4", "TRISB5", "TRISB6", "TRISB7"}},
    {0x88, "EECON1", {"RD", "WR", "WREN", "WRERR", "EEIF", "", "", ""}},
    {0x89, "EECON2", {}},
};

constexpr Region kEeprom64{kEepromData.first, 64};

} // namespace chip_detail

// The table. The ID words, the configuration word and EEPROM stand at the family's addresses
// (memory_layout.h); program memory and EEPROM sizes are each chip's own.
inline constexpr ChipRules kChipRules[] = {
    {Chip::Pic16C84, "PIC16C84", "16c84", "p16c84.inc", {0x000, 0x400}, chip_detail::kEeprom64,
        kIdLocations, kConfigLocation, true, 0x0010,
        {chip_detail::kOscillators, chip_detail::kWatchdog, chip_detail::kPowerUpTimerHigh,
            chip_detail::kProtectionBit4},
        chip_detail::kPic16C84Registers},
    {Chip::Pic16F83, "PIC16F83", "16f83", "p16f83.inc", {0x000, 0x200}, chip_detail::kEeprom64,
        kIdLocations, kConfigLocation, false, 0x3FF0,
        {chip_detail::kOscillators, chip_detail::kWatchdog, chip_detail::kPowerUpTimerLow,
            chip_detail::kProtectionBits13To4},
        chip_detail::kPic16F8xRegisters},
    {Chip::Pic16F84, "PIC16F84", "16f84", "p16f84.inc", {0x000, 0x400}, chip_detail::kEeprom64,
        kIdLocations, kConfigLocation, false, 0x3FF0,
        {chip_detail::kOscillators, chip_detail::kWatchdog, chip_detail::kPowerUpTimerLow,
            chip_detail::kProtectionBits13To4},
        chip_detail::kPic16F8xRegisters},
    {Chip::Pic16F84A, "PIC16F84A", "16f84a", "p16f84a.inc", {0x000, 0x400}, chip_detail::kEeprom64,
        kIdLocations, kConfigLocation, false, 0x3FF0,
        {chip_detail::kOscillators, chip_detail::kWatchdog, chip_detail::kPowerUpTimerLow,
            chip_detail::kProtectionBits13To4},
        chip_detail::kPic16F8xRegisters},
};

constexpr const ChipRules &RulesOf(Chip chip)
{
    return kChipRules[static_cast<int>(chip)];
}

// Every row in its place, inside the family's map, with its shortcut bits agreeing with its
// fields.
constexpr bool TableIsSound()
{
    int index = 0;
    for (const ChipRules &rules : kChipRules) {
        if (static_cast<int>(rules.chip) != index++)
            return false;
        if (rules.program.first != kProgramMemory.first
            || rules.program.words > kProgramMemory.words || rules.eeprom.first != kEepromData.first
            || rules.eeprom.words > kEepromData.words)
            return false;
        if (rules.cpBits != rules.codeProtectionField().mask
            || rules.codeProtectionField().byMeaning("off")->bits != rules.cpBits)
            return false;
        if ((rules.powerUpTimerField().byMeaning("on")->bits != 0) != rules.pwrtOnWhenSet)
            return false;
    }
    return true;
}
static_assert(TableIsSound());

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
