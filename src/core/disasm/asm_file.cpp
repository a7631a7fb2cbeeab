// The listing file: its name beside the image, its bytes and the export command.
#include "core/disasm/asm_file.h"

#include <filesystem>

#include "core/disasm/listing.h"
#include "core/io/atomic_writer.h"

namespace tarnwick::disasm {

std::string AsmFilePath(const std::string &imagePath)
{
    const std::size_t nameStart = imagePath.find_last_of('/') + 1; // npos + 1 is 0
    const std::size_t dot = imagePath.find_last_of('.');
    // A name that only starts with a dot (".hex") has no extension.
    if (dot == std::string::npos || dot <= nameStart)
        return imagePath + ".Asm";
    return imagePath.substr(0, dot) + ".Asm";
}

void ForEachAsmFilePiece(const workspace::Workspace &ws, const io::ByteSink &sink)
{
    io::PieceWriter writer(sink);
    std::size_t lineIndex = 0;
    ForEachListingLine(ws, [&](std::string_view line) {
        if (lineIndex++ < 2) // the header and the empty line stay out of the file
            return;
        writer.write(line);
        writer.write("\r\n");
    });
}

std::string AsmFileBytes(const workspace::Workspace &ws)
{
    return io::GatherBytes([&ws](const io::ByteSink &sink) { ForEachAsmFilePiece(ws, sink); });
}

std::optional<io::IoFailure> SaveAsmFile(const workspace::Workspace &ws, const std::string &path)
{
    return io::WriteFileAtomic(
        path, [&ws](const io::ByteSink &sink) { ForEachAsmFilePiece(ws, sink); });
}

std::optional<io::IoFailure> AsmExportRefusal(const std::string &imagePath)
{
    const std::string asmPath = AsmFilePath(imagePath);
    std::error_code error;
    // A link or a second name for the image counts as the image too.
    if (asmPath == imagePath || std::filesystem::equivalent(asmPath, imagePath, error))
        return io::IoFailure{
            asmPath, "the listing would replace the image file itself", io::IoAction::Save};
    return std::nullopt;
}

std::optional<io::IoFailure> ExportAsmFile(
    const workspace::Workspace &ws, const std::string &imagePath)
{
    if (auto refusal = AsmExportRefusal(imagePath))
        return refusal;
    return SaveAsmFile(ws, AsmFilePath(imagePath));
}

} // namespace tarnwick::disasm
