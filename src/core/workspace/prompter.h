// The only way core logic talks to the user: questions, messages and file choices.
#pragma once

#include <optional>
#include <string>

namespace tarnwick::workspace {

enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Icon { None, Exclamation, Critical, Information };
enum class Answer { Ok, Yes, No, Cancel };

class Prompter
{
public:
    virtual ~Prompter() = default;
    // A message box titled with the program's name.
    virtual Answer ask(const std::string &text, Buttons buttons, Icon icon) = 0;
    // nullopt: the user cancelled. The dialog starts at currentPath.
    virtual std::optional<std::string> chooseOpenPath(const std::string &currentPath) = 0;
    virtual std::optional<std::string> chooseSavePath(const std::string &currentPath) = 0;
};

} // namespace tarnwick::workspace
