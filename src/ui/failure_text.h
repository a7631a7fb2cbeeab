// The message box text that reports a file the core could not read or write.
#pragma once

#include <string>

#include "core/io/io_failure.h"

namespace tarnwick::ui {

// Header only and free of Qt, so a test's stand-in for the window words failures the same way.
inline std::string FailureText(const io::IoFailure &failure)
{
    return std::string(failure.action == io::IoAction::Open ? "Cannot open " : "Cannot save ")
        + failure.path + "\n" + failure.reason;
}

} // namespace tarnwick::ui
