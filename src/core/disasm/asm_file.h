// The listing file written beside the image: its name, its bytes and the export command.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/image_file.h"
#include "core/workspace/workspace.h"

namespace tarnwick::disasm {

// The image path with the last extension of its file name replaced by "Asm", or with ".Asm"
// appended when the name has none; dots in folder names never count.
std::string AsmFilePath(const std::string &imagePath);

// Every line after the header and the empty line, each followed by CR LF.
std::string AsmFileBytes(const std::vector<std::string> &lines);
// The same bytes for the workspace's listing, handed to piece in order in pieces of about
// 64 KiB, without building the listing or the whole file first.
void ForEachAsmFilePiece(
    const workspace::Workspace &ws, const std::function<void(std::string_view)> &piece);
// Writes every line after the header and the empty line, each with CR LF, replacing the file
// atomically.
std::optional<io::IoFailure> SaveAsmFile(
    const std::vector<std::string> &lines, const std::string &path);

// The refusal of the export when the listing's name is the image file itself.
std::optional<io::IoFailure> AsmExportRefusal(const std::string &imagePath);

// Writes the listing beside the image; the failure to report when it is refused or fails.
std::optional<io::IoFailure> ExportAsmFile(
    const std::vector<std::string> &lines, const std::string &imagePath);

} // namespace tarnwick::disasm
