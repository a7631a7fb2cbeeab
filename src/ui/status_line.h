// What a dialog needs to set the main window's status line, and nothing more of the window.
#pragma once

#include "core/workspace/workspace.h"

namespace tarnwick::ui {

class StatusLine
{
public:
    virtual ~StatusLine() = default;
    virtual void SetStatus(workspace::Activity activity) = 0;
    virtual void SetStatus() = 0; // back to Idle
};

} // namespace tarnwick::ui
