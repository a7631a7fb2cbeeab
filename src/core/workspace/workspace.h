// The workspace: the row list, the values every command shares, and what the main window shows.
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

namespace tarnwick::workspace {

inline constexpr int kNoPin = 8;
inline constexpr int kMaxRows = 9999;

enum class StatusColour { Black, Blue };

// One line of the error report as data, for a front end that lists faults apart.
struct Fault
{
    std::int64_t rowNumber = 0;
    std::string message;

    bool operator==(const Fault &) const = default;
};

// Everything the main window shows; the window only renders it.
struct MainView
{
    std::string FileName, Format, LastProgLoc, LastDataLoc, IDWords;
    std::string CFG_OSC;
    bool CFG_CP = false, CFG_PWRT = false, CFG_WDT = false;
    bool CpMixed = false; // CFG_CP is ticked for a word whose protection bits disagree
    int IO_PIN = 0;       // selected item of the pin selector
    bool ViewerrorsEnabled = false, FormatChangeEnabled = false, IO_PINEnabled = false;
    std::string StatusText;
    StatusColour StatusTextColour = StatusColour::Black;
};

struct Workspace
{
    // Each row is RowLabel(row number) followed by the record text, all in one buffer.
    records::RowList Rows;
    records::Layout FileFormat = records::Layout::None;
    std::string ErrorLog;
    std::vector<Fault> Faults; // ErrorLog's lines, in the same order
    int IoPin = 0;
    int ConfigRow = 0;      // row number, 0 for none
    int LastProgramRow = 0; // row number, 0 for none
    int EditRow = 0;        // list index
    int SelectedRow = 0;    // list index; may point past the end after a shorter file
    bool Modified = false;
    std::string CurrentPath;
    // Decides how the configuration word is read and written; it outlives every file.
    records::Chip Chip = records::Chip::Pic16C84;
    // The file this program last read or wrote, as it left it; none for a device or stream.
    struct DiskFile
    {
        std::string path;
        io::FileStamp stamp;
    };
    std::optional<DiskFile> DiskStamp;
    MainView View;

    int RowCount() const { return static_cast<int>(Rows.size()); }
    bool HasRow(int rowIndex) const { return rowIndex >= 0 && rowIndex < RowCount(); }
};

// Both tell frontEnd, so a window paints the status line before long work starts.
void SetStatus(Workspace &ws, port::FrontEnd &frontEnd);
void SetStatus(
    Workspace &ws, port::FrontEnd &frontEnd, const std::string &message, StatusColour colour);
void Clear_Disable(Workspace &ws);
void StartUp(Workspace &ws, port::FrontEnd &frontEnd);

} // namespace tarnwick::workspace
