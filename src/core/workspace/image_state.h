// The image as one value: what a command changes, so it can be put back or done again.
#pragma once

#include <string>
#include <vector>

#include "core/records/layout.h"
#include "core/workspace/workspace.h"

namespace tarnwick::workspace {

// Everything a change to the rows and its verification leave behind. The file's path, its
// name, the status line and Modified belong to the file on disk, not to the image, and stay out.
struct ImageState
{
    records::RowList Rows;
    records::Layout FileFormat = records::Layout::None;
    std::string ErrorLog;
    int IoPin = 0, ConfigRow = 0, LastProgramRow = 0, SelectedRow = 0;
    std::string Format, LastProgLoc, LastDataLoc, IDWords, CFG_OSC;
    bool CFG_CP = false, CFG_PWRT = false, CFG_WDT = false;
    int IO_PIN = 0;
    bool ViewerrorsEnabled = false, FormatChangeEnabled = false, IO_PINEnabled = false;

    bool operator==(const ImageState &) const = default;
};

ImageState CaptureImage(const Workspace &ws);
// Puts the image back exactly as captured, its verification's results included.
void RestoreImage(Workspace &ws, const ImageState &state);

} // namespace tarnwick::workspace
