// Layout conversion: count and address rescaled as one number, data words byte-swapped in place.
#include "core/transform/layout_conversion.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/records/hex_text.h"

namespace tarnwick::transform {

namespace {

using records::Positions;

// ":", count and address, type, checksum: the shortest whole record.
constexpr std::size_t kShortestRecord = 11;
constexpr std::size_t kDataStart = 9; // 0-based, after ":", six digits and the type
constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string_view Body(std::string_view record)
{
    // The record without its ":" and its checksum.
    return Positions(record, 2, static_cast<std::int64_t>(record.size()) - 2);
}

// Only a record long enough to hold every field has its type where an end-of-file record's is.
bool IsEndOfFile(std::string_view record)
{
    return record.size() >= kShortestRecord && record[7] == '0' && record[8] == '1';
}

// Count (high two digits) and address read as one number: the body's first six characters, as
// far as they are hex digits.
std::uint32_t CountAndAddress(std::string_view record)
{
    if (record.size() < kShortestRecord)
        return static_cast<std::uint32_t>(records::ReadHex(Positions(Body(record), 1, 6)));
    std::uint32_t value = 0;
    for (std::size_t at = 1; at <= 6; ++at) {
        const unsigned digit = records::HexDigitAt(record.data(), at);
        if (digit >= 16)
            break;
        value = value * 16 + digit;
    }
    return value;
}

bool Halves(records::Layout layout)
{
    return records::RulesOf(layout).addressDivisor == 2;
}

Refusal Check(std::uint32_t countAndAddress, bool halves)
{
    // Halving keeps count and address apart only when both are even; doubling only when
    // neither has its top bit set, since that bit would carry out of its field.
    if (halves) {
        if (countAndAddress & 0x10000)
            return Refusal::OddCount;
        if (countAndAddress & 0x1)
            return Refusal::OddAddress;
        return Refusal::None;
    }
    if (countAndAddress & 0x800000)
        return Refusal::WideCount;
    if (countAndAddress & 0x8000)
        return Refusal::HighAddress;
    return Refusal::None;
}

std::string_view What(Refusal why)
{
    switch (why) {
    case Refusal::WideCount:
        return "a count of 80 hex words or more";
    case Refusal::HighAddress:
        return "a word address of 8000 hex or more";
    case Refusal::OddCount:
        return "an odd count of bytes (half a word)";
    case Refusal::OddAddress:
        return "an odd byte address (half a word)";
    case Refusal::None:
        break;
    }
    return {};
}

// The three bytes of count and address as they count in a checksum.
unsigned FieldBytesSum(std::uint32_t countAndAddress)
{
    return (countAndAddress >> 16) + ((countAndAddress >> 8) & 0xFF) + (countAndAddress & 0xFF);
}

// Rewrites a record of at least kShortestRecord characters where it stands: the record keeps
// its length and its type, so no row needs a new allocation. When its stored checksum is known
// to be right, the new one follows from it: exchanging the bytes of whole words keeps every
// data byte, so only what count and address add changes. Otherwise every byte is summed.
void ConvertInPlace(char *record, std::size_t size, std::uint32_t newCountAndAddress,
    bool storedChecksumRight = false)
{
    const std::size_t dataSize = size - kShortestRecord;
    std::optional<unsigned> checksum;
    if (storedChecksumRight && dataSize % 2 == 0) {
        const unsigned high = records::HexDigitAt(record, size - 2);
        const unsigned low = records::HexDigitAt(record, size - 1);
        if (high < 16 && low < 16) // as a right checksum is stored
            checksum = (high * 16 + low + records::ByteSum({record + 1, 6})
                           - FieldBytesSum(newCountAndAddress))
                & 0xFF;
    }

    record[0] = ':';
    for (std::size_t digit = 6; digit >= 1; --digit, newCountAndAddress >>= 4)
        record[digit] = kHexDigits[newCountAndAddress & 0xF];

    // Rotating four characters by two exchanges the word's two bytes: with SSE2, four words at
    // once by exchanging the two-character halves of each.
    char *data = record + kDataStart;
    std::size_t at = 0;
#if defined(__SSE2__)
    for (; at + 16 <= dataSize; at += 16) {
        __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        words = _mm_shufflehi_epi16(_mm_shufflelo_epi16(words, 0xB1), 0xB1);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(data + at), words);
    }
#endif
    for (; at + 4 <= dataSize; at += 4) {
        std::uint32_t word;
        std::memcpy(&word, data + at, 4);
        word = std::rotl(word, 16);
        std::memcpy(data + at, &word, 4);
    }
    if (dataSize - at == 3) // a part word: its third character moves to the front
        std::rotate(data + at, data + at + 2, data + at + 3);

