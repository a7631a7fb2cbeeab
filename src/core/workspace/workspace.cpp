// Workspace reset, start-up and the status line.
#include "core/workspace/workspace.h"

namespace tarnwick::workspace {

void SetStatus(Workspace &ws, port::FrontEnd &frontEnd, Activity activity)
{
    ws.Status = activity;
    frontEnd.statusChanged();
}

void Reset(Workspace &ws)
{
    ws.Commands = {};
    ws.FileFormat = records::Layout::None;
    ws.IoPin = kNoPin;
    ws.Facts = {};
    ws.LastProgramRow = 0;
    ws.EditRow = 0;
    ws.ConfigRow = 0;
    ws.Rows.clear();
    ws.LineNumbers.clear();
    ws.PinShown = 0; // the selector is disabled, so this starts no relocation
    ws.FileName.clear();
}

void StartUp(Workspace &ws, port::FrontEnd &frontEnd)
{
    SetStatus(ws, frontEnd);
    Reset(ws);
    ws.Modified = false;
}

} // namespace tarnwick::workspace
