// Verification: checks every record, identifies the layout, fills the displays, offers commands.
#pragma once

#include <string>
#include <string_view>

#include "core/workspace/workspace.h"

namespace tarnwick::workspace {

// The chip's memory map by a record's start address, tested in this order.
enum class AddressClass { Program, IdWords, ConfigWord, EepromData, None };
AddressClass Classify(std::int64_t address, std::int64_t count, int addressDivisor);

void Verify(Workspace &ws);
void Identify(Workspace &ws, std::string_view record);
// Reads the word by the rules of ws.Chip. Like every display of verification it only ever ticks.
void SetConfig(Workspace &ws, std::string_view word);
// Shows the configuration records anew, from cleared controls, as a verification would find
// them; no row, no other display and not Modified change.
void RereadConfig(Workspace &ws);
void ChooseChip(Workspace &ws, records::Chip chip);
void FillWithError(Workspace &ws, std::int64_t rowNumber, const std::string &message);
void View_Error_Enable(Workspace &ws);

} // namespace tarnwick::workspace