    if (!checksum)
        checksum = (0x100 - records::ByteSum({record + 1, size - 3})) & 0xFF;
    record[size - 2] = kHexDigits[*checksum >> 4];
    record[size - 1] = kHexDigits[*checksum & 0xF];
}

std::uint32_t Scaled(std::uint32_t countAndAddress, bool halves)
{
    return halves ? countAndAddress / 2 : countAndAddress * 2;
}

// A record too short to hold its fields: written whole, a type character it lacks as "0".
std::string ConvertedShortRecord(std::string_view body, std::uint32_t newCountAndAddress)
{
    std::string record(kShortestRecord, '0');
    const std::string_view type = Positions(body, 7, 8);
    std::copy(type.begin(), type.end(), record.begin() + 7);
    ConvertInPlace(record.data(), record.size(), newCountAndAddress);
    return record;
}

} // namespace

std::string RefusalText(const UnconvertibleRow &unconvertible, records::Layout layout)
{
    std::string label = records::RowLabel(unconvertible.rowIndex + 1);
    label.resize(label.size() - 2); // the two blanks after the number
    std::string text = "Row " + label + ": ";
    text += What(unconvertible.why);
    text += " cannot be converted to ";
    text += records::LayoutName(records::RulesOf(layout).convertsTo);
    return text;
}

Refusal CheckRecord(std::string_view record, records::Layout layout)
{
    if (IsEndOfFile(record))
        return Refusal::None;
    return Check(CountAndAddress(record), Halves(layout));
}

std::optional<std::string> ConvertRecord(std::string_view record, records::Layout layout)
{
    if (IsEndOfFile(record))
        return std::string(record);
    const bool halves = Halves(layout);
    const std::uint32_t countAndAddress = CountAndAddress(record);
    if (Check(countAndAddress, halves) != Refusal::None)
        return std::nullopt;

    const std::uint32_t scaled = Scaled(countAndAddress, halves);
    if (record.size() < kShortestRecord)
        return ConvertedShortRecord(Body(record), scaled);
    std::string converted(record);
    ConvertInPlace(converted.data(), converted.size(), scaled);
    return converted;
}

std::optional<UnconvertibleRow> FirstUnconvertibleRow(const workspace::Workspace &ws)
{
    for (int rowIndex = 0; rowIndex < ws.RowCount(); ++rowIndex) {
        const Refusal why = CheckRecord(
            records::RecordText(ws.Rows[static_cast<std::size_t>(rowIndex)]), ws.FileFormat);
        if (why != Refusal::None)
            return UnconvertibleRow{rowIndex, why};
    }
    return std::nullopt;
}

ConversionOutcome ConvertLayout(workspace::Workspace &ws, port::FrontEnd &frontEnd)
{
    // Checked before anything changes, so a refusal leaves the image exactly as it was.
    if (const auto unconvertible = FirstUnconvertibleRow(ws))
        return {unconvertible, {}};

    workspace::SetStatus(ws, frontEnd, workspace::Activity::ChangingFormat);
    frontEnd.rowsAboutToChange();
    const bool halves = Halves(ws.FileFormat);
    // The command is offered on a clean image only, and then every stored checksum is right.
    const bool verifiedClean = ws.Facts.verified && ws.Clean();
    port::RowRange rewritten;
    for (int rowIndex = 0; rowIndex < ws.RowCount(); ++rowIndex) {
        const auto index = static_cast<std::size_t>(rowIndex);
        const std::string_view record = records::RecordText(ws.Rows[index]);
        if (IsEndOfFile(record))
            continue;
        const std::uint32_t scaled = Scaled(CountAndAddress(record), halves);
        if (record.size() >= kShortestRecord)
            ConvertInPlace(ws.Rows.characters(index).data() + records::kRowLabelWidth,
                record.size(), scaled, verifiedClean);
        else
            records::ReplaceRecord(ws.Rows, index, ConvertedShortRecord(Body(record), scaled));
        rewritten.add(rowIndex);
    }
    ws.FileFormat = records::RulesOf(ws.FileFormat).convertsTo;
    ws.SelectedRow = 0;
    ws.Modified = true;
    workspace::SetStatus(ws, frontEnd);
    frontEnd.rowsChanged(rewritten);
    return {std::nullopt, rewritten};
}

} // namespace tarnwick::transform
