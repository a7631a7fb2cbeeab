// Undo steps: the changed rows only, applied back and forth.
#include "core/workspace/history.h"

#include <cassert>

#include "core/workspace/verify.h"

namespace tarnwick::workspace {

namespace {

// Puts each change's before or after text in place. Many rows of new lengths are rebuilt in one
// pass, since replacing them one at a time would move the rows behind each one every time.
void PutRows(records::RowList &rows, const std::vector<RowChange> &changes, bool after)
{
    constexpr std::size_t kFewRows = 8;
    if (changes.size() <= kFewRows) {
        for (const RowChange &change : changes) {
            if (change.rowIndex >= 0 && static_cast<std::size_t>(change.rowIndex) < rows.size())
                rows.replace(static_cast<std::size_t>(change.rowIndex),
                    after ? change.after : change.before);
        }
        return;
    }
    records::RowList rebuilt;
    rebuilt.reserve(rows.size(), rows.textSize());
    std::size_t next = 0; // changes come in row order
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (next < changes.size() && static_cast<std::size_t>(changes[next].rowIndex) == index) {
            rebuilt.push_back(after ? changes[next].after : changes[next].before);
            ++next;
        } else {
            rebuilt.push_back(rows[index]);
        }
    }
    rows = std::move(rebuilt);
}

void Apply(Workspace &ws, const ImageStep &step, bool after)
{
    PutRows(ws.Rows, step.rows, after);
    ws.FileFormat = after ? step.layoutAfter : step.layoutBefore;
    ws.IoPin = after ? step.pinAfter : step.pinBefore;
    ws.PinShown = ws.IoPin == kNoPin ? 0 : ws.IoPin;
    ws.SelectedRow = after ? step.selectedAfter : step.selectedBefore;
    Reread(ws);
    OfferCommands(ws);
}

} // namespace

std::size_t ImageStep::bytes() const
{
    std::size_t total = sizeof(ImageStep) + name.size();
    for (const RowChange &change : rows)
        total += sizeof(RowChange) + change.before.capacity() + change.after.capacity();
    return total;
}

ImageSnapshot TakeSnapshot(const Workspace &ws)
{
    return {ws.Rows, ws.FileFormat, ws.IoPin, ws.SelectedRow};
}

ImageStep StepSince(const ImageSnapshot &before, const Workspace &ws)
{
    ImageStep step;
    step.layoutBefore = before.layout;
    step.layoutAfter = ws.FileFormat;
    step.pinBefore = before.pin;
    step.pinAfter = ws.IoPin;
    step.selectedBefore = before.selected;
    step.selectedAfter = ws.SelectedRow;
    // A command rewrites rows in place and never adds or removes one.
    assert(before.rows.size() == ws.Rows.size());
    const std::size_t rows = std::min(before.rows.size(), ws.Rows.size());
    for (std::size_t index = 0; index < rows; ++index) {
        const std::string_view old = before.rows[index];
        const std::string_view now = ws.Rows[index];
        if (old != now)
            step.rows.push_back({static_cast<int>(index), std::string(old), std::string(now)});
    }
    return step;
}

bool ChangesNothing(const ImageStep &step)
{
    return step.rows.empty() && step.layoutBefore == step.layoutAfter
        && step.pinBefore == step.pinAfter;
}

void UndoStep(Workspace &ws, const ImageStep &step)
{
    Apply(ws, step, false);
}

void RedoStep(Workspace &ws, const ImageStep &step)
{
    Apply(ws, step, true);
}

void History::push(ImageStep step, std::size_t budget)
{
    while (m_steps.size() > m_index) {
        m_bytes -= m_steps.back().bytes();
        m_steps.pop_back();
    }
    if (m_clean > static_cast<long>(m_index))
        m_clean = -1; // the saved state could only be reached by redoing, which is gone now
    m_bytes += step.bytes();
    m_steps.push_back(std::move(step));
    ++m_index;
    while (m_steps.size() > 1
        && (m_bytes > budget || m_steps.size() > static_cast<std::size_t>(kMaxSteps))) {
        m_bytes -= m_steps.front().bytes();
        m_steps.pop_front();
        --m_index;
        m_clean = m_clean > 0 ? m_clean - 1 : -1;
    }
}

const ImageStep &History::undo()
{
    assert(canUndo());
    return m_steps[--m_index];
}

const ImageStep &History::redo()
{
    assert(canRedo());
    return m_steps[m_index++];
}

void History::clear()
{
    m_steps.clear();
    m_index = 0;
    m_clean = 0;
    m_bytes = 0;
}

} // namespace tarnwick::workspace
