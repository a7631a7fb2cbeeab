// The message box texts that report a file the core could not read, write or remove, and the
// offers made after such a failure.
#pragma once

#include <string>

#include "core/io/io_failure.h"

namespace tarnwick::ui {

// Header only and free of Qt, so a test's stand-in for the window words them the same way.

// What could not be done, before the file's name: "Cannot save ".
inline const char *FailureVerb(io::IoAction action)
{
    switch (action) {
    case io::IoAction::Open:
        return "Cannot open ";
    case io::IoAction::Save:
        return "Cannot save ";
    case io::IoAction::Remove:
        return "Cannot remove ";
    }
    return "Cannot save ";
}

inline std::string FailureText(const io::IoFailure &failure)
{
    return FailureVerb(failure.action) + failure.path + "\n" + failure.reason;
}

// Follows the failure's text when a file that cannot be replaced whole may be written in place.
inline constexpr const char *kInPlaceOffer =
    "\n\nWrite it in place instead? If the program or the computer stops during the write, the "
    "file is left damaged. Its old content is kept in memory meanwhile and written back if the "
    "write fails in a way the program can see.";

// The question about a kept copy: the file's name, kKeptCopyMiddle, the copy's name,
// kKeptCopyAfter.
inline constexpr const char *kKeptCopyMiddle =
    " may be damaged: a save that wrote it in place was cut short. The content it had before "
    "that save is kept in ";
inline constexpr const char *kKeptCopyAfter =
    "\n\nPut that content back? No leaves both files as they are.";

inline std::string InPlaceOfferText(const io::IoFailure &failure)
{
    return FailureText(failure) + kInPlaceOffer;
}

inline std::string KeptCopyQuestionText(const std::string &fileName, const std::string &copy)
{
    return fileName + kKeptCopyMiddle + copy + kKeptCopyAfter;
}

} // namespace tarnwick::ui
