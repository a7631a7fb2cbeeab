// Opening an image into the row list, saving it back, and leaving with unsaved changes.
#pragma once

#include <string>
#include <vector>

#include "core/io/io_failure.h"
#include "core/port/front_end.h"
#include "core/workspace/image_file.h"
#include "core/workspace/workspace.h"

namespace tarnwick::workspace {

// The path as the FileName box shows it: long paths keep their first and last 20 characters
// (UTF-8 characters where the name is UTF-8).
std::string ShortFileName(const std::string &path);

// The Open command: save question, open dialog, then OpenPath. Returns true when the
// workspace was reset (the rows may have changed).
bool Open(Workspace &ws, port::FrontEnd &frontEnd);
// Reads path into the row list and verifies it, as Open does once the dialog has chosen.
// A file that cannot be read is reported to frontEnd and changes nothing; returns false then.
bool OpenPath(Workspace &ws, port::FrontEnd &frontEnd, const std::string &path);
// Lists lines already read from path and verifies them, as OpenPath does after reading; a
// failure in image is reported to frontEnd and changes nothing. Returns false then.
bool OpenImageLines(
    Workspace &ws, port::FrontEnd &frontEnd, const std::string &path, ImageLines &&image);
// A file dropped on the window: the save question as Open asks it, then OpenPath. Returns true
// when the workspace was reset.
bool OpenDropped(Workspace &ws, port::FrontEnd &frontEnd, const std::string &path);

enum class SaveOutcome {
    Saved,
    NothingToSave, // no file was ever chosen; the front end says so
    Cancelled,     // the user kept the file on disk, or chose no name
    Failed,        // the write failed and was reported
};

// Writes the rows to CurrentPath; Modified stays when the write fails. A file that cannot be
// replaced whole is offered to be written in place (FrontEnd::offerWritingInPlace).
SaveOutcome SaveToCurrentPath(Workspace &ws, port::FrontEnd &frontEnd);
SaveOutcome Save(Workspace &ws, port::FrontEnd &frontEnd);
// Asks for a name, then saves under it; the name stays only when the save succeeded.
SaveOutcome SaveAs(Workspace &ws, port::FrontEnd &frontEnd);
// After the window opened CurrentPath: each kept copy of an interrupted in-place save beside it
// (io::FindKeptCopies, the newest first) is offered back through the front end until one is
// taken. Yes writes the copy's bytes over the file as a save does, removes the copy and opens the
// file again. Returns true when the rows were replaced.
bool OfferKeptCopies(Workspace &ws, port::FrontEnd &frontEnd);
// Asks about unsaved changes before the program goes; false when it must stay.
bool ConfirmLeave(Workspace &ws, port::FrontEnd &frontEnd);

} // namespace tarnwick::workspace
