// Capturing and restoring the image.
#include "core/workspace/image_state.h"

namespace tarnwick::workspace {

// The braced list fills ImageState's fields in their declared order, so a field added to or moved
// in ImageState must be placed at the same position here.
ImageState CaptureImage(const Workspace &ws)
{
    const MainView &view = ws.View;
    return ImageState{ws.Rows, ws.FileFormat, ws.ErrorLog, ws.IoPin, ws.ConfigRow,
        ws.LastProgramRow, ws.SelectedRow, view.Format, view.LastProgLoc, view.LastDataLoc,
        view.IDWords, view.CFG_OSC, view.CFG_CP, view.CFG_PWRT, view.CFG_WDT, view.IO_PIN,
        view.ViewerrorsEnabled, view.FormatChangeEnabled, view.IO_PINEnabled};
}

// Copies back every field CaptureImage took, one assignment each, so CaptureImage after
// RestoreImage compares equal to state.
void RestoreImage(Workspace &ws, const ImageState &state)
{
    MainView &view = ws.View;
    ws.Rows = state.Rows;
    ws.FileFormat = state.FileFormat;
    ws.ErrorLog = state.ErrorLog;
    ws.IoPin = state.IoPin;
    ws.ConfigRow = state.ConfigRow;
    ws.LastProgramRow = state.LastProgramRow;
    ws.SelectedRow = state.SelectedRow;
    // Nothing is verified again here: the View's shown results come from the state, so they match
    // the restored rows without a reread.
    view.Format = state.Format;
    view.LastProgLoc = state.LastProgLoc;
    view.LastDataLoc = state.LastDataLoc;
    view.IDWords = state.IDWords;
    view.CFG_OSC = state.CFG_OSC;
    view.CFG_CP = state.CFG_CP;
    view.CFG_PWRT = state.CFG_PWRT;
    view.CFG_WDT = state.CFG_WDT;
    view.IO_PIN = state.IO_PIN;
    view.ViewerrorsEnabled = state.ViewerrorsEnabled;
    view.FormatChangeEnabled = state.FormatChangeEnabled;
    view.IO_PINEnabled = state.IO_PINEnabled;
}

} // namespace tarnwick::workspace
