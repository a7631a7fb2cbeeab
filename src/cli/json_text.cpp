// Names and record text made safe for the CLI's JSON documents and its text output.
#include "cli/json_text.h"

#include <cstdint>

namespace tarnwick::cli {

namespace {

// The code point of the UTF-8 sequence at text[at], and its length; 0 when it is not valid
// (overlong forms, surrogates and values past U+10FFFF included).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, std::uint32_t &code)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // Leads C0 and C1 could only start overlong two-byte forms, and a continuation byte (80-BF) or
    // F5-FF cannot lead at all, so all of these fall to the invalid case.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid.
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // The minimum catches overlong forms: E0 80 80 decodes to 0, which is below 0x800, and is
    // refused.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

bool IsUtf8(std::string_view bytes)
{
    // An empty text is valid, since the loop never runs.
    for (std::size_t at = 0; at < bytes.size();) {
        std::uint32_t code = 0;
        const std::size_t length = DecodeUtf8(bytes, at, code);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string Utf8Text(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        std::uint32_t code = 0;
        const std::size_t length = DecodeUtf8(bytes, at, code);
        if (length)
            out.append(bytes.substr(at, length));
        else
            out += "\xEF\xBF\xBD";
        // An invalid sequence advances by one byte only, so decoding restarts at the next byte: E0
        // 41 gives U+FFFD and then "A".
        at += length ? length : 1;
    }
    return out;
}

std::string Latin1Text(std::string_view text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Each Latin-1 byte is its own code point and takes two UTF-8 bytes from 80 to FF: E9
            // gives C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string EscapedName(std::string_view name)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const auto hexByte = [](std::string &out, unsigned char byte) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    };
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        std::uint32_t code = 0;
        const std::size_t length = DecodeUtf8(name, at, code);
        // Bad bytes are escaped one at a time, and decoding restarts at the next byte as in
        // Utf8Text.
        if (length == 0) {
            hexByte(out, static_cast<unsigned char>(name[at]));
            ++at;
            continue;
        }
        // U+0080 to U+009F arrive as C2 80 to C2 9F, and both bytes are escaped in lower-case hex,
        // so U+009B prints as \xc2\x9b.
        if (code >= 0x80 && code <= 0x9F) {
            for (std::size_t i = 0; i < length; ++i)
                hexByte(out, static_cast<unsigned char>(name[at + i]));
        } else if (code == '\\') {
            out += "\\\\";
        } else if (code < 0x20 || code == 0x7F) {
            static constexpr const char *kNamed[] = {"a", "b", "t", "n", "v", "f", "r"};
            out += '\\';
            // Codes 7 to 13 index kNamed in order (7 is \a, 10 is \n, 13 is \r); every other
            // control gets three octal digits, so ESC (27) gives \033 and DEL gives \177.
            if (code >= 7 && code <= 13) {
                out += kNamed[code - 7];
            } else {
                out += static_cast<char>('0' + ((code >> 6) & 7));
                out += static_cast<char>('0' + ((code >> 3) & 7));
                out += static_cast<char>('0' + (code & 7));
            }
        } else {
            out.append(name.substr(at, length));
        }
        at += length;
    }
    return out;
}

} // namespace tarnwick::cli
