// A failed read or write: what was tried, on which file, and the reason the system gave.
#pragma once

#include <string>

namespace tarnwick::io {

enum class IoAction { Open, Save, Remove };

// What a front end may offer besides the reason.
enum class IoFailureKind {
    Other,
    // The file may be written, but no temporary file can be made beside it or renamed over it
    // (a folder the user may not write, a file mounted on its own): it cannot be replaced whole,
    // so it was left as it was. Writing elsewhere, or in place on purpose, still can.
    CannotReplaceWhole,
};

struct IoFailure
{
    std::string path, reason;
    IoAction action;
    IoFailureKind kind = IoFailureKind::Other;

    bool operator==(const IoFailure &) const = default;
};

} // namespace tarnwick::io
