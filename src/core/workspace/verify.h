// Verification: checks every record, identifies the layout, finds the facts, offers commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace/workspace.h"

namespace tarnwick::workspace {

// The chip's memory map by a record's start address, tested in this order. Only a data record
// (type 00) counts as program memory: an address record (type 04) at 0000 holds no program word.
enum class AddressClass { Program, IdWords, ConfigWord, EepromData, None };
AddressClass Classify(
    std::int64_t address, std::int64_t count, int addressDivisor, std::uint64_t recordType = 0);

// The layout a record's count and length suggest; an end-of-file record suggests INHX16.
records::Layout Identify(std::string_view record);

// Reads every row: faults, locations, ID words, configuration records by chip's rules and the
// pin. Without a layout the first row identifies it. lineNumbers (may be empty) gives each
// row's line in its file.
ImageFacts ReadFacts(const records::RowList &rows, std::optional<records::Layout> layout,
    records::Chip chip, const std::vector<std::int64_t> &lineNumbers = {});

// A verification: the layout identified anew, the facts read, the pin searched and the commands
// that fit offered.
void Verify(Workspace &ws);
// The facts of the rows as they stand now, under the layout and chip in force, as a
// verification would find them; the pin in force and the offered commands stay.
void Reread(Workspace &ws);
void ChooseChip(Workspace &ws, records::Chip chip);
// Offers the commands that fit the facts: the error report for a faulty image, the conversion
// and the pin selector (when a pin is known) for a clean one.
void OfferCommands(Workspace &ws);

// The error report as the Errors window and the CLI show it: for each fault "Row ", its row
// label, the message padded to 29 characters, CR LF.
std::string ErrorLogText(const std::vector<Fault> &faults);

// The oscillator, watchdog, power-up timer and code protection of a word, by chip's rules.
ConfigFacts ReadConfigWord(std::uint16_t word, records::Chip chip);

} // namespace tarnwick::workspace
