// The message box texts that report a file the core could not read or write, and the offer made
// after such a failure.
#pragma once

#include <string>

#include "core/io/io_failure.h"

namespace tarnwick::ui {

// Header only and free of Qt, so a test's stand-in for the window words them the same way.
inline std::string FailureText(const io::IoFailure &failure)
{
    return std::string(failure.action == io::IoAction::Open ? "Cannot open " : "Cannot save ")
        + failure.path + "\n" + failure.reason;
}

// Follows the failure's text when a file that cannot be replaced whole may be written in place.
inline constexpr const char *kInPlaceOffer =
    "\n\nWrite it in place instead? If the program or the computer stops during the write, the "
    "file is left damaged. Its old content is kept in memory meanwhile and written back if the "
    "write fails in a way the program can see.";

inline std::string InPlaceOfferText(const io::IoFailure &failure)
{
    return FailureText(failure) + kInPlaceOffer;
}

} // namespace tarnwick::ui
