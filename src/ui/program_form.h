// The program window: program memory as gpasm source, a line per word, patched in place.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/disasm/program_lines.h"
#include "core/workspace/workspace.h"

class QPlainTextEdit;
class QTableWidget;

namespace tarnwick::ui {

class ProgramForm : public QWidget
{
    Q_OBJECT

public:
    struct Links
    {
        std::function<void(int rowIndex)> rowPicked;
        std::function<void(std::int64_t address)> addressPicked; // the word of a line chosen
        // A line typed over: the word address and one line of assembler for it.
        std::function<void(std::int64_t address, const std::string &text)> patch;
    };

    // The form reads ws again on each refresh(); its place and size come from the settings.
    ProgramForm(const workspace::Workspace &ws, Links links, QWidget *owner);
    ~ProgramForm() override;

    void refresh();
    // Selects the first line of the word a row holds, unless a line of that row is selected.
    void showRow(int rowIndex);
    // Selects the line of a word address, when the view lists it.
    void showAddress(std::int64_t address);
    QTableWidget *table() const { return m_table; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void saveGeometrySetting() const;
    void lineChosen(int tableRow);
    void showData(const workspace::MemoryModel &memory, const records::ChipRules &chip);

    const workspace::Workspace &m_ws;
    Links m_links;
    QTableWidget *m_table = nullptr;
    QPlainTextEdit *m_data = nullptr;
    // For each table row: the program line it shows, or -1 for a label or a gap marker.
    std::vector<int> m_lineOfRow;
    std::vector<disasm::ProgramLine> m_lines;
    struct Typed
    {
        std::int64_t address;
        std::string text;
    };
    std::optional<Typed> m_typed; // handed over by the editor, patched once it has closed
};

} // namespace tarnwick::ui
