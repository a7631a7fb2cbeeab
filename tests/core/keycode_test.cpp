// Key codes: worked examples, the round trip of every key in every row, and the converter's checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>
#include <vector>

#include "core/keycode/converter_checks.h"
#include "core/keycode/key_code.h"

using namespace tarnwick::keycode;
using tarnwick::port::Icon;

TEST(ShiftLeft16, DropsBitsPastSixteen)
{
    // Each case is a value, a shift count and the result kept to 16 bits: 0xA5A5 shifted by 8 is
    // 0xA5A500, of which only 0xA500 survives, and a shift by 16 leaves 0.
    const std::tuple<std::int32_t, int, std::int32_t> cases[] = {{0x00A5, 8, 0xA500},
        {0xA5A5, 8, 0xA500}, {0xFFFF, 1, 0xFFFE}, {0x0020, 10, 0x8000}, {0x0010, 7, 0x0800},
        {0x0001, 15, 0x8000}, {0x1234, 0, 0x1234}, {0xFFFF, 16, 0}, {0, 8, 0}};
    for (const auto &[value, n, expected] : cases) {
        SCOPED_TRACE(testing::Message() << value << " << " << n);
        EXPECT_EQ(ShiftLeft16(value, n), expected);
    }
}

TEST(ShiftRight16, BringsZerosInFromTheTop)
{
    // The shift is logical on the 16-bit value: 0xFFFF by 4 gives 0x0FFF, and 0x8000 by 15 gives
    // 1.
    const std::tuple<std::int32_t, int, std::int32_t> cases[] = {{0xA523, 8, 0x00A5},
        {0x8000, 15, 1}, {0xFFFF, 4, 0x0FFF}, {0x1234, 0, 0x1234}, {0xFFFF, 16, 0}, {0x00FF, 8, 0}};
    for (const auto &[value, n, expected] : cases) {
        SCOPED_TRACE(testing::Message() << value << " >> " << n);
        EXPECT_EQ(ShiftRight16(value, n), expected);
    }
}

TEST(KeyCode, MatchesWorkedExamplesBothWays)
{
    // Trace for "A5" in row 3: 0xA5 is 1010 0101, so the first digit is 1 plus bits 4–6 (2),
    // giving 3. The second is 1 plus bits 0–2 (5), giving 6. The third is twice bit 7 plus bit 3,
    // giving 2. The row index 3 ends the code "3623".
    const std::tuple<std::string, int, std::string> cases[] = {{"00", 0, "1100"}, {"01", 1, "1201"},
        {"08", 2, "1112"}, {"0F", 3, "1813"}, {"10", 4, "2104"}, {"3C", 5, "4515"},
        {"7F", 6, "8816"}, {"80", 0, "1120"}, {"A5", 3, "3623"}, {"FF", 6, "8836"},
        {"5A", 2, "6312"}};
    for (const auto &[key, rowIndex, code] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ComputeVantrel(key, rowIndex), code);
        EXPECT_EQ(ComputeHex(code, rowIndex), key);
    }
}

TEST(KeyCode, EveryKeyInEveryRowRoundTrips)
{
    for (int rowIndex = 0; rowIndex < kRowCount; ++rowIndex) {
        for (int value = 0; value < 256; ++value) {
            char key[3];
            std::snprintf(key, sizeof key, "%02X", value);
            // The digits as the key-code layout describes them, one field at a time.
            const int d1 = 1 + ((value >> 4) & 7);
            const int d2 = 1 + (value & 7);
            // Bits 4–6, bits 0–2, then bits 7 and 3 each fall into exactly one digit, so the 256
            // keys give distinct codes. The first two digits run 1 to 8 and the third 0 to 3.
            const int d3 = 2 * ((value >> 7) & 1) + ((value >> 3) & 1);
            const std::string expected = {static_cast<char>('0' + d1), static_cast<char>('0' + d2),
                static_cast<char>('0' + d3), static_cast<char>('0' + rowIndex)};
            SCOPED_TRACE(testing::Message() << key << " in row " << rowIndex);
            const std::string code = ComputeVantrel(key, rowIndex);
            // A wrong code ends the whole test here, so the reverse conversion is never checked
            // against a bad code.
            ASSERT_EQ(code, expected);
            EXPECT_EQ(ComputeHex(code, rowIndex), key);
        }
    }
}

