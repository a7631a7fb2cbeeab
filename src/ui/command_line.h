// The window program's command line: help, version and one optional IMAGE.
#pragma once

#include <optional>
#include <string>

#include <QString>

namespace tarnwick::ui {

struct CommandLine
{
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    std::optional<std::string> image; // a full path, as the bytes the system gave
    QString text;                     // the help text, the version line or the error
};

// argc and argv as main() has them after QApplication took out its own options. A name that
// begins with "-" follows "--".
CommandLine ParseCommandLine(int argc, char **argv);

} // namespace tarnwick::ui
