// Opening, saving and leaving.
#include "core/workspace/open_save.h"

#include "core/records/hex_text.h"
#include "core/workspace/verify.h"

namespace tarnwick::workspace {

namespace {

// Asks "Save correction to ..." and saves on Yes; false when the caller must stop.
bool SaveQuestionAllowsGoingOn(Workspace &ws, Prompter &prompter)
{
    const Answer answer =
        prompter.ask("Save correction to " + ws.View.FileName, Buttons::YesNoCancel, Icon::None);
    if (answer == Answer::Cancel)
        return false;
    if (answer == Answer::Yes)
        return Save_File(ws, prompter);
    return true;
}

} // namespace

std::string ShortFileName(const std::string &path)
{
    if (path.size() <= 42)
        return path;
    return path.substr(0, 20) + "...." + path.substr(path.size() - 20);
}

std::string FailureMessage(const char *action, const io::IoFailure &failure)
{
    return std::string(action) + " " + failure.path + "\n" + failure.reason;
}

bool Open(Workspace &ws, Prompter &prompter)
{
    if (ws.Modified && !SaveQuestionAllowsGoingOn(ws, prompter))
        return false;
    std::string path = ws.CurrentPath;
    if (auto chosen = prompter.chooseOpenPath(ws.CurrentPath))
        path = *chosen;
    if (path.empty()) {
        Clear_Disable(ws);
        SetStatus(ws);
        return true;
    }
    // A cancelled dialog leaves the last path, which reads that file again.
    return OpenPath(ws, prompter, path);
}

void ListLines(Workspace &ws, std::vector<std::string> &&lines)
{
    ws.Rows.reserve(ws.Rows.size() + lines.size());
    for (std::string &line : lines) {
        // In place: lines from SplitNonBlankLines have room for the label.
        line.insert(0, records::RowLabel(ws.RowCount() + 1));
        ws.Rows.push_back(std::move(line));
    }
}

bool OpenPath(Workspace &ws, Prompter &prompter, const std::string &path)
{
    const std::string oldText = ws.View.StatusText;
    const StatusColour oldColour = ws.View.StatusTextColour;
    SetStatus(ws, "Opening file", StatusColour::Blue);
    io::ImageLines image = io::ReadImageFile(path);
    if (image.failure) {
        ws.View.StatusText = oldText;
        ws.View.StatusTextColour = oldColour;
        if (ws.StatusChanged)
            ws.StatusChanged();
        prompter.ask(FailureMessage("Cannot open", *image.failure), Buttons::Ok, Icon::Critical);
        return false;
    }

    ws.CurrentPath = path;
    Clear_Disable(ws);
    ws.View.FileName = ShortFileName(path);
    ListLines(ws, std::move(image.lines));
    ws.Modified = false;
    SetStatus(ws, "Verifiing file", StatusColour::Blue);
    Verify(ws);
    SetStatus(ws);
    return true;
}

bool OpenDropped(Workspace &ws, Prompter &prompter, const std::string &path)
{
    if (ws.Modified && !SaveQuestionAllowsGoingOn(ws, prompter))
        return false;
    return OpenPath(ws, prompter, path);
}

bool Save_File(Workspace &ws, Prompter &prompter)
{
    SetStatus(ws, "Saving file", StatusColour::Blue);
    const auto failure = io::WriteFileAtomicFrom(
        ws.CurrentPath, [&ws](const io::ByteSink &sink) { io::ForEachImagePiece(ws.Rows, sink); });
    SetStatus(ws);
    if (failure) {
        prompter.ask(FailureMessage("Cannot save", *failure), Buttons::Ok, Icon::Critical);
        return false;
    }
    ws.Modified = false;
    return true;
}

void Save_Click(Workspace &ws, Prompter &prompter)
{
    if (ws.CurrentPath.empty()) {
        prompter.ask("Nothing to save", Buttons::Ok, Icon::Exclamation);
        return;
    }
    Save_File(ws, prompter);
}

void Saveas_Click(Workspace &ws, Prompter &prompter)
{
    if (ws.CurrentPath.empty()) {
        prompter.ask("Nothing to save", Buttons::Ok, Icon::Exclamation);
        return;
    }
    const auto chosen = prompter.chooseSavePath(ws.CurrentPath);
    if (!chosen || chosen->empty())
        return;
    const std::string oldPath = ws.CurrentPath;
    const std::string oldName = ws.View.FileName;
    ws.CurrentPath = *chosen;
    ws.View.FileName = *chosen; // in full, unlike after opening
    if (!Save_File(ws, prompter)) {
        ws.CurrentPath = oldPath;
        ws.View.FileName = oldName;
    }
}

bool Form_QueryUnload(Workspace &ws, Prompter &prompter)
{
    if (!ws.Modified)
        return false;
    return !SaveQuestionAllowsGoingOn(ws, prompter);
}

} // namespace tarnwick::workspace
