// Clean test images: a program of common mid-range instructions that drives RB3.
#include "test_images.h"

#include <cctype>

#include "core/records/hex_text.h"

namespace tarnwick::bench {

namespace {

constexpr int kProgramWords = 1024;

// The instruction at a program address: a fixed mix, with BSF/BCF PORTB,3 and the TRIS pair
// that makes RB3 an output, so the pin search finds RB3.
unsigned ProgramWord(int address)
{
    const int a = address % kProgramWords;
    switch (a % 16) {
    case 0:
        return 0x30F7; // MOVLW F7
    case 1:
        return 0x0066; // TRIS 6
    case 2:
        return 0x1586; // BSF 6,3
    case 3:
        return 0x2000 | static_cast<unsigned>((a * 7) % kProgramWords); // CALL
    case 4:
        return 0x1186; // BCF 6,3
    case 5:
        return 0x0B8C; // DECFSZ 0C,1
    case 6:
        return 0x2800 | static_cast<unsigned>((a * 5) % kProgramWords); // GOTO
    case 7:
        return 0x3400 | static_cast<unsigned>(a & 0xFF); // RETLW
    case 8:
        return 0x0080 | static_cast<unsigned>(0x0C + a % 0x20); // MOVWF
    case 9:
        return 0x0000; // NOP
    case 10:
        return 0x078C; // ADDWF 0C,0
    case 11:
        return 0x1683; // BSF 3,5
    case 12:
        return 0x1283; // BCF 3,5
    case 13:
        return 0x0008; // RETURN
    case 14:
        return 0x3000 | static_cast<unsigned>((a * 3) & 0xFF); // MOVLW
    default:
        return 0x018C; // CLRF 0C
    }
}

std::string Hex(unsigned value, int digits)
{
    return records::ToHex(value, digits);
}

// A data record at a word address: count and address in bytes (INHX8M, words low byte first)
// or in words (INHX16, words high byte first).
std::string Record(Layout layout, unsigned wordAddress, const std::vector<unsigned> &words)
{
    const bool bytes = layout == Layout::Inhx8m;
    const unsigned count = static_cast<unsigned>(words.size()) * (bytes ? 2 : 1);
    const unsigned address = wordAddress * (bytes ? 2 : 1);
    unsigned sum = count + (address >> 8) + (address & 0xFF);
    std::string text(1, ':');
    text += Hex(count, 2) + Hex(address, 4) + "00";
    for (unsigned word : words) {
        const unsigned high = word >> 8, low = word & 0xFF;
        text += bytes ? Hex(low, 2) + Hex(high, 2) : Hex(high, 2) + Hex(low, 2);
        sum += high + low;
    }
    return text + Hex((256 - sum % 256) % 256, 2) + "\r\n";
}

} // namespace

const std::vector<ImageShape> &Shapes()
{
    static const std::vector<ImageShape> shapes = {
        {"chip", kProgramWords / 8, 8}, {"largest", 9995, 8}, {"widest", 9995, 127}};
    return shapes;
}

std::string MakeImage(const ImageShape &shape, Layout layout)
{
    std::string image;
    // Records of 127 words start where the last one still ends inside program memory.
    const int startsInMemory = kProgramWords / shape.wordsPerRecord;
    std::vector<unsigned> words(static_cast<std::size_t>(shape.wordsPerRecord));
    for (int record = 0; record < shape.programRecords; ++record) {
        const int first = (record % startsInMemory) * shape.wordsPerRecord;
        for (int i = 0; i < shape.wordsPerRecord; ++i)
            words[static_cast<std::size_t>(i)] = ProgramWord(first + i);
        image += Record(layout, static_cast<unsigned>(first), words);
    }
    image += Record(layout, 0x2000, {0x0001, 0x0002, 0x0003, 0x0004}); // ID words
    image += Record(layout, 0x2007, {0x3FF1});                         // XT oscillator
    image += Record(layout, 0x2100, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0});
    image += ":00000001FF\r\n";
    return image;
}

std::string FileTag(Layout layout)
{
    std::string tag(records::LayoutName(layout));
    for (char &c : tag)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tag;
}

std::string FileName(const ImageShape &shape, Layout layout)
{
    return shape.name + "-" + FileTag(layout) + ".hex";
}

std::string MakeHugeImage()
{
    const std::string chip = MakeImage(Shapes().front(), Layout::Inhx16);
    std::string words;
    for (std::size_t start = 0, end; (end = chip.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        const std::string_view record = std::string_view(chip).substr(start, end - start);
        if (record.substr(7, 2) == "00" && record.substr(3, 2) < "20") // program memory
            words += record.substr(9, record.size() - 11);
    }
    const std::string row = ":00000000" + words + "00\r\n";
    std::string image;
    while (image.size() + row.size() <= 16u << 20)
        image += row;
    return image + ":00000001FF\r\n";
}

} // namespace tarnwick::bench
