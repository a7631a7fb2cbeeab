// A failed read or write: what was tried, on which file, and the reason the system gave.
#pragma once

#include <string>

namespace tarnwick::io {

enum class IoAction { Open, Save };

struct IoFailure
{
    std::string path, reason;
    IoAction action;

    bool operator==(const IoFailure &) const = default;
};

} // namespace tarnwick::io
