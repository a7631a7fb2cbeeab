// Patching program words in place through the memory model.
#include <gtest/gtest.h>

#include "core/editing/patch.h"
#include "core/workspace/verify.h"
#include "workspace_fixture.h"

using namespace tarnwick;
using editing::Patch;
using editing::PatchRefusal;
using editing::PatchWords;

namespace {

// Words 0 and 1 sit in the first record and word 0x2101 in the fourth, as the expected rows of the
// cases below show. Every other record must come through a patch unchanged.
const std::vector<std::string> kInhx16 = {":02000000168313034F", ":042000000001000200030004D2",
    ":012007003FF1A8", ":022100000012003497", ":00000001FF"};
// Holds words stored low byte first. Patching word 1 still rewrites only the first record, with
// the new word's bytes written swapped.
const std::vector<std::string> kInhx8m = {":04000000831603134D", ":084000000100020003000400AE",
    ":02400E00F13F80", ":044200001200340074", ":00000001FF"};

} // namespace

TEST(PatchWords, WritesTheWordIntoItsRecordWithAFreshChecksum)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> image;
        std::vector<Patch> patches;
        std::vector<std::string> expected; // the records after the patch
    };
    // Word 0x3FFF passes here while 0x4000 is refused in the next test, so a word must fit in 14
    // bits.
    const Case cases[] = {
        {"INHX16", kInhx16, {{1, "movlw 0x40"}},
            {":0200000016833040F5", kInhx16[1], kInhx16[2], kInhx16[3], kInhx16[4]}},
        {"INHX8M, low byte first", kInhx8m, {{1, "movlw 0x40"}},
            {":0400000083164030F3", kInhx8m[1], kInhx8m[2], kInhx8m[3], kInhx8m[4]}},
        {"two words at once", kInhx16, {{0, "nop"}, {1, "dw 0x3FFF"}},
            {":0200000000003FFF C0", kInhx16[1], kInhx16[2], kInhx16[3], kInhx16[4]}},
        {"an EEPROM word", kInhx16, {{0x2101, "dw 0x0099"}},
            {kInhx16[0], kInhx16[1], kInhx16[2], ":022100000012009932", kInhx16[4]}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        workspace::Workspace ws = tarnwick::testing::VerifiedWorkspace(c.image);
        const auto outcome = PatchWords(ws, c.patches);
        // Asserting stops the case on a refusal, before rows that were never rewritten get
        // compared.
        ASSERT_FALSE(outcome.refused);
        std::vector<std::string> records;
        for (const std::string_view row : ws.Rows)
            records.emplace_back(records::RecordText(row));
        // An expected record may carry a blank to mark where the checksum starts. Blanks are
        // stripped before comparing, so they never belong to a record.
        std::vector<std::string> expected = c.expected;
        for (std::string &record : expected)
            record.erase(std::remove(record.begin(), record.end(), ' '), record.end());
        EXPECT_EQ(records, expected);
        EXPECT_TRUE(ws.Modified);
        // Verifying again after the patch checks that each rewritten record carries a checksum
        // matching its new bytes.
        workspace::Verify(ws);
        EXPECT_TRUE(ws.Clean());
    }
}

TEST(PatchWords, RefusesAndChangesNothing)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> image;
        std::vector<Patch> patches;
        // why names the refusal, patch is the zero-based index of the refused entry, and rows
        // lists one-based row numbers of the records blamed, empty when no record is at fault.
        PatchRefusal why;
        std::size_t patch;
        std::vector<int> rows;
    };
    // Two records both cover word 1, so the patch cannot pick one and both rows 1 and 2 are
    // reported.
    const std::vector<std::string> twice = {
        ":02000000168313034F", ":0100010030408E", ":00000001FF"};
    // A lone program record whose checksum digit does not match its bytes, reported as row 1.
    const std::vector<std::string> faulty = {":02000000168313034E", ":00000001FF"};
    // In the last case the first patch is valid, yet rows stay equal to before. The refusal of the
    // second entry leaves even word 0 unwritten.
    const Case cases[] = {
        {"unknown mnemonic", kInhx16, {{1, "frob 1"}}, PatchRefusal::DoesNotAssemble, 0, {}},
        {"operand out of range", kInhx16, {{1, "movlw 0x100"}}, PatchRefusal::DoesNotAssemble, 0,
            {}},
        {"a word of 14 bits or more", kInhx16, {{1, "dw 0x4000"}}, PatchRefusal::WideWord, 0, {}},
        {"no record holds it", kInhx16, {{2, "nop"}}, PatchRefusal::NoRecord, 0, {}},
        {"two records fill it", twice, {{1, "nop"}}, PatchRefusal::FilledTwice, 0, {1, 2}},
        {"a faulty record", faulty, {{0, "nop"}}, PatchRefusal::FaultyRecord, 0, {1}},
        {"the second of two", kInhx16, {{0, "nop"}, {2, "nop"}}, PatchRefusal::NoRecord, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        workspace::Workspace ws = tarnwick::testing::VerifiedWorkspace(c.image);
        // Copied so that a refusal can be shown to leave every row untouched.
        const records::RowList before = ws.Rows;
        const auto outcome = PatchWords(ws, c.patches);
        ASSERT_TRUE(outcome.refused);
        EXPECT_EQ(outcome.refused->why, c.why);
        EXPECT_EQ(outcome.refused->patch, c.patch);
        EXPECT_EQ(outcome.refused->rows, c.rows);
        EXPECT_EQ(ws.Rows, before);
        EXPECT_FALSE(ws.Modified);
    }
}
