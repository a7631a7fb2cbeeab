// Builds a workspace from record texts, as opening a file would list them.
#pragma once

#include <string>
#include <vector>

#include "core/records/hex_text.h"
#include "core/workspace/verify.h"
#include "core/workspace/workspace.h"
#include "scripted_prompter.h"

namespace tarnwick::testing {

inline workspace::Workspace LoadedWorkspace(const std::vector<std::string> &records)
{
    workspace::Workspace ws;
    ScriptedPrompter nobody;
    workspace::StartUp(ws, nobody);
    for (const std::string &record : records)
        ws.Rows.push_back(records::RowLabel(ws.RowCount() + 1) + record);
    return ws;
}

inline workspace::Workspace VerifiedWorkspace(const std::vector<std::string> &records)
{
    workspace::Workspace ws = LoadedWorkspace(records);
    workspace::Verify(ws);
    return ws;
}

// One error log line: "Row ", the label, the message padded to 29, CR LF.
inline std::string LogLine(int rowNumber, const std::string &message)
{
    std::string line = "Row " + records::RowLabel(rowNumber) + message;
    line.resize(39, ' ');
    return line + "\r\n";
}

} // namespace tarnwick::testing
