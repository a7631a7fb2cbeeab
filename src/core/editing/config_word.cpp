// Building the configuration word and its record.
#include "core/editing/config_word.h"

#include "core/records/chip.h"
#include "core/records/hex_text.h"
#include "core/records/row.h"

namespace tarnwick::editing {

namespace {

// The power-up timer bit: ConfigWord sets it only when the box matches the chip's polarity
// (pwrtOnWhenSet). On a chip where a set bit means on, ticked adds 8 and clear adds 0.
constexpr std::uint64_t kPwrtBit = 0x8;

} // namespace

std::string_view OscillatorName(workspace::Oscillator oscillator)
{
    // The settings' meanings in the chip table: every chip of the family names them alike.
    return records::kChipRules[0]
        .oscillatorField()
        .settings[static_cast<int>(oscillator) & 3]
        .meaning;
}

ConfigSettings ShownSettings(const workspace::ImageFacts &facts)
{
    ConfigSettings settings;
    // Each pass overwrites the mode but only ORs the boxes, so one ticking record keeps a box
    // ticked whatever records follow it.
    for (const workspace::ConfigFacts &config : facts.configs) {
        settings.CFG_OSC = std::string(OscillatorName(config.oscillator));
        settings.CFG_WDT = settings.CFG_WDT || config.watchdog;
        settings.CFG_PWRT = settings.CFG_PWRT || config.powerUpTimer;
        settings.CFG_CP = settings.CFG_CP || config.protection != records::CodeProtection::Off;
    }
    // Null when no configuration is in force; CpKeptFrom then stays empty.
    const workspace::ConfigFacts *inForce = facts.config();
    if (inForce && inForce->protection == records::CodeProtection::Mixed)
        settings.CpKeptFrom = inForce->word;
    return settings;
}

std::string ConfigWord(const ConfigSettings &settings, records::Chip chip)
{
    const records::ChipRules &rules = records::RulesOf(chip);
    std::uint64_t word = 0; // bits no setting covers stay 0
    // A name no setting has, such as the empty mode of an image without configuration, finds
    // nothing, and the oscillator bits stay 0.
    if (const records::ConfigSetting *oscillator =
            rules.oscillatorField().byMeaning(settings.CFG_OSC))
        word |= oscillator->bits;
    word |= rules.watchdogField().byMeaning(settings.CFG_WDT ? "on" : "off")->bits;
    if (settings.CFG_PWRT == rules.pwrtOnWhenSet)
        word |= kPwrtBit;
    // A kept mixed field takes precedence, so CFG_CP is not read while CpKeptFrom is set.
    if (settings.CpKeptFrom)
        word |= *settings.CpKeptFrom & rules.cpBits; // a mixed field, bit for bit
    else if (!settings.CFG_CP)
        word |= rules.cpBits; // code protection is active low
    return records::ToHex(word, 4);
}

std::string BuildConfigRow(std::string_view row, const ConfigSettings &settings,
    records::Layout layout, records::Chip chip)
{
    std::string record(records::RecordText(row));
    if (record.size() < kShortestConfigRecord)
        return std::string(row);
    std::string word = ConfigWord(settings, chip);
    // INHX8M stores the word low byte first, so "3FF1" is written as "F13F".
    if (records::RulesOf(layout).dataWords == records::ByteOrder::LowFirst)
        word = records::SwapWordBytes(word, false);

    // Index 9 follows the colon, the two count digits, the four address digits and the two type
    // digits, so it is the first data word.
    record.replace(9, 4, word); // positions 10-13
    // This must come after the replace, since the checksum covers the new digits.
    records::RenewChecksum(record);
    std::string result(row);
    records::ReplaceRecord(result, record);
    return result;
}

} // namespace tarnwick::editing
