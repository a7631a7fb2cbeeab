// What a whole-image command shares with the window: steps it must see at once, rows it rewrote.
#pragma once

#include <functional>

namespace tarnwick::transform {

// A command calls these at their place among its steps; an empty hook does nothing.
struct WindowHooks
{
    std::function<void()> clearHighlight;    // just before the rows are rewritten
    std::function<void()> showSelectorState; // View.IO_PINEnabled changed before a question
};

// List indexes first..last; empty when last < first.
struct RowRange
{
    int first = 0;
    int last = -1;

    bool empty() const { return last < first; }
    // Widens the range to hold rowIndex.
    void add(int rowIndex)
    {
        if (empty()) {
            first = last = rowIndex;
            return;
        }
        if (rowIndex < first)
            first = rowIndex;
        if (rowIndex > last)
            last = rowIndex;
    }
};

} // namespace tarnwick::transform
