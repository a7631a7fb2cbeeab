// The listing file written beside the image: its name, its bytes and the export command.
#pragma once

#include <optional>
#include <string>

#include "core/io/byte_stream.h"
#include "core/io/io_failure.h"
#include "core/workspace/workspace.h"

namespace tarnwick::disasm {

// The image path with the last extension of its file name replaced by "Asm", or with ".Asm"
// appended when the name has none; dots in folder names never count.
std::string AsmFilePath(const std::string &imagePath);

// Every line of the workspace's listing after the header and the empty line, each followed by
// CR LF, handed to sink in pieces of about 64 KiB without building the listing or the whole
// file first.
void ForEachAsmFilePiece(const workspace::Workspace &ws, const io::ByteSink &sink);
// The bytes ForEachAsmFilePiece gives, joined.
std::string AsmFileBytes(const workspace::Workspace &ws);
// Writes the listing file's bytes to path, replacing the file atomically.
std::optional<io::IoFailure> SaveAsmFile(const workspace::Workspace &ws, const std::string &path);

// The refusal of the export when the listing's name is the image file itself.
std::optional<io::IoFailure> AsmExportRefusal(const std::string &imagePath);

// Writes the listing beside the image; the failure to report when it is refused or fails.
std::optional<io::IoFailure> ExportAsmFile(
    const workspace::Workspace &ws, const std::string &imagePath);

} // namespace tarnwick::disasm
