// Opening, saving and leaving.
#include "core/workspace/open_save.h"

#include "core/io/atomic_writer.h"
#include "core/io/kept_copy.h"
#include "core/records/hex_text.h"
#include "core/workspace/image_file.h"
#include "core/workspace/verify.h"

namespace tarnwick::workspace {

namespace {

// Asks "Save correction to ..." and saves on Yes; false when the caller must stop.
bool SaveQuestionAllowsGoingOn(Workspace &ws, port::FrontEnd &frontEnd)
{
    const port::Answer answer = frontEnd.askNamingFile(
        "Save correction to ", ws.FileName, "", port::Buttons::YesNoCancel, port::Icon::None);
    if (answer == port::Answer::Cancel)
        return false;
    if (answer == port::Answer::Yes)
        return SaveToCurrentPath(ws, frontEnd) == SaveOutcome::Saved;
    return true;
}

// Asks before a save replaces a file that another program changed since this one read or wrote
// it; false when the user keeps that file, which Enter does.
bool OutsideChangeAllowsSaving(Workspace &ws, port::FrontEnd &frontEnd)
{
    if (!ws.DiskStamp || ws.DiskStamp->path != ws.CurrentPath)
        return true; // a file chosen in Save As: the dialog asked before replacing it
    const auto now = io::StampOf(ws.CurrentPath);
    if (!now || *now == ws.DiskStamp->stamp) // a removed file loses nothing by being written
        return true;
    return frontEnd.askNamingFile("", ws.FileName,
               " has changed on disk since it was opened or saved. Overwrite it?",
               port::Buttons::YesNoDefaultNo, port::Icon::None)
        == port::Answer::Yes;
}

} // namespace

std::string ShortFileName(const std::string &path)
{
    // Characters, not bytes: a UTF-8 name is never cut inside a character. A byte that does not
    // continue a UTF-8 sequence starts a character, so any other name counts its bytes.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if ((static_cast<unsigned char>(path[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    }
    if (starts.size() <= 42)
        return path;
    return path.substr(0, starts[20]) + "...." + path.substr(starts[starts.size() - 20]);
}

bool Open(Workspace &ws, port::FrontEnd &frontEnd)
{
    if (ws.Modified && !SaveQuestionAllowsGoingOn(ws, frontEnd))
        return false;
    std::string path = ws.CurrentPath;
    if (auto chosen = frontEnd.chooseOpenPath(ws.CurrentPath))
        path = *chosen;
    if (path.empty()) {
        Reset(ws);
        SetStatus(ws, frontEnd);
        return true;
    }
    // A cancelled dialog leaves the last path, which reads that file again.
    return OpenPath(ws, frontEnd, path);
}

bool OpenPath(Workspace &ws, port::FrontEnd &frontEnd, const std::string &path)
{
    const Activity old = ws.Status;
    SetStatus(ws, frontEnd, Activity::Opening);
    ImageLines image = ReadImageFile(path);
    if (image.failure)
        SetStatus(ws, frontEnd, old);
    return OpenImageLines(ws, frontEnd, path, std::move(image));
}

bool OpenImageLines(
    Workspace &ws, port::FrontEnd &frontEnd, const std::string &path, ImageLines &&image)
{
    if (image.failure) {
        frontEnd.reportFailure(*image.failure);
        return false;
    }

    ws.CurrentPath = path;
    ws.DiskStamp.reset();
    if (image.stamp)
        ws.DiskStamp = Workspace::DiskFile{path, *image.stamp};
    Reset(ws);
    ws.FileName = ShortFileName(path);
    ws.Rows = std::move(image.rows);
    ws.LineNumbers = std::move(image.lineNumbers);
    ws.Modified = false;
    SetStatus(ws, frontEnd, Activity::Verifying);
    Verify(ws);
    SetStatus(ws, frontEnd);
    return true;
}

bool OpenDropped(Workspace &ws, port::FrontEnd &frontEnd, const std::string &path)
{
    if (ws.Modified && !SaveQuestionAllowsGoingOn(ws, frontEnd))
        return false;
    return OpenPath(ws, frontEnd, path);
}

SaveOutcome SaveToCurrentPath(Workspace &ws, port::FrontEnd &frontEnd)
{
    if (const auto refusal = ReopenRefusal(ws.CurrentPath, ws.Rows)) {
        frontEnd.reportFailure(*refusal);
        return SaveOutcome::Failed;
    }
    if (!OutsideChangeAllowsSaving(ws, frontEnd))
        return SaveOutcome::Cancelled;
    SetStatus(ws, frontEnd, Activity::Saving);
    std::optional<io::FileStamp> written;
    const auto rows = [&ws](const io::ByteSink &sink) { ForEachImagePiece(ws.Rows, sink); };
    auto failure = io::WriteFileAtomic(ws.CurrentPath, rows, &written);
    SetStatus(ws, frontEnd);
    if (failure && failure->kind == io::IoFailureKind::CannotReplaceWhole) {
        // Writing in place risks the file on a crash, so only the user may choose it; the front
        // end tells the failure either way.
        if (frontEnd.offerWritingInPlace(*failure) != port::Answer::Yes)
            return SaveOutcome::Failed;
        SetStatus(ws, frontEnd, Activity::Saving);
        failure = io::WriteFileInPlace(ws.CurrentPath, rows, &written);
        SetStatus(ws, frontEnd);
    }
    if (failure) {
        frontEnd.reportFailure(*failure);
        return SaveOutcome::Failed;
    }
    ws.DiskStamp.reset();
    if (written)
        ws.DiskStamp = Workspace::DiskFile{ws.CurrentPath, *written};
    ws.Modified = false;
    return SaveOutcome::Saved;
}

SaveOutcome Save(Workspace &ws, port::FrontEnd &frontEnd)
{
    if (ws.CurrentPath.empty())
        return SaveOutcome::NothingToSave;
    return SaveToCurrentPath(ws, frontEnd);
}

SaveOutcome SaveAs(Workspace &ws, port::FrontEnd &frontEnd)
{
    if (ws.CurrentPath.empty())
        return SaveOutcome::NothingToSave;
    const auto chosen = frontEnd.chooseSavePath(ws.CurrentPath);
    if (!chosen || chosen->empty())
        return SaveOutcome::Cancelled;
    const std::string oldPath = ws.CurrentPath;
    const std::string oldName = ws.FileName;
    ws.CurrentPath = *chosen;
    ws.FileName = *chosen; // in full, unlike after opening
    const SaveOutcome outcome = SaveToCurrentPath(ws, frontEnd);
    if (outcome != SaveOutcome::Saved) {
        ws.CurrentPath = oldPath;
        ws.FileName = oldName;
    }
    return outcome;
}

bool OfferKeptCopies(Workspace &ws, port::FrontEnd &frontEnd)
{
    for (const std::string &copy : io::FindKeptCopies(ws.CurrentPath)) {
        if (frontEnd.askPuttingBackKeptCopy(ws.CurrentPath, copy) != port::Answer::Yes)
            continue;
        SetStatus(ws, frontEnd, Activity::Saving);
        const auto failure = io::PutBackKeptCopy(ws.CurrentPath, copy, kMaxImageBytes);
        SetStatus(ws, frontEnd);
        if (failure) {
            frontEnd.reportFailure(*failure);
            // The file was written even when only the copy could not be removed.
            if (failure->action != io::IoAction::Remove)
                return false;
        }
        return OpenPath(ws, frontEnd, ws.CurrentPath);
    }
    return false;
}

bool ConfirmLeave(Workspace &ws, port::FrontEnd &frontEnd)
{
    return !ws.Modified || SaveQuestionAllowsGoingOn(ws, frontEnd);
}

} // namespace tarnwick::workspace
