// Verification of every record and identification of the image's layout.
#include "core/workspace/verify.h"

#include "core/records/hex_text.h"
#include "core/records/layout.h"
#include "core/records/port_b.h"
#include "core/records/row.h"

namespace tarnwick::workspace {

using records::ByteOrder;
using records::Layout;
using records::Positions;
using records::ReadHex;

namespace {

constexpr std::int64_t kLastProgramWord = 0x3FF;
constexpr std::int64_t kIdWords = 0x2000;
constexpr std::int64_t kConfigWord = 0x2007;
constexpr std::int64_t kEepromData = 0x2100;
// Addresses from here on lie outside the chip's map.
constexpr std::int64_t kFirstUnmappedAddress = 0x8000;

// The word address of a record's last word: (a + b) / divisor - 1, halves to even.
std::int64_t LastLocation(std::int64_t address, std::int64_t count, int divisor)
{
    return records::HalfToEven(2 * (address + count) / divisor - 2);
}

std::string LocationText(std::int64_t location, const char *none)
{
    return location == 0 ? std::string(none)
                         : records::ToHex(static_cast<std::uint64_t>(location), 4);
}

std::string IdWordsText(std::string_view record, Layout layout)
{
    if (records::RulesOf(layout).idWords == ByteOrder::HighFirst) {
        std::string text(Positions(record, 10, 13));
        for (int first = 14; first <= 22; first += 4)
            text.append(" ").append(Positions(record, first, first + 3));
        return text;
    }
    return records::SwapWordBytes(Positions(record, 10, 25), true);
}

// Everything a verification shows is worked out again from the rows as they are now, as opening
// the same bytes would show it: an edit that removes or moves a record leaves nothing behind.
void ForgetWhatTheRowsShowed(Workspace &ws)
{
    ws.FileFormat = Layout::None;
    ws.View.Format.clear();
    ws.IoPin = kNoPin;
    ws.View.IO_PIN = 0;
    ws.ConfigRow = 0;
    ws.LastProgramRow = 0;
    ws.View.IDWords.clear();
    ws.View.CFG_OSC.clear();
    ws.View.CFG_CP = false;
    ws.View.CpMixed = false;
    ws.View.CFG_PWRT = false;
    ws.View.CFG_WDT = false;
}

} // namespace

AddressClass Classify(std::int64_t address, std::int64_t count, int addressDivisor)
{
    if (address >= kFirstUnmappedAddress)
        return AddressClass::None;
    if (address <= kLastProgramWord * addressDivisor && count >= 1)
        return AddressClass::Program;
    // Compared in byte units, so an odd INHX8M byte address (a half word) matches nothing.
    if (address == kIdWords * addressDivisor)
        return AddressClass::IdWords;
    if (address == kConfigWord * addressDivisor)
        return AddressClass::ConfigWord;
    if (address >= kEepromData * addressDivisor)
        return AddressClass::EepromData;
    return AddressClass::None;
}

void Identify(Workspace &ws, std::string_view record)
{
    const auto count = static_cast<std::int64_t>(ReadHex(Positions(record, 2, 3)));
    const auto length = static_cast<std::int64_t>(record.size());
    if (4 * count + 11 == length)
        ws.FileFormat = Layout::Inhx16;
    else if (2 * count + 11 == length)
        ws.FileFormat = Layout::Inhx8m;
    else
        ws.FileFormat = Layout::Unknown;
    ws.View.Format = records::LayoutName(ws.FileFormat);
}

void SetConfig(Workspace &ws, std::string_view word)
{
    std::string text(word);
    if (records::RulesOf(ws.FileFormat).dataWords == ByteOrder::LowFirst)
        text = records::SwapWordBytes(text, false);
    const std::uint64_t value = ReadHex(text);
    static constexpr const char *kOscillators[] = {"LP", "XT", "HS", "RC"};
    ws.View.CFG_OSC = kOscillators[value & 3];
    if (value & 0x4)
        ws.View.CFG_WDT = true;
    if (records::ReadPowerUpTimer(value, ws.Chip))
        ws.View.CFG_PWRT = true;
    // A half-protected chip shows as protected, so nobody takes it for an open one.
    switch (records::ReadCodeProtection(value, ws.Chip)) {
    case records::CodeProtection::Off:
        break;
    case records::CodeProtection::Mixed:
        ws.View.CpMixed = true;
        [[fallthrough]];
    case records::CodeProtection::On:
        ws.View.CFG_CP = true;
        break;
    }
}

void RereadConfig(Workspace &ws)
{
    ws.View.CFG_OSC.clear();
    ws.View.CFG_CP = false;
    ws.View.CpMixed = false;
    ws.View.CFG_PWRT = false;
    ws.View.CFG_WDT = false;
    if (ws.FileFormat == Layout::None)
        return;
    const records::LayoutRules &rules = records::RulesOf(ws.FileFormat);
    for (const std::string_view row : ws.Rows) {
        const std::string_view record = records::RecordText(row);
        const auto address = static_cast<std::int64_t>(ReadHex(Positions(record, 4, 7)));
        const auto count = static_cast<std::int64_t>(ReadHex(Positions(record, 2, 3)));
        if (Classify(address, count, rules.addressDivisor) == AddressClass::ConfigWord)
            SetConfig(ws, Positions(record, 10, 13));
    }
}

void ChooseChip(Workspace &ws, records::Chip chip)
{
    ws.Chip = chip;
    RereadConfig(ws);
}

void FillWithError(Workspace &ws, std::int64_t rowNumber, const std::string &message)
{
    ws.ErrorLog += "Row ";
    ws.ErrorLog += records::RowLabel(rowNumber);
    ws.ErrorLog += message;
    if (message.size() < 29)
        ws.ErrorLog.append(29 - message.size(), ' ');
    ws.ErrorLog += "\r\n";
    ws.Faults.push_back({rowNumber, message});
}

void View_Error_Enable(Workspace &ws)
{
    const bool clean = ws.ErrorLog.empty();
    ws.View.FormatChangeEnabled = clean;
    ws.View.ViewerrorsEnabled = !clean;
    ws.View.IO_PINEnabled = clean;
}

void Verify(Workspace &ws)
{
    ws.ErrorLog.clear();
    ws.Faults.clear();
    ForgetWhatTheRowsShowed(ws);
    std::int64_t lastProgramLocation = 0;
    std::int64_t lastDataLocation = 0;
    std::string_view lastRecord;

    for (int rowIndex = 0; rowIndex < ws.RowCount(); ++rowIndex) {
        const int rowNumber = rowIndex + 1;
        const std::string_view record =
            records::RecordText(ws.Rows[static_cast<std::size_t>(rowIndex)]);
        if (ws.FileFormat == Layout::None)
            Identify(ws, record);
        if (ws.IoPin == kNoPin) {
            if (const auto pin = records::FindIoPin(record, ws.FileFormat)) {
                ws.IoPin = *pin;
                ws.View.IO_PIN = *pin;
            }
        }

        const records::LayoutRules &rules = records::RulesOf(ws.FileFormat);
        lastRecord = record;
        const auto length = static_cast<std::int64_t>(record.size());
        const auto address = static_cast<std::int64_t>(ReadHex(Positions(record, 4, 7)));
        const auto count = static_cast<std::int64_t>(ReadHex(Positions(record, 2, 3)));

        if (record.empty() || record.front() != ':')
            FillWithError(ws, rowNumber, ": expected");
        if (length != 11 + count * rules.charsPerCountUnit)
            FillWithError(ws, rowNumber, "Wrong line lenght");
        // Compared as numbers: the checksum's text is made only for a report.
        const unsigned checksum = records::RecordChecksumValue(Positions(record, 2, length - 2));
        if (ReadHex(Positions(record, length - 1, length)) != checksum)
            FillWithError(ws, rowNumber, "Crc must be " + records::ToHex(checksum, 2));

        switch (Classify(address, count, rules.addressDivisor)) {
        case AddressClass::Program:
            ws.LastProgramRow = rowNumber;
            lastProgramLocation = LastLocation(address, count, rules.addressDivisor);
            break;
        case AddressClass::IdWords:
            ws.View.IDWords = IdWordsText(record, ws.FileFormat);
            break;
        case AddressClass::ConfigWord:
            ws.ConfigRow = rowNumber;
            SetConfig(ws, Positions(record, 10, 13));
            break;
        case AddressClass::EepromData:
            lastDataLocation = LastLocation(address, count, rules.addressDivisor);
            break;
        case AddressClass::None:
            break;
        }
    }

    if (Positions(lastRecord, 8, 9) != "01")
        FillWithError(ws, static_cast<std::int64_t>(ws.RowCount()) + 1, "EOF expected");
    ws.View.LastProgLoc = LocationText(lastProgramLocation, "No program words");
    ws.View.LastDataLoc = LocationText(lastDataLocation, "No data words");
    if (ws.View.IDWords.empty())
        ws.View.IDWords = "No ID words";
    View_Error_Enable(ws);
    if (ws.IoPin == kNoPin)
        ws.View.IO_PINEnabled = false;
}

} // namespace tarnwick::workspace