TEST(ComputeVantrel, ReadsAnyCaseAndOnlyLeadingHexDigits)
{
    // Parsing stops at the first non-hex character: "G1" reads as 0 and gives "1100", and "1G"
    // reads as 1 and gives "1200". An empty key counts as 0, so only the row digit varies.
    const std::tuple<std::string, int, std::string> cases[] = {{"a5", 3, "3623"}, {"A5", 3, "3623"},
        {"fF", 6, "8836"}, {"G1", 0, "1100"}, {"1G", 0, "1200"}, {"", 4, "1104"}, {"", 0, "1100"}};
    for (const auto &[key, rowIndex, code] : cases) {
        SCOPED_TRACE(key);
        EXPECT_EQ(ComputeVantrel(key, rowIndex), code);
    }
}

TEST(ComputeHex, IgnoresTheRowDigitAndPadsToTwoDigits)
{
    // Row digits 0 and 6 after the same first three digits both give "A5". A third digit of 1
    // restores bit 3 (0x08), 2 restores bit 7 (0x80) and 3 restores both (0x88). The result always
    // has two digits.
    const std::pair<std::string, std::string> cases[] = {{"3620", "A5"}, {"3626", "A5"},
        {"1100", "00"}, {"1110", "08"}, {"1120", "80"}, {"1130", "88"}, {"1813", "0F"},
        {"8836", "FF"}};
    for (const auto &[code, key] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ComputeHex(code, 0), key);
    }
}

TEST(FilterKey, PassesHexDigitsAndBackspaceConvertsOnEnterAndTab)
{
    for (const char c : std::string("0123456789AaBbCcDdEeFf")) {
        SCOPED_TRACE(c);
        const KeyOutcome outcome = FilterKey(c);
        EXPECT_EQ(outcome.effect, KeyEffect::Pass);
        EXPECT_FALSE(outcome.notice);
    }
    // Code 8 passes like a digit, while Enter (13) and Tab (9) ask for the row to be converted
    // instead of being typed.
    EXPECT_EQ(FilterKey(8).effect, KeyEffect::Pass);
    EXPECT_EQ(FilterKey(13).effect, KeyEffect::ConvertRow);
    EXPECT_EQ(FilterKey(9).effect, KeyEffect::ConvertRow);
    EXPECT_FALSE(FilterKey(13).notice);
}

TEST(FilterKey, RefusesEverythingElseWithTheCharacterInTheMessage)
{
    // A code that fits in a byte appears in the message as that byte, control characters included,
    // while a larger code is shown as "?".
    const std::pair<int, std::string> cases[] = {{'G', "<G> is not a valid hex digit"},
        {'g', "<g> is not a valid hex digit"}, {' ', "< > is not a valid hex digit"},
        {'x', "<x> is not a valid hex digit"}, {'-', "<-> is not a valid hex digit"},
        {22, "<\x16> is not a valid hex digit"}, {27, "<\x1B> is not a valid hex digit"},
        {0xB0, "<\xB0> is not a valid hex digit"}, {0x20AC, "<?> is not a valid hex digit"}};
    for (const auto &[code, message] : cases) {
        SCOPED_TRACE(code);
        const KeyOutcome outcome = FilterKey(code);
        EXPECT_EQ(outcome.effect, KeyEffect::Refuse);
        ASSERT_TRUE(outcome.notice);
        EXPECT_EQ(outcome.notice->text, message);
        EXPECT_EQ(outcome.notice->icon, Icon::Critical);
    }
}

TEST(FilterPaste, KeepsHexDigitsAndReportsTheFirstRefusal)
{
    // Refused characters are dropped and the rest kept in order, but only the first refusal is
    // reported: "a b-c" names the space, not the dash. An empty paste keeps nothing and gives no
    // notice.
    const std::tuple<std::string, std::string, std::string> cases[] = {{"A5", "A5", ""},
        {"G1", "1", "<G> is not a valid hex digit"},
        {"a b-c", "abc", "< > is not a valid hex digit"},
        {"3623\r\n", "3623", "<\r> is not a valid hex digit"},
        {"xyz", "", "<x> is not a valid hex digit"}, {"", "", ""}};
    for (const auto &[pasted, kept, message] : cases) {
        SCOPED_TRACE(pasted);
        const PasteOutcome outcome = FilterPaste(pasted);
        EXPECT_EQ(outcome.kept, kept);
        EXPECT_EQ(outcome.notice ? outcome.notice->text : "", message);
        if (outcome.notice) {
            EXPECT_EQ(outcome.notice->icon, Icon::Critical);
        }
    }
}

