// Takes any bytes as what a user types or pastes into a converter box, and converts the row.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/keycode/converter_checks.h"

using namespace tarnwick::keycode;

namespace {

// Prints the broken promise to stderr and aborts, so the fuzzer keeps the input that broke it as a
// crash.
void Require(bool holds, const char *promise)
{
    if (!holds) {
        std::fprintf(stderr, "broken promise: %s\n", promise);
        std::abort();
    }
}

// Only digits and upper-case A-F count; a converted hex key must never come back in lower case.
bool IsUpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// A key code's digits: 1-8, 1-8, 0-3 and the row.
bool IsKeyCode(const std::string &code, int rowIndex)
{
    // The last digit must be the row itself, so row 3 needs a code ending in '3', e.g. "5723".
    return code.size() == 4 && code[0] >= '1' && code[0] <= '8' && code[1] >= '1' && code[1] <= '8'
        && code[2] >= '0' && code[2] <= '3' && code[3] == static_cast<char>('0' + rowIndex);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first two bytes choose the row and the column, so shorter input has nothing to convert.
    if (size < 2)
        return 0;
    const int rowIndex = data[0] % kRowCount;
    // An odd second byte (e.g. 5) types into the Vantrel column; an even one types into the hex
    // column.
    const Column column = data[1] % 2 ? Column::Vantrel : Column::Hex_b;
    const std::string typed(reinterpret_cast<const char *>(data + 2), size - 2);

    // Whatever is pasted, the box keeps only characters the filter lets through.
    const PasteOutcome pasted = FilterPaste(typed);
    for (char c : pasted.kept)
        Require(FilterKey(static_cast<unsigned char>(c)).effect == KeyEffect::Pass,
            "a box never holds a refused character");
    // Pasting may drop characters only with a notice; text kept whole needs none.
    Require(pasted.kept.size() == typed.size() || pasted.notice.has_value(), "a refusal is told");

    const RowOutcome outcome = ConvertRow(column, pasted.kept, rowIndex);
    if (!outcome.converted) {
        Require(outcome.notice.has_value(), "a refused row says why");
        Require(outcome.focusRowIndex == rowIndex, "a refused row keeps the focus");
        return 0;
    }
    // The focus wraps, so a converted last row passes the focus to row 0.
    Require(outcome.focusRowIndex == (rowIndex + 1) % kRowCount, "a converted row moves on");
    if (column == Column::Hex_b) {
        Require(IsKeyCode(outcome.otherText, rowIndex), "a key code has its digits in range");
        const RowOutcome back = ConvertRow(Column::Vantrel, outcome.otherText, rowIndex);
        Require(back.converted && !back.notice, "a key code converts back without a word");
        std::string key = pasted.kept;
        // Lower-case hex digits are raised before comparing, because the key code converts back to
        // an upper-case hex key.
        for (char &c : key)
            c = static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c);
        Require(back.otherText == key, "a hex key comes back from its key code");
    } else {
        // The other way round must also be exact: key code to hex key and back gives the key code
        // the box now shows.
        Require(outcome.otherText.size() == 2 && IsUpperHex(outcome.otherText[0])
                && IsUpperHex(outcome.otherText[1]),
            "a hex key has two upper-case digits");
        Require(IsKeyCode(outcome.boxText, rowIndex), "the converted key code is in range");
        const RowOutcome back = ConvertRow(Column::Hex_b, outcome.otherText, rowIndex);
        Require(back.converted && back.otherText == outcome.boxText, "a key code comes back");
    }
    return 0;
}
