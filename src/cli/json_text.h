// JSON string literals from the two kinds of bytes the CLI prints: record text and file names.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick::cli {

// Record text holds one byte per character; each byte is read as Latin-1.
std::string JsonLatin1(std::string_view text);

// A file name is bytes from the system, usually UTF-8: valid sequences are kept, and each byte
// of an invalid one becomes U+FFFD, so the document stays valid JSON.
std::string JsonFileName(std::string_view name);

} // namespace tarnwick::cli
