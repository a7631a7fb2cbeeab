// Undo and redo of a change to the rows.
#include "ui/row_commands.h"

#include "ui/main_form.h"

namespace tarnwick::ui {

ImageCommand::ImageCommand(MainForm &window, workspace::ImageState before,
    workspace::ImageState after, const QString &text)
    : QUndoCommand(text), m_window(window), m_before(std::move(before)), m_after(std::move(after))
{
}

void ImageCommand::undo()
{
    m_window.applyImage(m_before);
    m_done = false;
}

void ImageCommand::redo()
{
    if (!m_done)
        m_window.applyImage(m_after);
    m_done = true;
}

} // namespace tarnwick::ui
