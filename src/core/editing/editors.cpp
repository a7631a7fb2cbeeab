// The dispatch of a double click and the steps of both editors.
#include "core/editing/editors.h"

#include "core/records/hex_text.h"
#include "core/workspace/verify.h"

namespace tarnwick::editing {

Editor ChooseEditor(const workspace::Workspace &ws, int rowIndex)
{
    if (!ws.HasRow(rowIndex))
        return Editor::None;
    const std::string_view row = ws.Rows[static_cast<std::size_t>(rowIndex)];
    // A configuration record too short for a word could not be rebuilt, so it is edited as text.
    if (rowIndex + 1 == ws.ConfigRow && records::RecordText(row).size() >= kShortestConfigRecord)
        return Editor::Config;
    return Editor::Row;
}

std::string OpenRowEditor(workspace::Workspace &ws, int rowIndex)
{
    // Set even for an index off the list, so that the load and save steps see the same row;
    // SaveRowEdit then writes nothing.
    ws.EditRow = rowIndex;
    if (!ws.HasRow(rowIndex))
        return {};
    return std::string(records::RecordText(ws.Rows[static_cast<std::size_t>(rowIndex)]));
}

void LoadRowEditor(workspace::Workspace &ws, port::FrontEnd &frontEnd)
{
    workspace::SetStatus(ws, frontEnd, workspace::Activity::EditingRow);
}

bool RowEditorAccepts(char32_t character)
{
    // Excludes C0 controls (tab included), DEL and the C1 range 0x80 to 0x9F.
    const bool control = character < 0x20 || (character >= 0x7F && character < 0xA0);
    // U+2028 and U+2029 are the line and paragraph separators.
    return !control && character != 0x2028 && character != 0x2029;
}

void SaveRowEdit(workspace::Workspace &ws, port::FrontEnd &frontEnd, const std::string &text)
{
    // Modified is set even when the row was gone and nothing was written.
    if (ws.HasRow(ws.EditRow))
        records::ReplaceRecord(ws.Rows, static_cast<std::size_t>(ws.EditRow), text);
    ws.Modified = true;
    workspace::SetStatus(ws, frontEnd);
}

void CancelRowEdit(workspace::Workspace &ws, port::FrontEnd &frontEnd)
{
    workspace::SetStatus(ws, frontEnd);
}

ConfigEdit LoadConfigEditor(workspace::Workspace &ws, port::FrontEnd &frontEnd, int rowIndex)
{
    workspace::SetStatus(ws, frontEnd, workspace::Activity::EditingConfig);
    ConfigEdit edit;
    edit.rowIndex = rowIndex;
    // Off the list, keptRow stays empty; ConfirmConfigEdit makes the same check and writes
    // nothing.
    if (ws.HasRow(rowIndex))
        edit.keptRow = std::string(ws.Rows[static_cast<std::size_t>(rowIndex)]);
    // The settings come from the facts of the last verification, not from this row's text.
    edit.settings = ShownSettings(ws.Facts);
    return edit;
}

void ConfirmConfigEdit(workspace::Workspace &ws, port::FrontEnd &frontEnd, const ConfigEdit &edit,
    const ConfigSettings &settings)
{
    if (ws.HasRow(edit.rowIndex))
        ws.Rows.replace(static_cast<std::size_t>(edit.rowIndex),
            BuildConfigRow(edit.keptRow, settings, ws.FileFormat, ws.Chip));
    workspace::SetStatus(ws, frontEnd);
}

void AfterEditorClosed(workspace::Workspace &ws, Editor editor)
{
    if (editor == Editor::None)
        return;
    // A row edit sets Modified only when it is saved; the configuration editor marks the image
    // modified even on cancel.
    if (editor == Editor::Config)
        ws.Modified = true;
    // Runs after a save and after a cancel alike.
    workspace::Verify(ws);
}

} // namespace tarnwick::editing
