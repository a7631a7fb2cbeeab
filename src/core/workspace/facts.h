// What a verification finds in the rows, as values: each front end words them itself.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/records/chip.h"
#include "core/records/layout.h"

namespace tarnwick::workspace {

enum class FaultKind { NoStartCode, WrongLength, WrongChecksum, NoEndRecord };

// One line of the error report: the row it names, the file line that row came from, and the
// message the report gives for it.
struct Fault
{
    std::int64_t rowNumber = 0; // one past the last row for a missing end-of-file record
    FaultKind kind = FaultKind::NoStartCode;
    std::string message;
    // The file's line; for the row after the last, the line after the file's last. Absent when
    // the rows did not come from a file read here.
    std::optional<std::int64_t> lineNumber;

    bool operator==(const Fault &) const = default;
};

enum class Oscillator { LP, XT, HS, RC };

// One configuration record's word, read by the rules of the chip chosen when it was read.
struct ConfigFacts
{
    std::uint16_t word = 0; // as read from the record, high byte first
    Oscillator oscillator = Oscillator::LP;
    bool watchdog = false;
    bool powerUpTimer = false;
    records::CodeProtection protection = records::CodeProtection::Off;
    int rowNumber = 0;

    bool operator==(const ConfigFacts &) const = default;
};

// The ID record's four words, and the characters they were read from.
struct IdWordsFacts
{
    std::array<std::uint16_t, 4> words{}; // high byte first; a missing digit reads as 0
    std::string stored;                   // record positions 10-25 as they stand

    bool operator==(const IdWordsFacts &) const = default;
};

// Words the records put in the family's memory below the ID words (below 2000 hex) that the
// chosen chip's program memory does not reach: the PIC16F83's 200-3FF, anyone's 400-1FFF. Named,
// not a fault: verification reads program records by the family's map.
struct BeyondChipFacts
{
    std::int64_t first = 0; // the lowest such word address
    std::int64_t last = 0;  // the highest
    std::vector<int> rows;  // the rows holding them, in list order

    bool operator==(const BeyondChipFacts &) const = default;
};

struct ImageFacts
{
    bool verified = false; // false until the rows were verified, and after a reset
    records::Layout layout = records::Layout::None;
    // Each from the last record of its kind in list order; absent when no record gives it.
    std::optional<std::int64_t> lastProgramWord;
    std::optional<std::int64_t> lastEepromAddress;
    std::optional<IdWordsFacts> idWords;
    std::vector<ConfigFacts> configs; // every configuration record, in list order
    // The pin of the first row that holds a port B bit instruction (its last such word).
    std::optional<int> pin;
    std::optional<BeyondChipFacts> beyondChip; // absent when every word fits the chip
    int configRow = 0;                         // row number, 0 for none
    int lastProgramRow = 0;                    // row number, 0 for none
    std::vector<Fault> faults;

    bool clean() const { return faults.empty(); }
    // The configuration in force: the last configuration record's.
    const ConfigFacts *config() const { return configs.empty() ? nullptr : &configs.back(); }

    bool operator==(const ImageFacts &) const = default;
};

} // namespace tarnwick::workspace
