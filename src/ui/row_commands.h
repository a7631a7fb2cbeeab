// One step of the undo history: the image before and after a command that changed it.
#pragma once

#include <QUndoCommand>

#include "core/workspace/image_state.h"

namespace tarnwick::ui {

class MainForm;

class ImageCommand : public QUndoCommand
{
public:
    // The command has already run; the first redo, which the history does on being given the
    // step, leaves the window as the command left it.
    ImageCommand(MainForm &window, workspace::ImageState before, workspace::ImageState after,
        const QString &text);

    void undo() override;
    void redo() override;

private:
    MainForm &m_window;
    workspace::ImageState m_before, m_after;
    bool m_done = true;
};

} // namespace tarnwick::ui
