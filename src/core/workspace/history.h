// The undo history: each step holds the rows a command changed, and the history is bounded by
// the bytes its steps hold.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "core/records/layout.h"
#include "core/records/row_list.h"
#include "core/workspace/workspace.h"

namespace tarnwick::workspace {

struct RowChange
{
    int rowIndex = 0;
    std::string before, after; // whole rows, label included
};

// What one command changed: its rows, and the values a command sets that the rows alone do not
// give back (the layout a conversion toggles, the pin a move chose, the selection).
struct ImageStep
{
    std::vector<RowChange> rows;
    records::Layout layoutBefore = records::Layout::None, layoutAfter = records::Layout::None;
    int pinBefore = kNoPin, pinAfter = kNoPin;
    int selectedBefore = 0, selectedAfter = 0;
    std::string name; // what the command was, for a front end's Undo caption

    std::size_t bytes() const;
};

// The image as a command found it; StepSince turns it into the step the command made.
struct ImageSnapshot
{
    records::RowList rows;
    records::Layout layout = records::Layout::None;
    int pin = kNoPin;
    int selected = 0;
};

ImageSnapshot TakeSnapshot(const Workspace &ws);
// The rows that differ between the snapshot and the workspace now, and the values around them.
ImageStep StepSince(const ImageSnapshot &before, const Workspace &ws);
// True when the step changes nothing a user could take back.
bool ChangesNothing(const ImageStep &step);

// Puts the image as it was before the step (undo) or after it (redo), then shows what its rows
// hold under the chip chosen now: the facts are read anew and the commands offered again, as a
// verification of those rows would. The file on disk, Modified and the chip stay.
void UndoStep(Workspace &ws, const ImageStep &step);
void RedoStep(Workspace &ws, const ImageStep &step);

class History
{
public:
    static constexpr int kMaxSteps = 100;

    // Adds a step after the current one, dropping every step that could be redone, then the
    // oldest steps while the history holds more than budget bytes or kMaxSteps steps. The newest
    // step always stays, however large.
    void push(ImageStep step, std::size_t budget);
    bool canUndo() const { return m_index > 0; }
    bool canRedo() const { return m_index < m_steps.size(); }
    // The step to take back or do again; the caller applies it. Only when canUndo / canRedo.
    const ImageStep &undo();
    const ImageStep &redo();
    const ImageStep *nextUndo() const { return canUndo() ? &m_steps[m_index - 1] : nullptr; }
    const ImageStep *nextRedo() const { return canRedo() ? &m_steps[m_index] : nullptr; }

    // The state last saved is the current one; isClean says whether we are back at it.
    void setClean() { m_clean = static_cast<long>(m_index); }
    bool isClean() const { return m_clean == static_cast<long>(m_index); }
    void clear();

    std::size_t bytes() const { return m_bytes; }
    std::size_t size() const { return m_steps.size(); }

private:
    std::deque<ImageStep> m_steps;
    std::size_t m_index = 0; // steps before it are done
    long m_clean = 0;        // -1 once the saved state was dropped from the history
    std::size_t m_bytes = 0;
};

} // namespace tarnwick::workspace
