// Writes the test images into a folder, or with --check verifies that every one is clean.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/io/atomic_writer.h"
#include "core/workspace/image_file.h"
#include "core/workspace/open_save.h"
#include "core/workspace/verify.h"
#include "scripted_prompter.h"
#include "test_images.h"

using namespace tarnwick;

namespace {

// Each shape is written or checked in both layouts; the three shapes from Shapes() give six files.
constexpr bench::Layout kLayouts[] = {bench::Layout::Inhx8m, bench::Layout::Inhx16};

// Opens the image as the program would and reports what does not match its shape.
bool IsClean(const bench::ImageShape &shape, bench::Layout layout)
{
    const std::string name = bench::FileName(shape, layout);
    // The bytes come straight from MakeImage in memory, so --check reads no file and needs no
    // folder.
    workspace::ImageLines image =
        workspace::ImageLinesFromBytes(name, bench::MakeImage(shape, layout));
    if (image.failure) {
        std::fprintf(stderr, "%s: refused: %s\n", name.c_str(), image.failure->reason.c_str());
        return false;
    }
    workspace::Workspace ws;
    testing::ScriptedPrompter nobody;
    workspace::StartUp(ws, nobody);
    // The parsed rows replace whatever StartUp left, so Verify judges only this image.
    ws.Rows = std::move(image.rows);
    workspace::Verify(ws);
    const workspace::ConfigFacts *config = ws.Facts.config();
    // Each program record is followed by four more records (ID, configuration, EEPROM and end of
    // file). For chip's 128 records that means 132 rows, with the configuration at 130. Pin 3 is
    // the RB3 the program words drive, and XT comes from the configuration word.
    const bool clean = ws.Clean() && ws.FileFormat == layout && ws.IoPin == 3
        && ws.RowCount() == shape.programRecords + 4 && ws.ConfigRow == shape.programRecords + 2
        && config && config->oscillator == workspace::Oscillator::XT;
    if (!clean) {
        // The fault log is cut to 400 characters so one bad image cannot flood the report.
        std::fprintf(stderr, "%s: %d rows, %s, pin %d, config row %d, %s\n%s", name.c_str(),
            ws.RowCount(), std::string(records::LayoutName(ws.FileFormat)).c_str(), ws.IoPin,
            ws.ConfigRow, config ? "a configuration word" : "no configuration word",
            workspace::ErrorLogText(ws.Facts.faults).substr(0, 400).c_str());
    }
    return clean;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_test_images FOLDER | --check\n");
        return 2;
    }
    bool ok = true;
    for (const auto &shape : bench::Shapes()) {
        for (bench::Layout layout : kLayouts) {
            if (std::strcmp(argv[1], "--check") == 0) {
                // IsClean comes first so every image is checked and reported even after one fails.
                ok = IsClean(shape, layout) && ok;
                continue;
            }
            const std::filesystem::path file =
                std::filesystem::path(argv[1]) / bench::FileName(shape, layout);
            std::filesystem::create_directories(file.parent_path());
            const auto failure =
                io::WriteFileAtomic(file.string(), bench::MakeImage(shape, layout));
            // The first failed write stops the run with exit 2, and the files already written
            // stay.
            if (failure) {
                std::fprintf(stderr, "%s: %s\n", failure->path.c_str(), failure->reason.c_str());
                return 2;
            }
        }
    }
    // Returns 1 only when a check failed. Usage and write errors have already returned 2.
    return ok ? 0 : 1;
}
