// The instruction decoder as a table of rules tried in order, and the operand formats.
#include "core/disasm/decoder.h"

#include <array>
#include <cassert>
#include <cstdint>

#include "core/records/hex_text.h"

namespace tarnwick::disasm {

namespace {

// How a rule writes its operands behind the mnemonic and a TAB.
enum class Operands {
    None,            // the mnemonic alone
    Tris,            // "0x0" d4
    MovwfRegister,   // "0x", d3 less 8, d4
    ClrfRegister,    // "0x", d3 less 8, the last character
    FileDestination, // GetDF of the last two characters
    Bit,             // "0x", d3 less 8 when it carries the low bit of b, the last character, ",b"
    Call,            // "L0" and the last three characters
    Goto,            // "L0", d2 less 8, the last two characters
    Literal,         // "0x" and the last two characters
};

// A field lists the upper-case characters it accepts; "*" accepts any, a missing one included.
struct DecodeRule
{
    std::string_view d1, d2, d3, d4;
    Operands operands;
    std::string_view mnemonic;
    int bitBase = 0; // bit instructions: the d2 that stands for bit numbers 0 and 1
};

constexpr std::string_view kLowDigits = "01234567";
constexpr std::string_view kHighDigits = "89ABCDEF";

// The first rule that accepts the word wins; each "*" row catches what the rows above it with
// the same leading characters left over.
constexpr DecodeRule kRules[] = {
    {"0", "0", "0", "0", Operands::None, "NOP"},
    {"0", "0", "0", "8", Operands::None, "RETURN"},
    {"0", "0", "0", "9", Operands::None, "RETFIE"},
    {"0", "0", "0", "*", Operands::None, "None"},
    {"0", "0", "6", "2", Operands::None, "OPTION"},
    {"0", "0", "6", "567", Operands::Tris, "TRIS"},
    {"0", "0", "6", "3", Operands::None, "SLEEP"},
    {"0", "0", "6", "4", Operands::None, "CLRWDT"},
    {"0", "0", "6", "*", Operands::None, "None"},
    {"0", "0", kHighDigits, "*", Operands::MovwfRegister, "MOVWF"},
    {"0", "0", "*", "*", Operands::None, ""},
    {"0", "1", kHighDigits, "*", Operands::ClrfRegister, "CLRF"},
    {"0", "1", "*", "*", Operands::None, "CLRW"},
    {"0", "2", "*", "*", Operands::FileDestination, "SUBWF"},
    {"0", "3", "*", "*", Operands::FileDestination, "DECF"},
    {"0", "4", "*", "*", Operands::FileDestination, "IORWF"},
    {"0", "5", "*", "*", Operands::FileDestination, "ANDWF"},
    {"0", "6", "*", "*", Operands::FileDestination, "XORWF"},
    {"0", "7", "*", "*", Operands::FileDestination, "ADDWF"},
    {"0", "8", "*", "*", Operands::FileDestination, "MOVF"},
    {"0", "9", "*", "*", Operands::FileDestination, "COMF"},
    {"0", "A", "*", "*", Operands::FileDestination, "INCF"},
    {"0", "B", "*", "*", Operands::FileDestination, "DECFSZ"},
    {"0", "C", "*", "*", Operands::FileDestination, "RRF"},
    {"0", "D", "*", "*", Operands::FileDestination, "RLF"},
    {"0", "E", "*", "*", Operands::FileDestination, "SWAPF"},
    {"0", "F", "*", "*", Operands::FileDestination, "INCFSZ"},
    {"0", "*", "*", "*", Operands::None, ""},
    {"1", "0123", "*", "*", Operands::Bit, "BCF", 0},
    {"1", "4567", "*", "*", Operands::Bit, "BSF", 4},
    {"1", "89AB", "*", "*", Operands::Bit, "BTFSC", 8},
    {"1", "CDEF", "*", "*", Operands::Bit, "BTFSS", 12},
    {"1", "*", "*", "*", Operands::None, ""},
    {"2", kLowDigits, "*", "*", Operands::Call, "CALL"},
    {"2", kHighDigits, "*", "*", Operands::Goto, "GOTO"},
    {"2", "*", "*", "*", Operands::None, ""},
    {"3", "0123", "*", "*", Operands::Literal, "MOVLW"},
    {"3", "4567", "*", "*", Operands::Literal, "RETLW"},
    {"3", "8", "*", "*", Operands::Literal, "IORLW"},
    {"3", "9", "*", "*", Operands::Literal, "ANDLW"},
    {"3", "A", "*", "*", Operands::Literal, "XORLW"},
    {"3", "B", "*", "*", Operands::Literal, "SUBLW"}, // undefined words, read like their neighbours
    {"3", "CD", "*", "*", Operands::Literal, "SUBLW"},
    {"3", "EF", "*", "*", Operands::Literal, "ADDLW"},
    {"3", "*", "*", "*", Operands::None, ""},
    {"*", "*", "*", "*", Operands::None, "None"},
};

// A decoded text of at most kCapacity characters, built without the heap so that the table of
// every word can be built by the compiler.
class FixedText
{
public:
    static constexpr std::size_t kCapacity = 15; // the longest, "DECFSZ\t0x7F,1", is 13

