// Where the chip keeps what an image fills: every region's word addresses, in one place.
#pragma once

#include <cstdint>

namespace tarnwick::records {

struct Region
{
    std::int64_t first; // word address
    std::int64_t words;

    constexpr std::int64_t last() const { return first + words - 1; }
    constexpr bool holds(std::int64_t address) const
    {
        return address >= first && address < first + words;
    }
};

inline constexpr Region kProgramMemory{0x000, 0x400};
inline constexpr Region kIdLocations{0x2000, 4};
inline constexpr Region kConfigLocation{0x2007, 1};
inline constexpr Region kEepromData{0x2100, 0x40};
// Word addresses from here on lie outside the chip's map, whatever the record says.
inline constexpr std::int64_t kFirstUnmappedAddress = 0x8000;

} // namespace tarnwick::records
