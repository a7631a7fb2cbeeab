// Which editor a double click opens, and the steps of the row and configuration editors.
#pragma once

#include <string>

#include "core/editing/config_word.h"
#include "core/workspace/workspace.h"

namespace tarnwick::editing {

enum class Editor { None, Row, Config };

// The editor for the selected row; rowIndex -1 (or any index off the list) means none selected.
// The configuration row opens the configuration editor only when it holds a whole data word.
Editor ChooseEditor(const workspace::Workspace &ws, int rowIndex);

// Row editor. Opening hands it the row: EditRow is set first, since its Load reads it.
std::string OpenRowEditor(workspace::Workspace &ws, int rowIndex); // returns the record text
void LoadRowEditor(workspace::Workspace &ws, port::FrontEnd &frontEnd);
// Whether a character may enter the row editor's text. A row is one line: line breaks would
// split the record in the saved file, and other control characters and the line and paragraph
// separators would hide in the box.
bool RowEditorAccepts(char32_t character);
// Stores the text exactly as typed behind the row's own label; nothing is checked here.
void SaveRowEdit(workspace::Workspace &ws, port::FrontEnd &frontEnd, const std::string &text);
void CancelRowEdit(workspace::Workspace &ws, port::FrontEnd &frontEnd);

// Configuration editor: what it keeps from its opening until OK.
struct ConfigEdit
{
    int rowIndex = 0;
    std::string keptRow;     // the whole row as it stood at opening; OK rebuilds from it
    ConfigSettings settings; // the main window's settings, copied in
};
ConfigEdit LoadConfigEditor(workspace::Workspace &ws, port::FrontEnd &frontEnd, int rowIndex);
// Rebuilds the row from the kept copy with the editor's settings; the verification that follows
// shows them.
void ConfirmConfigEdit(workspace::Workspace &ws, port::FrontEnd &frontEnd, const ConfigEdit &edit,
    const ConfigSettings &settings);

// Whatever editor closed, the image is verified again; the configuration editor always modifies.
void AfterEditorClosed(workspace::Workspace &ws, Editor editor);

} // namespace tarnwick::editing