    constexpr FixedText &append(std::string_view text)
    {
        for (char c : text)
            append(c);
        return *this;
    }
    constexpr FixedText &append(char c)
    {
        assert(m_size < kCapacity);
        m_text[m_size++] = c;
        return *this;
    }
    constexpr std::string_view view() const { return {m_text, m_size}; }

private:
    char m_text[kCapacity] = {};
    std::uint8_t m_size = 0;
};

// The character at a 0-based position, or the empty text past the end.
constexpr std::string_view CharAt(std::string_view text, std::size_t index)
{
    return index < text.size() ? text.substr(index, 1) : std::string_view();
}

constexpr std::string_view Last(std::string_view text, std::size_t count)
{
    return text.size() <= count ? text : text.substr(text.size() - count);
}

constexpr bool Accepts(std::string_view field, std::string_view c)
{
    return field == "*" || (c.size() == 1 && field.find(c.front()) != std::string_view::npos);
}

// Any case reads as hex here; the empty character and non-digits read as 0.
constexpr int Value(std::string_view c)
{
    if (c.empty())
        return 0;
    const unsigned char value = records::kHexDigitValues[static_cast<unsigned char>(c.front())];
    return value == records::kNotHexDigit ? 0 : value;
}

constexpr char Digit(int n)
{
    assert(n >= 0 && n <= 9);
    return static_cast<char>('0' + n);
}

constexpr void AppendDF(FixedText &text, std::string_view lastTwo)
{
    const std::string_view first = CharAt(lastTwo, 0);
    if (Accepts(kLowDigits, first))
        text.append("0x").append(lastTwo).append(",0");
    else if (Accepts(kHighDigits, first))
        text.append("0x").append(Digit(Value(first) - 8)).append(Last(lastTwo, 1)).append(",1");
    else
        text.append("None");
}

constexpr void AppendOperands(FixedText &text, const DecodeRule &rule, std::string_view opCode)
{
    const std::string_view d2 = CharAt(opCode, 1);
    const std::string_view d3 = CharAt(opCode, 2);
    const std::string_view d4 = CharAt(opCode, 3);
    switch (rule.operands) {
    case Operands::None:
        break;
    case Operands::Tris:
        text.append("0x0").append(d4);
        break;
    case Operands::MovwfRegister:
        text.append("0x").append(Digit(Value(d3) - 8)).append(d4);
        break;
    case Operands::ClrfRegister:
        text.append("0x").append(Digit(Value(d3) - 8)).append(Last(opCode, 1));
        break;
    case Operands::FileDestination:
        AppendDF(text, Last(opCode, 2));
        break;
    case Operands::Bit: {
        // d3 holds the low bit of the bit number above the register's top three bits.
        int high = Value(d3);
        int bit = Value(d2) - rule.bitBase;
        if (high >= 8) {
            high -= 8;
            bit = 2 * bit + 1;
        } else {
            bit = 2 * bit;
        }
        text.append("0x").append(Digit(high)).append(Last(opCode, 1)).append(",");
        text.append(Digit(bit));
        break;
    }
    case Operands::Call:
        text.append("L0").append(Last(opCode, 3));
        break;
    case Operands::Goto:
        text.append("L0").append(Digit(Value(d2) - 8)).append(Last(opCode, 2));
        break;
    case Operands::Literal:
        text.append("0x").append(Last(opCode, 2));
        break;
    }
}

// The text the first rule that accepts opCode gives for it.
constexpr FixedText DecodeByRules(std::string_view opCode)
{
    FixedText text;
    for (const DecodeRule &rule : kRules) {
        if (Accepts(rule.d1, CharAt(opCode, 0)) && Accepts(rule.d2, CharAt(opCode, 1))
            && Accepts(rule.d3, CharAt(opCode, 2)) && Accepts(rule.d4, CharAt(opCode, 3))) {
            text.append(rule.mnemonic);
            if (rule.operands != Operands::None)
                AppendOperands(text.append('\t'), rule, opCode);
            return text;
        }
    }
    assert(false && "the last rule accepts every word");
    return text.append("None");
}

// Program words are 14 bits: the words the table holds. Four digits above them go through
// the rules, which read any such word as "None".
constexpr std::size_t kTableWords = 0x4000;

using DecodedWords = std::array<FixedText, kTableWords>;

constexpr char kUpperDigits[] = "0123456789ABCDEF";

// Decodes the words that start with the given digits. Where the first rule accepting those
// digits takes any rest, it decodes every such word, so the rules are tried once per block of
// words rather than once per word.
constexpr void DecodeBlock(DecodedWords &words, std::size_t prefix, int digitCount)
{
    const int restBits = 4 * (4 - digitCount);
    for (const DecodeRule &rule : kRules) {
        const std::string_view fields[4] = {rule.d1, rule.d2, rule.d3, rule.d4};
        bool accepted = true;
        for (int index = 0; index < digitCount && accepted; ++index) {
            const char digit = kUpperDigits[(prefix >> (4 * (digitCount - 1 - index))) & 15];
            accepted = Accepts(fields[index], std::string_view(&digit, 1));
        }
        if (!accepted)
            continue;
        bool anyRest = true;
        for (int index = digitCount; index < 4 && anyRest; ++index)
            anyRest = fields[index] == "*";
        if (!anyRest)
            break;
        const std::size_t first = prefix << restBits;
        const std::size_t end = first + (std::size_t{1} << restBits);
        for (std::size_t word = first; word < end; ++word) {
            FixedText &text = words[word];
            text.append(rule.mnemonic);
            if (rule.operands != Operands::None) {
                const char opCode[4] = {kUpperDigits[word >> 12], kUpperDigits[(word >> 8) & 15],
                    kUpperDigits[(word >> 4) & 15], kUpperDigits[word & 15]};
                AppendOperands(text.append('\t'), rule, std::string_view(opCode, 4));
            }
        }
        return;
    }
    assert(digitCount < 4 && "the last rule accepts every word");
    for (std::size_t digit = 0; digit < 16; ++digit)
        DecodeBlock(words, prefix * 16 + digit, digitCount + 1);
}

// Every program word as four upper-case digits, decoded by the rules when this file is
// compiled, so a listing of any size decodes a word by one lookup and no process pays to
// build the table.
constexpr DecodedWords kDecodedWords = [] {
    DecodedWords words{};
    for (std::size_t firstDigit = 0; firstDigit < kTableWords >> 12; ++firstDigit)
        DecodeBlock(words, firstDigit, 1);
    return words;
}();

// The value of four upper-case hex digits, or -1 for any other text.
int UpperHexWord(std::string_view opCode)
{
    if (opCode.size() != 4)
        return -1;
    int value = 0;
    for (char c : opCode) {
        const unsigned char digit = records::kHexDigitValues[static_cast<unsigned char>(c)];
        if (digit == records::kNotHexDigit || (c >= 'a' && c <= 'f'))
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

std::string GetDF(std::string_view lastTwo)
{
    FixedText text;
    AppendDF(text, lastTwo);
    return std::string(text.view());
}

std::string GetOpcodeName(std::string_view opCode)
{
    return std::string(DecodeByRules(opCode).view());
}

void AppendOpcodeName(std::string &text, std::string_view opCode)
{
    const int word = UpperHexWord(opCode);
    if (word >= 0 && static_cast<std::size_t>(word) < kTableWords)
        text += kDecodedWords[static_cast<std::size_t>(word)].view();
    else
        text += DecodeByRules(opCode).view();
}

} // namespace tarnwick::disasm