// One row conversion: the edited column, its text and row, the expected notice and icon, whether
// it converted, what both columns then hold and which row gets focus.
struct RowCase
{
    Column column;
    std::string text;
    int rowIndex;
    std::string message; // "" for none
    Icon icon;
    bool converted;
    std::string boxText, otherText;
    int focusRowIndex;
};

TEST(ConvertRow, ChecksInOrderCorrectsTheRowDigitAndConverts)
{
    const auto hex = Column::Hex_b;
    const auto code = Column::Vantrel;
    const std::string deg = "\xB0";
    // On success focus moves to the next row, and from row 6 back to row 0. On failure focus
    // stays, the other column is empty and the box keeps its text. A wrong fourth digit still
    // converts: "1107" in row 3 becomes "1103" with an information notice. Length is checked
    // first, then digits one, two and three, so "A9A9" fails on its first digit and "19A9" on its
    // second.
    const RowCase cases[] = {
        {hex, "5A", 2, "", Icon::None, true, "5A", "6312", 3},
        {hex, "a5", 6, "", Icon::None, true, "a5", "3626", 0},
        {hex, "", 0, "Hex key must be of 2 digit", Icon::Critical, false, "", "", 0},
        {hex, "5", 4, "Hex key must be of 2 digit", Icon::Critical, false, "5", "", 4},
        {code, "8836", 6, "", Icon::None, true, "8836", "FF", 0},
        {code, "1100", 0, "", Icon::None, true, "1100", "00", 1},
        {code, "1107", 3, "4" + deg + " digit must be the index : setted as request",
            Icon::Information, true, "1103", "00", 4},
        {code, "362A", 5, "4" + deg + " digit must be the index : setted as request",
            Icon::Information, true, "3625", "A5", 6},
        {code, "", 1, "Vantrel key must be of 4 digit", Icon::Critical, false, "", "", 1},
        {code, "112", 1, "Vantrel key must be of 4 digit", Icon::Critical, false, "112", "", 1},
        {code, "11201", 1, "Vantrel key must be of 4 digit", Icon::Critical, false, "11201", "", 1},
        {code, "9120", 0, "1" + deg + " digit must be between 1 and 8", Icon::Critical, false,
            "9120", "", 0},
        {code, "0120", 0, "1" + deg + " digit must be between 1 and 8", Icon::Critical, false,
            "0120", "", 0},
        {code, "A9A9", 5, "1" + deg + " digit must be between 1 and 8", Icon::Critical, false,
            "A9A9", "", 5},
        {code, "1920", 2, "2" + deg + " digit must be between 1 and 8", Icon::Critical, false,
            "1920", "", 2},
        {code, "1b20", 2, "2" + deg + " digit must be between 1 and 8", Icon::Critical, false,
            "1b20", "", 2},
        {code, "19A9", 2, "2" + deg + " digit must be between 1 and 8", Icon::Critical, false,
            "19A9", "", 2},
        {code, "1142", 2, "3" + deg + " digit must be between 0 and 3", Icon::Critical, false,
            "1142", "", 2},
        {code, "11F2", 2, "3" + deg + " digit must be between 0 and 3", Icon::Critical, false,
            "11F2", "", 2},
    };
    for (const RowCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " in row " << c.rowIndex);
        const RowOutcome outcome = ConvertRow(c.column, c.text, c.rowIndex);
        EXPECT_EQ(outcome.notice ? outcome.notice->text : "", c.message);
        if (outcome.notice) {
            EXPECT_EQ(outcome.notice->icon, c.icon);
        }
        EXPECT_EQ(outcome.converted, c.converted);
        // The edited box keeps the case as typed: "a5" stays lowercase while its code fills the
        // other column.
        EXPECT_EQ(outcome.boxText, c.boxText);
        EXPECT_EQ(outcome.otherText, c.otherText);
        EXPECT_EQ(outcome.focusRowIndex, c.focusRowIndex);
    }
}
