// The two kinds of bytes the CLI prints, record text and file names, made safe for JSON
// string literals and for a terminal.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick::cli {

// Whether the bytes are valid UTF-8 throughout (no overlong form, surrogate or value past
// U+10FFFF).
bool IsUtf8(std::string_view bytes);

// The bytes as UTF-8 text: valid sequences kept, each byte of an invalid one as U+FFFD.
std::string Utf8Text(std::string_view bytes);

// Record text (one byte per character, read as Latin-1) as UTF-8 text.
std::string Latin1Text(std::string_view text);

// A name (a file name, an argument) as text output shows it, so it can neither forge a line
// nor reach the terminal as a control sequence: control characters (00-1F, 7F) as C escapes
// (\n, \t, \r, \a, \b, \v, \f, else three octal digits: \033), every byte of an invalid
// UTF-8 sequence as \xHH (\x9b), a valid C1 control character (U+0080-U+009F) as the \xHH of
// its two bytes, and the backslash as \\. Everything else stays as it is, so an ordinary name
// prints unchanged.
std::string EscapedName(std::string_view name);

} // namespace tarnwick::cli
