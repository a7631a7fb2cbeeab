// The workspace: the row list and the values every command shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/io/file_stamp.h"
#include "core/port/front_end.h"
#include "core/records/chip.h"
#include "core/records/layout.h"
#include "core/records/row.h"
#include "core/records/row_list.h"
#include "core/workspace/facts.h"

namespace tarnwick::workspace {

inline constexpr int kNoPin = 8;
inline constexpr int kMaxRows = 9999;

// What the program is doing, as the status line tells it.
enum class Activity {
    Idle,
    Opening,
    Verifying,
    Saving,
    ChangingFormat,
    ChangingPin,
    EditingRow,
    EditingConfig,
    Disassembling,
    ViewingDisassembly,
    ConvertingKeys,
};

// The commands offered for the image as it stands; a front end enables its controls by them.
struct Offered
{
    bool viewErrors = false;
    bool changeFormat = false;
    bool pinSelector = false;

    bool operator==(const Offered &) const = default;
};

struct Workspace
{
    // Each row is RowLabel(row number) followed by the record text, all in one buffer.
    records::RowList Rows;
    // Each row's line in the file it was read from; empty when the rows came from elsewhere.
    std::vector<std::int64_t> LineNumbers;
    records::Layout FileFormat = records::Layout::None;
    ImageFacts Facts; // what the last reading of the rows found
    int IoPin = 0;
    int ConfigRow = 0;      // row number, 0 for none
    int LastProgramRow = 0; // row number, 0 for none
    int EditRow = 0;        // list index
    int SelectedRow = 0;    // list index; may point past the end after a shorter file
    bool Modified = false;
    std::string CurrentPath;
    // The file's name as shown and named in questions: shortened after opening, whole after a
    // Save As. Bytes as the system spells them.
    std::string FileName;
    // Decides how the configuration word is read and written; it outlives every file.
    records::Chip Chip = records::Chip::Pic16C84;
    // The file this program last read or wrote, as it left it; none for a device or stream.
    struct DiskFile
    {
        std::string path;
        io::FileStamp stamp;
    };
    std::optional<DiskFile> DiskStamp;
    Activity Status = Activity::Idle;
    Offered Commands;
    int PinShown = 0; // the pin selector's item, which differs from IoPin while a move is asked

    int RowCount() const { return static_cast<int>(Rows.size()); }
    bool HasRow(int rowIndex) const { return rowIndex >= 0 && rowIndex < RowCount(); }
    bool Clean() const { return Facts.clean(); }
};

// Tells frontEnd, so a window paints the status line before long work starts.
void SetStatus(Workspace &ws, port::FrontEnd &frontEnd, Activity activity = Activity::Idle);
// Empties the workspace before a file is read: rows, facts and what they offered.
void Reset(Workspace &ws);
void StartUp(Workspace &ws, port::FrontEnd &frontEnd);

} // namespace tarnwick::workspace
