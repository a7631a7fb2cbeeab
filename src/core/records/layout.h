// The two record layouts an image can use, and the one table of what each means.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnwick::records {

// None: no image has been identified yet.
enum class Layout { None, Inhx8m, Inhx16, Unknown };

enum class ByteOrder { HighFirst, LowFirst };

struct LayoutRules
{
    std::string_view name; // as shown and printed; "" for None
    int charsPerCountUnit; // record characters per unit of the count field
    int addressDivisor;    // address units per program word
    ByteOrder dataWords;   // the data field, the configuration word and the pin walk
    ByteOrder idWords;     // the ID words display
    Layout convertsTo;     // what "Change format" produces
};

// An unknown layout measures like INHX16, reads data words like INHX16 but shows its ID words
// as INHX8M does; None follows it, though verification identifies a layout before it measures.
inline constexpr LayoutRules kLayoutRules[] = {
    {"", 4, 1, ByteOrder::HighFirst, ByteOrder::LowFirst, Layout::Inhx8m},        // None
    {"INHX8M", 2, 2, ByteOrder::LowFirst, ByteOrder::LowFirst, Layout::Inhx16},   // Inhx8m
    {"INHX16", 4, 1, ByteOrder::HighFirst, ByteOrder::HighFirst, Layout::Inhx8m}, // Inhx16
    {"UNKNOWN", 4, 1, ByteOrder::HighFirst, ByteOrder::LowFirst, Layout::Inhx8m}, // Unknown
};

constexpr const LayoutRules &RulesOf(Layout layout)
{
    return kLayoutRules[static_cast<int>(layout)];
}

constexpr std::string_view LayoutName(Layout layout)
{
    return RulesOf(layout).name;
}

// (twice / 2) rounded to the nearest integer, an exact half going to the even neighbour: how a
// byte count or address becomes words.
constexpr std::int64_t HalfToEven(std::int64_t twice)
{
    const std::int64_t floor = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);
    if (twice % 2 == 0)
        return floor;
    return floor % 2 == 0 ? floor : floor + 1;
}

} // namespace tarnwick::records
