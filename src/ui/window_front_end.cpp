// The main window's front end: dialogs passed on, core events rendered before the work goes on.
#include "ui/window_front_end.h"

#include "ui/main_form.h"

namespace tarnwick::ui {

// Every question and file dialog is handed to the dialogs front end unchanged; the window takes no
// part in them.
port::Answer WindowFrontEnd::ask(const std::string &text, port::Buttons buttons, port::Icon icon)
{
    return m_dialogs.ask(text, buttons, icon);
}

port::Answer WindowFrontEnd::askNamingFile(const std::string &before, const std::string &fileName,
    const std::string &after, port::Buttons buttons, port::Icon icon)
{
    return m_dialogs.askNamingFile(before, fileName, after, buttons, icon);
}

std::optional<std::string> WindowFrontEnd::chooseOpenPath(const std::string &currentPath)
{
    return m_dialogs.chooseOpenPath(currentPath);
}

std::optional<std::string> WindowFrontEnd::chooseSavePath(const std::string &currentPath)
{
    return m_dialogs.chooseSavePath(currentPath);
}

void WindowFrontEnd::reportFailure(const io::IoFailure &failure)
{
    m_dialogs.reportFailure(failure);
}

port::Answer WindowFrontEnd::offerWritingInPlace(const io::IoFailure &failure)
{
    return m_dialogs.offerWritingInPlace(failure);
}

port::Answer WindowFrontEnd::askPuttingBackKeptCopy(
    const std::string &fileName, const std::string &copy)
{
    return m_dialogs.askPuttingBackKeptCopy(fileName, copy);
}

void WindowFrontEnd::statusChanged()
{
    // The window repaints first, so by the time the dialogs front end hears the event, the window
    // already shows the new status.
    m_window.paintStatus();
    m_dialogs.statusChanged();
}

void WindowFrontEnd::rowsAboutToChange()
{
    // Runs before the core changes the rows, so the highlight is gone before the rows it marked
    // can change. The dialogs front end hears the event after the window.
    m_window.clearHighlight();
    m_dialogs.rowsAboutToChange();
}

void WindowFrontEnd::rowsChanged(port::RowRange range)
{
    // An empty range skips the window's repaint but is still passed on to the dialogs front end.
    if (!range.empty())
        m_window.refreshRowRange(range.first, range.last);
    m_dialogs.rowsChanged(range);
}

void WindowFrontEnd::pinSelectorChanged()
{
    // As with the other events, the window updates its pin selector before the dialogs front end
    // is told.
    m_window.showPinSelectorState();
    m_dialogs.pinSelectorChanged();
}

} // namespace tarnwick::ui
