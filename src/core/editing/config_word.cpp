// Building the configuration word and its record.
#include "core/editing/config_word.h"

#include "core/records/chip.h"
#include "core/records/hex_text.h"
#include "core/records/row.h"

namespace tarnwick::editing {

namespace {

struct OscillatorCode
{
    const char *text;
    std::uint64_t bits; // bits 1-0
};

constexpr OscillatorCode kOscillators[] = {
    {"LP", 0},
    {"XT", 1},
    {"HS", 2},
    {"RC", 3},
};

constexpr std::uint64_t kWdtBit = 0x4;
constexpr std::uint64_t kPwrtBit = 0x8;

} // namespace

std::string_view OscillatorName(workspace::Oscillator oscillator)
{
    return kOscillators[static_cast<int>(oscillator) & 3].text;
}

ConfigSettings ShownSettings(const workspace::ImageFacts &facts)
{
    ConfigSettings settings;
    for (const workspace::ConfigFacts &config : facts.configs) {
        settings.CFG_OSC = std::string(OscillatorName(config.oscillator));
        settings.CFG_WDT = settings.CFG_WDT || config.watchdog;
        settings.CFG_PWRT = settings.CFG_PWRT || config.powerUpTimer;
        settings.CFG_CP = settings.CFG_CP || config.protection != records::CodeProtection::Off;
    }
    const workspace::ConfigFacts *inForce = facts.config();
    if (inForce && inForce->protection == records::CodeProtection::Mixed)
        settings.CpKeptFrom = inForce->word;
    return settings;
}

std::string ConfigWord(const ConfigSettings &settings, records::Chip chip)
{
    const records::ChipRules &rules = records::RulesOf(chip);
    std::uint64_t word = 0; // bits no setting covers stay 0
    for (const auto &oscillator : kOscillators) {
        if (settings.CFG_OSC == oscillator.text)
            word |= oscillator.bits;
    }
    if (settings.CFG_WDT)
        word |= kWdtBit;
    if (settings.CFG_PWRT == rules.pwrtOnWhenSet)
        word |= kPwrtBit;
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
    if (records::RulesOf(layout).dataWords == records::ByteOrder::LowFirst)
        word = records::SwapWordBytes(word, false);

    const auto length = static_cast<std::int64_t>(record.size());
    record.replace(9, 4, word); // positions 10-13
    record.replace(
        record.size() - 2, 2, records::RecordChecksum(records::Positions(record, 2, length - 2)));
    std::string result(row);
    records::ReplaceRecord(result, record);
    return result;
}

} // namespace tarnwick::editing
