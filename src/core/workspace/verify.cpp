// Verification of every record and identification of the image's layout.
#include "core/workspace/verify.h"

#include <algorithm>

#include "core/records/hex_text.h"
#include "core/records/layout.h"
#include "core/records/memory_layout.h"
#include "core/records/port_b.h"
#include "core/records/row.h"

namespace tarnwick::workspace {

using records::ByteOrder;
using records::Layout;
using records::Positions;
using records::ReadHex;

namespace {

// The word address of a record's last word: (a + b) / divisor - 1, halves to even.
std::int64_t LastLocation(std::int64_t address, std::int64_t count, int divisor)
{
    // The value is kept doubled so an odd INHX8M byte total is not truncated before HalfToEven.
    // With divisor 2 the expression is a+count-2, and with divisor 1 it is 2(a+count)-2.
    return records::HalfToEven(2 * (address + count) / divisor - 2);
}

IdWordsFacts ReadIdWords(std::string_view record, Layout layout)
{
    IdWordsFacts facts;
    // The stored text is the 16 hex characters from position 10 onward.
    facts.stored = std::string(Positions(record, 10, 25));
    const bool lowFirst = records::RulesOf(layout).idWords == ByteOrder::LowFirst;
    for (std::size_t i = 0; i < facts.words.size(); ++i) {
        const std::string_view digits =
            std::string_view(facts.stored).substr(std::min(facts.stored.size(), i * 4), 4);
        std::string word(digits);
        // In a low-first layout each 4-character word has its bytes swapped before it is read.
        if (lowFirst)
            word = records::SwapWordBytes(word, false);
        facts.words[i] = static_cast<std::uint16_t>(ReadHex(word));
    }
    return facts;
}

void AddFault(ImageFacts &facts, std::int64_t rowNumber, FaultKind kind, std::string message,
    const std::vector<std::int64_t> &lineNumbers)
{
    std::optional<std::int64_t> line;
    const auto rows = static_cast<std::int64_t>(lineNumbers.size());
    // A row in range takes its own source line. The row just past the last, used for a missing end
    // record, takes one past the last line. Any other row gets no line.
    if (rowNumber >= 1 && rowNumber <= rows)
        line = lineNumbers[static_cast<std::size_t>(rowNumber - 1)];
    else if (rowNumber == rows + 1 && rows > 0)
        line = lineNumbers.back() + 1;
    facts.faults.push_back({rowNumber, kind, std::move(message), line});
}

// Notes the words of a record that lie past the chip's program memory but below the ID words.
void NoteBeyondChip(ImageFacts &facts, std::int64_t address, std::int64_t count, int divisor,
    records::Chip chip, std::int64_t rowNumber)
{
    if (count < 1 || address >= records::kFirstUnmappedAddress)
        return;
    // Only the part of the record from the chip's end of program memory up to the word before the
    // ID locations is counted.
    const std::int64_t first = std::max(address / divisor, records::RulesOf(chip).program.words);
    const std::int64_t last =
        std::min(LastLocation(address, count, divisor), records::kIdLocations.first - 1);
    if (first > last)
        return;
    // The noted range widens to cover every such record, and each call adds the record's 1-based
    // row number.
    if (!facts.beyondChip)
        facts.beyondChip = BeyondChipFacts{first, last, {}};
    facts.beyondChip->first = std::min(facts.beyondChip->first, first);
    facts.beyondChip->last = std::max(facts.beyondChip->last, last);
    facts.beyondChip->rows.push_back(static_cast<int>(rowNumber));
}

} // namespace

AddressClass Classify(
    std::int64_t address, std::int64_t count, int addressDivisor, std::uint64_t recordType)
{
    if (address >= records::kFirstUnmappedAddress)
        return AddressClass::None;
    // The start address alone decides the class, compared in byte units. A non-data record or a
    // zero count is never Program, but can still match a class below.
    if (address <= records::kProgramMemory.last() * addressDivisor && count >= 1 && recordType == 0)
        return AddressClass::Program;
    // Compared in byte units, so an odd INHX8M byte address (a half word) matches nothing.
    if (address == records::kIdLocations.first * addressDivisor)
        return AddressClass::IdWords;
    if (address == records::kConfigLocation.first * addressDivisor)
        return AddressClass::ConfigWord;
    // Anything from the EEPROM start up to kFirstUnmappedAddress is EEPROM data.
    if (address >= records::kEepromData.first * addressDivisor)
        return AddressClass::EepromData;
    return AddressClass::None;
}

Layout Identify(std::string_view record)
{
    const auto count = static_cast<std::int64_t>(ReadHex(Positions(record, 2, 3)));
    const auto length = static_cast<std::int64_t>(record.size());
    // For example, count 0x10 gives length 75 for INHX16 and 43 for INHX8M. A zero count gives 11
    // for both, and the INHX16 test wins.
    if (4 * count + 11 == length)
        return Layout::Inhx16;
    if (2 * count + 11 == length)
        return Layout::Inhx8m;
    return Layout::Unknown;
}

ConfigFacts ReadConfigWord(std::uint16_t word, records::Chip chip)
{
    ConfigFacts facts;
    facts.word = word;
    // The chip's row names each field's settings; the oscillator settings stand in LP, XT, HS,
    // RC order there as in Oscillator.
    const records::ChipRules &rules = records::RulesOf(chip);
    const records::ConfigSetting *oscillator = rules.oscillatorField().read(word);
    facts.oscillator =
        static_cast<Oscillator>(oscillator - rules.oscillatorField().settings.data());
    // The watchdog counts as on only when its setting's meaning is exactly "on".
    facts.watchdog = rules.watchdogField().read(word)->meaning == "on";
    facts.powerUpTimer = records::ReadPowerUpTimer(word, chip);
    facts.protection = records::ReadCodeProtection(word, chip);
    return facts;
}

ImageFacts ReadFacts(const records::RowList &rows, std::optional<Layout> layout, records::Chip chip,
    const std::vector<std::int64_t> &lineNumbers)
{
    ImageFacts facts;
    facts.verified = true;
    // With no layout given, the first row identifies it below. Later rows never change it, even if
    // the result is Unknown.
    facts.layout = layout.value_or(Layout::None);
    std::string_view lastRecord;
    const auto rowCount = static_cast<std::int64_t>(rows.size());

    for (std::int64_t rowIndex = 0; rowIndex < rowCount; ++rowIndex) {
        const std::int64_t rowNumber = rowIndex + 1;
        const std::string_view record =
            records::RecordText(rows[static_cast<std::size_t>(rowIndex)]);
        if (facts.layout == Layout::None)
            facts.layout = Identify(record);
        // Every row is searched, faulty ones too, and the first that holds an instruction on
        // port B decides.
        if (!facts.pin)
            facts.pin = records::FindIoPin(record, facts.layout);

        // The rules are fetched on every row because the first row may just have set the layout.
        const records::LayoutRules &rules = records::RulesOf(facts.layout);
        lastRecord = record;
        const auto length = static_cast<std::int64_t>(record.size());
        const auto address = static_cast<std::int64_t>(ReadHex(Positions(record, 4, 7)));
        const auto count = static_cast<std::int64_t>(ReadHex(Positions(record, 2, 3)));

        // The checks do not stop each other, so one row can collect several faults.
        if (record.empty() || record.front() != ':')
            AddFault(facts, rowNumber, FaultKind::NoStartCode, ": expected", lineNumbers);
        // For example, INHX8M count 16 must have length 11+16*2 = 43.
        if (length != 11 + count * rules.charsPerCountUnit)
            AddFault(facts, rowNumber, FaultKind::WrongLength, "Wrong line lenght", lineNumbers);
        // Compared as numbers: the checksum's text is made only for a report.
        const unsigned checksum = records::RecordChecksumValue(Positions(record, 2, length - 2));
        if (ReadHex(Positions(record, length - 1, length)) != checksum)
            AddFault(facts, rowNumber, FaultKind::WrongChecksum,
                "Crc must be " + records::ToHex(checksum, 2), lineNumbers);

        const std::uint64_t type = ReadHex(Positions(record, 8, 9));
        if (type == 0) // only data records fill words
            NoteBeyondChip(facts, address, count, rules.addressDivisor, chip, rowNumber);
        switch (Classify(address, count, rules.addressDivisor, type)) {
        // Each program record overwrites these, so the last one in file order is kept.
        case AddressClass::Program:
            facts.lastProgramRow = static_cast<int>(rowNumber);
            facts.lastProgramWord = LastLocation(address, count, rules.addressDivisor);
            break;
        case AddressClass::IdWords:
            facts.idWords = ReadIdWords(record, facts.layout);
            break;
        // Every config record is appended to configs, while configRow ends as the last one's row.
        case AddressClass::ConfigWord: {
            facts.configRow = static_cast<int>(rowNumber);
            // The config word is the first word of the data field.
            std::string word(Positions(record, 10, 13));
            if (rules.dataWords == ByteOrder::LowFirst)
                word = records::SwapWordBytes(word, false);
            ConfigFacts config = ReadConfigWord(static_cast<std::uint16_t>(ReadHex(word)), chip);
            config.rowNumber = static_cast<int>(rowNumber);
            facts.configs.push_back(config);
            break;
        }
        case AddressClass::EepromData:
            facts.lastEepromAddress = LastLocation(address, count, rules.addressDivisor);
            break;
        case AddressClass::None:
            break;
        }
    }

    // The end record must be the last row. Its fault is put on row rowCount+1, one past the rows.
    if (Positions(lastRecord, 8, 9) != "01")
        AddFault(facts, rowCount + 1, FaultKind::NoEndRecord, "EOF expected", lineNumbers);
    return facts;
}

void OfferCommands(Workspace &ws)
{
    const bool clean = ws.Facts.clean();
    ws.Commands.changeFormat = clean;
    // Format changes need a clean image. The error list is offered only when there is something to
    // show.
    ws.Commands.viewErrors = !clean;
    ws.Commands.pinSelector = clean && ws.IoPin != kNoPin;
}

void Verify(Workspace &ws)
{
    // Everything is worked out again from the rows as they are now, as opening the same bytes
    // would show it: an edit that removes or moves a record leaves nothing behind.
    ws.Facts = ReadFacts(ws.Rows, std::nullopt, ws.Chip, ws.LineNumbers);
    ws.FileFormat = ws.Facts.layout;
    // The pin found is taken afresh, and the shown pin falls back to 0 when none is found.
    ws.IoPin = ws.Facts.pin.value_or(kNoPin);
    ws.PinShown = ws.Facts.pin.value_or(0);
    ws.ConfigRow = ws.Facts.configRow;
    ws.LastProgramRow = ws.Facts.lastProgramRow;
    OfferCommands(ws);
}

void Reread(Workspace &ws)
{
    if (ws.FileFormat == Layout::None && ws.Rows.empty()) {
        ws.Facts = {};
        return;
    }
    // Unlike Verify, this keeps the current layout and leaves IoPin, PinShown and the offered
    // commands as they are.
    ws.Facts = ReadFacts(ws.Rows, ws.FileFormat, ws.Chip, ws.LineNumbers);
    ws.ConfigRow = ws.Facts.configRow;
    ws.LastProgramRow = ws.Facts.lastProgramRow;
}

void ChooseChip(Workspace &ws, records::Chip chip)
{
    ws.Chip = chip;
    // Before any verification the chip is only stored, and it takes effect at the next Verify.
    if (ws.Facts.verified)
        Reread(ws);
}

std::string ErrorLogText(const std::vector<Fault> &faults)
{
    std::string log;
    for (const Fault &fault : faults) {
        log += "Row ";
        log += records::RowLabel(fault.rowNumber);
        log += fault.message;
        // Messages are padded to 29 characters, longer ones are left as they are, and each entry
        // ends with CRLF.
        if (fault.message.size() < 29)
            log.append(29 - fault.message.size(), ' ');
        log += "\r\n";
    }
    return log;
}

} // namespace tarnwick::workspace
