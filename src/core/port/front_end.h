// The one way the core reaches a front end: questions, file choices, and what happened in the core.
#pragma once

#include <optional>
#include <string>

namespace tarnwick::io {
struct IoFailure;
} // namespace tarnwick::io

namespace tarnwick::port {

// The buttons a question offers; the first named is the one Enter presses, except where the name
// says otherwise. YesNoDefaultNo is for a question whose Yes would lose something.
enum class Buttons { Ok, YesNo, YesNoCancel, YesNoDefaultNo };
enum class Icon { None, Exclamation, Critical, Information };
enum class Answer { Ok, Yes, No, Cancel };

// The answer Enter gives.
constexpr Answer DefaultAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoCancel:
        return Answer::Yes;
    case Buttons::YesNoDefaultNo:
        return Answer::No;
    }
    return Answer::Ok;
}

// List indexes first..last; empty when last < first.
struct RowRange
{
    int first = 0;
    int last = -1;

    bool empty() const { return last < first; }
    // Widens the range to hold rowIndex.
    void add(int rowIndex)
    {
        if (empty()) {
            first = last = rowIndex;
            return;
        }
        if (rowIndex < first)
            first = rowIndex;
        if (rowIndex > last)
            last = rowIndex;
    }
};

class FrontEnd
{
public:
    virtual ~FrontEnd() = default;

    // A message box titled with the program's name.
    virtual Answer ask(const std::string &text, Buttons buttons, Icon icon) = 0;
    // The same for a text that names a file: before it, the name as the system spells it (bytes,
    // not Latin-1 text like the rest), after it. A window decodes the name as file names are.
    virtual Answer askNamingFile(const std::string &before, const std::string &fileName,
        const std::string &after, Buttons buttons, Icon icon)
    {
        return ask(before + fileName + after, buttons, icon);
    }
    // nullopt: the user cancelled. The dialog starts at currentPath.
    virtual std::optional<std::string> chooseOpenPath(const std::string &currentPath) = 0;
    virtual std::optional<std::string> chooseSavePath(const std::string &currentPath) = 0;
    // A file could not be read or written; each front end words it for its own reader.
    virtual void reportFailure(const io::IoFailure &failure) = 0;
    // A save left the file as it was because it cannot be replaced whole (failure.kind is
    // CannotReplaceWhole). A front end that can warn its user tells the failure and offers to
    // write the file in place instead, warning that a crash during the write would damage it;
    // Yes accepts, and Enter declines. By default the failure is reported and nothing offered.
    virtual Answer offerWritingInPlace(const io::IoFailure &failure)
    {
        reportFailure(failure);
        return Answer::No;
    }
    // The file just opened has beside it copy, the content it had before a save that wrote it in
    // place was cut short (so the file may be damaged). A front end that can ask says so and
    // asks whether to put that content back; Yes does, and Enter leaves both files as they are.
    // By default nothing is asked.
    virtual Answer askPuttingBackKeptCopy(const std::string &fileName, const std::string &copy)
    {
        (void)fileName;
        (void)copy;
        return Answer::No;
    }

    // The workspace's status line changed; a window paints it now, before long work starts.
    virtual void statusChanged() { }
    // The rows are about to be rewritten in place, so what marks one of them goes stale.
    virtual void rowsAboutToChange() { }
    // The rows in range were rewritten in place.
    virtual void rowsChanged(RowRange) { }
    // Whether the pin selector is offered changed while a command is still running.
    virtual void pinSelectorChanged() { }
};

} // namespace tarnwick::port
