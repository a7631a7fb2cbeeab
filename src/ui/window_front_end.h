// The main window's front end: questions and dialogs go on to the one it was given, and what
// happened in the core is rendered at once.
#pragma once

#include "core/port/front_end.h"

namespace tarnwick::ui {

class MainForm;

class WindowFrontEnd : public port::FrontEnd
{
public:
    // dialogs shows the questions and file dialogs and hears every event after the window.
    WindowFrontEnd(MainForm &window, port::FrontEnd &dialogs) : m_window(window), m_dialogs(dialogs)
    {
    }

    port::Answer ask(const std::string &text, port::Buttons buttons, port::Icon icon) override;
    port::Answer askNamingFile(const std::string &before, const std::string &fileName,
        const std::string &after, port::Buttons buttons, port::Icon icon) override;
    std::optional<std::string> chooseOpenPath(const std::string &currentPath) override;
    std::optional<std::string> chooseSavePath(const std::string &currentPath) override;
    void reportFailure(const io::IoFailure &failure) override;
    port::Answer offerWritingInPlace(const io::IoFailure &failure) override;
    port::Answer askPuttingBackKeptCopy(
        const std::string &fileName, const std::string &copy) override;

    void statusChanged() override;
    void rowsAboutToChange() override;
    void rowsChanged(port::RowRange range) override;
    void pinSelectorChanged() override;

private:
    MainForm &m_window;
    port::FrontEnd &m_dialogs;
};

} // namespace tarnwick::ui
