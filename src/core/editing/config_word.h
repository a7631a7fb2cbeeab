// The configuration word's four settings and the record rebuilt from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/records/chip.h"
#include "core/records/layout.h"
#include "core/workspace/facts.h"
#include "core/workspace/workspace.h"

namespace tarnwick::editing {

// The settings as the configuration controls hold them.
struct ConfigSettings
{
    std::string CFG_OSC; // compared exactly: only "LP", "XT", "HS" and "RC" name a mode
    bool CFG_CP = false;
    bool CFG_PWRT = false;
    bool CFG_WDT = false;
    // A word whose code protection bits disagree (CodeProtection::Mixed), as read.
    // While it is set, its protection bits are written back bit for bit and CFG_CP is not read;
    // whoever sets the protection on or off clears it.
    std::optional<std::uint16_t> CpKeptFrom;
};

// "LP", "XT", "HS" or "RC", as the controls name a mode.
std::string_view OscillatorName(workspace::Oscillator oscillator);

// What the configuration controls show for the facts: the last configuration record's mode,
// and each box ticked when any configuration record ticks it (a half-protected chip counts as
// protected, so nobody takes it for an open one). No record: every box clear, no mode. When the
// last record's protection is mixed, its word is kept to write those bits back (CpKeptFrom).
ConfigSettings ShownSettings(const workspace::ImageFacts &facts);

// The word the settings spell for the chip, as four upper-case hex digits, high byte first. Bits
// the chip does not use are 0; a ticked CP clears every code protection bit, a clear one sets
// them all, and a kept mixed field (CpKeptFrom) gives them as they were.
std::string ConfigWord(const ConfigSettings &settings, records::Chip chip);

// A record text needs this many characters to hold a whole data word and its checksum.
inline constexpr std::size_t kShortestConfigRecord = 15;

// The row (label and record text) with the word at record positions 10-13 replaced by the
// settings' word (low byte first in INHX8M) and a fresh checksum over positions 2 to n-2 written
// over the last two characters. Every other character, further data words included, is kept. A
// row whose record text is too short to hold a word is returned unchanged.
std::string BuildConfigRow(std::string_view row, const ConfigSettings &settings,
    records::Layout layout, records::Chip chip);

} // namespace tarnwick::editing
