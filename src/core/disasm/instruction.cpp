// The renderer and the one-line assembler over one table of the instructions as gpasm encodes them.
#include "core/disasm/instruction.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <vector>

namespace tarnwick::disasm {

namespace {

enum class Shape {
    None,     // no operand
    File,     // f: bits 6-0
    FileDest, // f, d: d in bit 7
    Bit,      // f, b: b in bits 9-7
    Literal,  // k: bits 7-0
    Address,  // k: bits 10-0
    Tris,     // f of 5 to 7
};

struct Form
{
    std::string_view mnemonic;
    std::uint16_t opcode; // the word with every operand bit 0
    Shape shape;
};

// The encodings gpasm writes; any other word has no instruction gpasm would give back.
constexpr Form kForms[] = {
    {"addwf", 0x0700, Shape::FileDest},
    {"andwf", 0x0500, Shape::FileDest},
    {"clrf", 0x0180, Shape::File},
    {"clrw", 0x0103, Shape::None},
    {"comf", 0x0900, Shape::FileDest},
    {"decf", 0x0300, Shape::FileDest},
    {"decfsz", 0x0B00, Shape::FileDest},
    {"incf", 0x0A00, Shape::FileDest},
    {"incfsz", 0x0F00, Shape::FileDest},
    {"iorwf", 0x0400, Shape::FileDest},
    {"movf", 0x0800, Shape::FileDest},
    {"movwf", 0x0080, Shape::File},
    {"nop", 0x0000, Shape::None},
    {"rlf", 0x0D00, Shape::FileDest},
    {"rrf", 0x0C00, Shape::FileDest},
    {"subwf", 0x0200, Shape::FileDest},
    {"swapf", 0x0E00, Shape::FileDest},
    {"xorwf", 0x0600, Shape::FileDest},
    {"bcf", 0x1000, Shape::Bit},
    {"bsf", 0x1400, Shape::Bit},
    {"btfsc", 0x1800, Shape::Bit},
    {"btfss", 0x1C00, Shape::Bit},
    {"addlw", 0x3E00, Shape::Literal},
    {"andlw", 0x3900, Shape::Literal},
    {"call", 0x2000, Shape::Address},
    {"clrwdt", 0x0064, Shape::None},
    {"goto", 0x2800, Shape::Address},
    {"iorlw", 0x3800, Shape::Literal},
    {"movlw", 0x3000, Shape::Literal},
    {"retfie", 0x0009, Shape::None},
    {"retlw", 0x3400, Shape::Literal},
    {"return", 0x0008, Shape::None},
    {"sleep", 0x0063, Shape::None},
    {"sublw", 0x3C00, Shape::Literal},
    {"xorlw", 0x3A00, Shape::Literal},
    {"option", 0x0062, Shape::None},
    {"tris", 0x0060, Shape::Tris},
};

// Gives the bits a shape's operands may occupy; FormOf clears them from a word and compares what
// is left with a form's opcode.
constexpr std::uint16_t OperandMask(Shape shape)
{
    switch (shape) {
    case Shape::None:
        return 0;
    case Shape::File:
        return 0x007F;
    case Shape::FileDest:
        return 0x00FF;
    case Shape::Bit:
        return 0x03FF;
    case Shape::Literal:
        return 0x00FF;
    case Shape::Address:
        return 0x07FF;
    case Shape::Tris:
        return 0x0007;
    }
    return 0;
}

// Only 5, 6 and 7 are accepted, so 0x0065 to 0x0067 are the only words that read as tris.
constexpr bool TrisOperand(unsigned f)
{
    return f >= 5 && f <= 7;
}

const Form *FormOf(std::uint16_t word)
{
    // The first form whose fixed bits match wins: 0x0885 under the FileDest mask 0x00FF leaves
    // 0x0800, which is movf.
    for (const Form &form : kForms) {
        if ((word & ~OperandMask(form.shape)) != form.opcode)
            continue;
        if (form.shape == Shape::Tris && !TrisOperand(word & 0x7))
            continue;
        return &form;
    }
    return nullptr;
}

std::string Hex(unsigned value, int digits)
{
    char text[16];
    // The width is a minimum: Hex(5, 2) gives "0x05" and Hex(0x3FFF, 4) gives "0x3FFF".
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// The register a file address names in a bank: its own, or the bank 0 register the bank shows
// again where the other bank has none of its own there.
const records::RegisterNames *RegisterIn(const records::ChipRules &chip, unsigned f, int bank)
{
    if (bank == 0)
        return chip.registerAt(static_cast<std::uint16_t>(f));
    if (bank == 1) {
        // A bank 1 address is f with bit 7 set; a register listed there takes precedence over bank
        // 0's.
        if (const auto *own = chip.registerAt(static_cast<std::uint16_t>(0x80 | f)))
            return own;
        const auto *shared = chip.registerAt(static_cast<std::uint16_t>(f));
        // Bank 1 has registers of its own only where its table lists them; the rest mirror
        // bank 0's.
        return shared;
    }
    return nullptr; // banks 2 and 3 do not exist on these chips
}

const records::RegisterNames *RegisterNamed(const records::ChipRules &chip, unsigned f, Bank bank)
{
    // When a bank is given, that bank alone decides the name.
    if (bank)
        return RegisterIn(chip, f, *bank);
    const auto *bank0 = RegisterIn(chip, f, 0);
    // When no bank is known, a name is given only if both banks lead to the same register entry,
    // so an address that names different registers in the two banks prints as hex.
    return bank0 && bank0 == RegisterIn(chip, f, 1) ? bank0 : nullptr;
}

std::string FileText(const records::ChipRules &chip, unsigned f, Bank bank)
{
    if (const auto *names = RegisterNamed(chip, f, bank))
        return std::string(names->name);
    // With no name, the address prints as two hex digits, such as "0x25".
    return Hex(f, 2);
}

// Pins are counted, flags named.
bool BitsArePins(std::string_view registerName)
{
    // Registers whose names start with PORT or TRIS print bit numbers even where the bit has a
    // name.
    return registerName.substr(0, 4) == "PORT" || registerName.substr(0, 4) == "TRIS";
}

std::string BitText(const records::ChipRules &chip, unsigned f, unsigned bit, Bank bank)
{
    const auto *names = RegisterNamed(chip, f, bank);
    // Without a register name, the register is hex and the bit is a number: "0x25,3".
    if (!names)
        return Hex(f, 2) + "," + std::to_string(bit);
    const std::string_view bitName = names->bits[bit];
    if (bitName.empty() || BitsArePins(names->name))
        return std::string(names->name) + "," + std::to_string(bit);
    return std::string(names->name) + "," + std::string(bitName);
}

std::string Label(unsigned address)
{
    char text[8];
    // Addresses here are at most 0x7FF, so four digits always suffice: 0x123 gives "L0123".
    std::snprintf(text, sizeof text, "L%04X", address);
    return text;
}

// --- reading a line ---

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // Only blanks and tabs are trimmed.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Digits of radix; nullopt for an empty text, a foreign character or a value past 32 bits.
std::optional<std::int64_t> Digits(std::string_view text, int radix)
{
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        const int lower = std::tolower(static_cast<unsigned char>(c));
        int digit = -1;
        // Letters past f give -1, and digits at or beyond the radix are refused, such as '9' in
        // radix 8.
        if (lower >= '0' && lower <= '9')
            digit = lower - '0';
        else if (lower >= 'a' && lower <= 'f')
            digit = lower - 'a' + 10;
        if (digit < 0 || digit >= radix)
            return std::nullopt;
        // The check after each digit keeps value at most 0xFFFFFFFF, so value * radix + digit
        // never overflows 64 bits.
        value = value * radix + digit;
        if (value > 0xFFFFFFFF)
            return std::nullopt;
    }
    return value;
}

// A number in any of the forms gpasm reads; nullopt when text is none of them.
std::optional<std::int64_t> Number(std::string_view text)
{
    // A quoted character is its byte value: "'A'" gives 65 and "','" gives 44.
    if (text.size() == 3 && text.front() == '\'' && text.back() == '\'')
        return static_cast<unsigned char>(text[1]);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return Digits(text.substr(2), 16);
    if (text.size() > 1 && text[0] == '.')
        return Digits(text.substr(1), 10);
    // At least four characters means at least one digit between the quotes: "B'101'" gives 5.
    if (text.size() >= 4 && text[1] == '\'' && text.back() == '\'') {
        const std::string_view inner = text.substr(2, text.size() - 3);
        switch (std::tolower(static_cast<unsigned char>(text[0]))) {
        case 'h':
            return Digits(inner, 16);
        case 'd':
            return Digits(inner, 10);
        case 'b':
            return Digits(inner, 2);
        case 'o':
            return Digits(inner, 8);
        default:
            return std::nullopt;
        }
    }
    // gpasm's radix unless the source sets another; a word that starts with a letter is a name.
    if (!std::isdigit(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    // A bare number is read as hex, so "10" gives 16; text is never empty here because Value
    // returns early on an empty text.
    return Digits(text, 16);
}

bool IsNameStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

using Operand = std::variant<std::int64_t, AssemblyError>;

Operand Value(std::string_view text)
{
    if (text.empty())
        return AssemblyError{AssemblyFault::MissingOperand, {}};
    if (const auto number = Number(text))
        return *number;
    // H'..', D'..', B'..' and O'..' are numbers whatever they hold, never names.
    const bool radixForm = text.size() >= 3 && text[1] == '\'' && text.back() == '\'';
    // "12G" and "H''" are bad numbers, while "FOO" is an unknown name.
    if (!IsNameStart(text.front()) || radixForm)
        return AssemblyError{AssemblyFault::BadNumber, std::string(text)};
    return AssemblyError{AssemblyFault::UnknownName, std::string(text)};
}

Operand RegisterValue(std::string_view text, const records::ChipRules &chip)
{
    // Register names match case-sensitively and give the address as listed, which may be a bank 1
    // address above 0x7F.
    for (const records::RegisterNames &names : chip.registers) {
        if (names.name == text)
            return static_cast<std::int64_t>(names.address);
    }
    return Value(text);
}

Operand BitValue(std::string_view text, const records::ChipRules &chip)
{
    // A bit name is looked up in every register, not only the one the instruction names, and the
    // first register that lists it wins.
    for (const records::RegisterNames &names : chip.registers) {
        for (std::size_t bit = 0; bit < names.bits.size(); ++bit) {
            if (!names.bits[bit].empty() && names.bits[bit] == text)
                return static_cast<std::int64_t>(bit);
        }
    }
    return Value(text);
}

Operand LabelValue(std::string_view text)
{
    // "L" followed by four hex digits reads as a label of the kind the renderer writes, so "L0123"
    // gives 0x123; any other text is read as a number.
    if (text.size() == 5 && (text[0] == 'L') && Digits(text.substr(1), 16))
        return *Digits(text.substr(1), 16);
    return Value(text);
}

Operand DestinationValue(std::string_view text)
{
    // W gives 0 and F gives 1, in either case, matching the ",w" and ",f" that RenderWord writes
    // for bit 7; other text is read as a number.
    if (text == "w" || text == "W")
        return std::int64_t{0};
    if (text == "f" || text == "F")
        return std::int64_t{1};
    return Value(text);
}

// The value, or the fault when it is none or lies outside first..last.
Operand InRange(Operand operand, std::int64_t first, std::int64_t last, std::string_view text)
{
    // An operand that is already an error passes through unchanged.
    if (const auto *value = std::get_if<std::int64_t>(&operand);
        value && (*value < first || *value > last))
        return AssemblyError{AssemblyFault::OutOfRange, std::string(text)};
    return operand;
}

// Splits "a, b" into its trimmed operands; an empty text gives none.
std::vector<std::string_view> Operands(std::string_view text)
{
    std::vector<std::string_view> operands;
    if (Trim(text).empty())
        return operands;
    // A character literal may hold the comma itself.
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Quotes toggle a flag, so the comma in "movlw ','" does not split the operand.
        if (text[i] == '\'')
            quoted = !quoted;
        else if (text[i] == ',' && !quoted) {
            operands.push_back(Trim(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    // The text after the last comma is an operand even when empty: "x," gives "x" and an empty
    // operand, which Value reports as missing.
    operands.push_back(Trim(text.substr(start)));
    return operands;
}

// Only FileDest and Bit take two operands; every other shape except None takes one.
int OperandCount(Shape shape)
{
    switch (shape) {
    case Shape::None:
        return 0;
    case Shape::FileDest:
    case Shape::Bit:
        return 2;
    default:
        return 1;
    }
}

} // namespace

std::string RenderWord(std::uint16_t word, const records::ChipRules &chip, Bank bank)
{
    // Words above 0x3FFF never decode; these, like words no form claims, print as dw with four hex
    // digits.
    const Form *form = word <= 0x3FFF ? FormOf(word) : nullptr;
    if (!form)
        return "dw " + Hex(word, 4);
    const std::string mnemonic(form->mnemonic);
    // Every shape that has a register keeps it in the low seven bits.
    const unsigned f = word & 0x7F;
    switch (form->shape) {
    case Shape::None:
        return mnemonic;
    case Shape::File:
        return mnemonic + " " + FileText(chip, f, bank);
    case Shape::FileDest:
        // Bit 7 is the destination: when set, the result goes back to the register (",f"); when
        // clear, it goes to W.
        return mnemonic + " " + FileText(chip, f, bank) + ((word & 0x80) ? ",f" : ",w");
    case Shape::Bit:
        // For example, 0x1683 is bsf with f 0x03 and bit (0x1683 >> 7) & 7 = 5.
        return mnemonic + " " + BitText(chip, f, (word >> 7) & 7, bank);
    case Shape::Literal:
        return mnemonic + " " + Hex(word & 0xFF, 2);
    case Shape::Address:
        // For example, 0x2923 is goto L0123.
        return mnemonic + " " + Label(word & 0x7FF);
    case Shape::Tris:
        // TRIS names the port whose direction it sets, a bank 0 register.
        return mnemonic + " " + FileText(chip, word & 0x7, 0);
    }
    return "dw " + Hex(word, 4);
}

std::variant<std::uint16_t, AssemblyError> AssembleLine(
    std::string_view line, const records::ChipRules &chip)
{
    const std::string_view text = Trim(line);
    if (text.empty())
        return AssemblyError{AssemblyFault::Empty, {}};
    std::size_t end = 0;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t')
        ++end;
    // Mnemonics match in any case, so "MOVLW" reads as "movlw"; an error still quotes the mnemonic
    // as typed.
    const std::string mnemonic = Lower(text.substr(0, end));
    const std::vector<std::string_view> operands = Operands(text.substr(end));

    // dw takes one number that fits in 16 bits, so the "dw 0x3FFF" that RenderWord writes reads
    // back.
    if (mnemonic == "dw") {
        if (operands.empty())
            return AssemblyError{AssemblyFault::MissingOperand, {}};
        if (operands.size() > 1)
            return AssemblyError{AssemblyFault::ExtraOperand, std::string(operands[1])};
        const Operand value = InRange(Value(operands[0]), 0, 0xFFFF, operands[0]);
        if (const auto *error = std::get_if<AssemblyError>(&value))
            return *error;
        return static_cast<std::uint16_t>(std::get<std::int64_t>(value));
    }

    const Form *form = nullptr;
    // Each mnemonic appears once in kForms, so at most one form matches.
    for (const Form &candidate : kForms) {
        if (candidate.mnemonic == mnemonic)
            form = &candidate;
    }
    if (!form)
        return AssemblyError{AssemblyFault::UnknownMnemonic, std::string(text.substr(0, end))};
    const int wanted = OperandCount(form->shape);
    // Counts are checked before any operand is read; the first surplus operand is the one
    // reported.
    if (static_cast<int>(operands.size()) < wanted)
        return AssemblyError{AssemblyFault::MissingOperand, {}};
    if (static_cast<int>(operands.size()) > wanted)
        return AssemblyError{AssemblyFault::ExtraOperand, std::string(operands[wanted])};

    // Both slots start at 0, so shapes with fewer operands combine zero into their encoding.
    std::array<Operand, 2> values{std::int64_t{0}, std::int64_t{0}};
    switch (form->shape) {
    case Shape::None:
        break;
    case Shape::File:
        // Any address up to 0x1FF is accepted, but only the low seven bits are encoded, so 0x85
        // and 0x05 assemble alike.
        values[0] = InRange(RegisterValue(operands[0], chip), 0, 0x1FF, operands[0]);
        break;
    case Shape::FileDest:
        values[0] = InRange(RegisterValue(operands[0], chip), 0, 0x1FF, operands[0]);
        values[1] = InRange(DestinationValue(operands[1]), 0, 1, operands[1]);
        break;
    case Shape::Bit:
        values[0] = InRange(RegisterValue(operands[0], chip), 0, 0x1FF, operands[0]);
        values[1] = InRange(BitValue(operands[1], chip), 0, 7, operands[1]);
        break;
    case Shape::Literal:
        values[0] = InRange(Value(operands[0]), 0, 0xFF, operands[0]);
        break;
    case Shape::Address:
        values[0] = InRange(LabelValue(operands[0]), 0, 0x7FF, operands[0]);
        break;
    case Shape::Tris:
        values[0] = InRange(RegisterValue(operands[0], chip), 0, 0x1FF, operands[0]);
        // TRIS accepts a register's address in either bank, but its low seven bits must be 5 to 7:
        // 0x85 passes and 0x08 fails.
        if (const auto *f = std::get_if<std::int64_t>(&values[0]); f && !TrisOperand(*f & 0x7F))
            values[0] = AssemblyError{AssemblyFault::OutOfRange, std::string(operands[0])};
        break;
    }
    // The first operand's error is reported before the second's.
    for (const Operand &value : values) {
        if (const auto *error = std::get_if<AssemblyError>(&value))
            return *error;
    }
    const auto first = static_cast<std::uint16_t>(std::get<std::int64_t>(values[0]));
    const auto second = static_cast<std::uint16_t>(std::get<std::int64_t>(values[1]));
    switch (form->shape) {
    case Shape::None:
        return form->opcode;
    case Shape::File:
    case Shape::Tris:
        return static_cast<std::uint16_t>(form->opcode | (first & 0x7F));
    case Shape::FileDest:
        // d goes to bit 7 and the register to bits 6-0: "movf 0x25,f" gives 0x0800 | 0x80 | 0x25 =
        // 0x08A5.
        return static_cast<std::uint16_t>(form->opcode | (second << 7) | (first & 0x7F));
    case Shape::Bit:
        // The bit number goes to bits 9-7: "bsf 0x03,5" gives 0x1400 | 0x280 | 0x03 = 0x1683, the
        // word RenderWord reads back as the same instruction.
        return static_cast<std::uint16_t>(form->opcode | (second << 7) | (first & 0x7F));
    case Shape::Literal:
    case Shape::Address:
        // The range checks keep the value inside the operand bits: "goto L0123" gives 0x2923 and
        // "movlw 0x41" gives 0x3041.
        return static_cast<std::uint16_t>(form->opcode | first);
    }
    return form->opcode;
}

} // namespace tarnwick::disasm
