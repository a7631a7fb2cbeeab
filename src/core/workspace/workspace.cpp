// Workspace reset, start-up and the status line.
#include "core/workspace/workspace.h"

namespace tarnwick::workspace {

void SetStatus(Workspace &ws, port::FrontEnd &frontEnd)
{
    SetStatus(ws, frontEnd, "Idle", StatusColour::Black);
}

void SetStatus(
    Workspace &ws, port::FrontEnd &frontEnd, const std::string &message, StatusColour colour)
{
    ws.View.StatusText = " Status : " + message;
    ws.View.StatusTextColour = colour;
    frontEnd.statusChanged();
}

void Clear_Disable(Workspace &ws)
{
    ws.View.ViewerrorsEnabled = false;
    ws.View.FormatChangeEnabled = false;
    ws.View.IO_PINEnabled = false;
    ws.FileFormat = records::Layout::None;
    ws.IoPin = kNoPin;
    ws.ErrorLog.clear();
    ws.Faults.clear();
    ws.LastProgramRow = 0;
    ws.EditRow = 0;
    ws.ConfigRow = 0;
    ws.Rows.clear();
    ws.View.IO_PIN = 0; // the selector is disabled, so this starts no relocation
    ws.View.FileName.clear();
    ws.View.Format.clear();
    ws.View.LastProgLoc.clear();
    ws.View.LastDataLoc.clear();
    ws.View.IDWords.clear();
    ws.View.CFG_OSC.clear();
    ws.View.CFG_CP = false;
    ws.View.CpMixed = false;
    ws.View.CFG_WDT = false;
    ws.View.CFG_PWRT = false;
}

void StartUp(Workspace &ws, port::FrontEnd &frontEnd)
{
    SetStatus(ws, frontEnd);
    Clear_Disable(ws);
    ws.Modified = false;
}

} // namespace tarnwick::workspace
