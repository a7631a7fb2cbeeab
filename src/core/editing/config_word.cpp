// Building the configuration word and its record.
#include "core/editing/config_word.h"

#include "core/records/hex_text.h"
#include "core/records/row.h"

namespace tarnwick::editing {

namespace {

struct OscillatorCode
{
    const char *text;
    const char *bits; // bits 1-0
};

constexpr OscillatorCode kOscillators[] = {
    {"LP", "00"},
    {"XT", "01"},
    {"HS", "10"},
    {"RC", "11"},
};

// Positions of the word's 14 binary digits, 1 being bit 13.
constexpr std::size_t kCpDigit = 10;
constexpr std::size_t kPwrtDigit = 11;
constexpr std::size_t kWdtDigit = 12;
constexpr std::size_t kOscDigits = 13;

} // namespace

ConfigSettings ReadSettings(const workspace::MainView &view)
{
    return {view.CFG_OSC, view.CFG_CP, view.CFG_PWRT, view.CFG_WDT};
}

void WriteSettings(const ConfigSettings &settings, workspace::MainView &view)
{
    view.CFG_OSC = settings.CFG_OSC;
    view.CFG_CP = settings.CFG_CP;
    view.CFG_PWRT = settings.CFG_PWRT;
    view.CFG_WDT = settings.CFG_WDT;
}

std::string ConfigWord(const ConfigSettings &settings)
{
    std::string digits(14, '0');
    for (const auto &oscillator : kOscillators) {
        if (settings.CFG_OSC == oscillator.text)
            digits.replace(kOscDigits - 1, 2, oscillator.bits);
    }
    digits[kWdtDigit - 1] = settings.CFG_WDT ? '1' : '0';
    digits[kPwrtDigit - 1] = settings.CFG_PWRT ? '1' : '0';
    digits[kCpDigit - 1] = settings.CFG_CP ? '0' : '1'; // code protection is active low
    const auto value = static_cast<std::uint64_t>(records::FromBinaryString(digits));
    return records::ToHex(value, 4);
}

std::string BuildConfigRow(
    const std::string &row, const ConfigSettings &settings, records::Layout layout)
{
    std::string record(records::RecordText(row));
    if (record.size() < kShortestConfigRecord)
        return row;
    std::string word = ConfigWord(settings);
    if (records::RulesOf(layout).dataWords == records::ByteOrder::LowFirst)
        word = records::SwapWordBytes(word, false);

    const auto length = static_cast<std::int64_t>(record.size());
    record.replace(9, 4, word); // positions 10-13
    record.replace(
        record.size() - 2, 2, records::RecordChecksum(records::Positions(record, 2, length - 2)));
    std::string result = row;
    records::ReplaceRecord(result, record);
    return result;
}

} // namespace tarnwick::editing
