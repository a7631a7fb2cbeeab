// Argument handling and printing for tarnwick-cli; every decision is the core's.
#include "cli/cli.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>

#include "core/workspace/image_file.h"
#include "core/workspace/open_save.h"
#include "core/workspace/prompter.h"
#include "core/workspace/workspace.h"

namespace tarnwick::cli {

namespace {

using workspace::Answer;
using workspace::Buttons;
using workspace::Icon;
using workspace::Workspace;

constexpr const char *kUsage = R"(Usage: tarnwick-cli COMMAND ...

  verify IMAGE                 print the error report; exit 1 when the image has faults
  info IMAGE                   print the layout, locations, settings and pin
  --help                       this text
  --version                    the program's version

Exit status: 0 success and a clean image; 1 the image has faults or the command was
refused for a reason in the image; 2 usage error, or a file that cannot be read or written.
)";

// Questions have no one to answer them here: messages go to stderr, and any question is
// answered as the safe default (No, Cancel or OK).
class StderrPrompter : public workspace::Prompter
{
public:
    explicit StderrPrompter(std::ostream &err) : m_err(err) { }

    Answer ask(const std::string &text, Buttons buttons, Icon) override
    {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\n', ':');
        const auto colon = line.find(':');
        if (colon != std::string::npos && colon + 1 < line.size() && line[colon + 1] != ' ')
            line.insert(colon + 1, " ");
        m_err << "tarnwick-cli: " << line << "\n";
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
    std::optional<std::string> chooseOpenPath(const std::string &) override { return std::nullopt; }
    std::optional<std::string> chooseSavePath(const std::string &) override { return std::nullopt; }

private:
    std::ostream &m_err;
};

struct Context
{
    std::vector<std::string> args; // after the command name
    std::ostream &out;
    std::ostream &err;
    StderrPrompter prompter;
    Workspace ws;
};

int UsageError(std::ostream &err, const std::string &message)
{
    err << "tarnwick-cli: " << message << "\n"
        << "Try 'tarnwick-cli --help'.\n";
    return kExitUsage;
}

// The error report with LF line ends.
std::string ReportText(const std::string &errorLog)
{
    std::string text;
    text.reserve(errorLog.size());
    for (std::size_t i = 0; i < errorLog.size(); ++i) {
        if (errorLog[i] == '\r' && i + 1 < errorLog.size() && errorLog[i + 1] == '\n')
            continue;
        text.push_back(errorLog[i]);
    }
    return text;
}

int FaultCount(const std::string &errorLog)
{
    return static_cast<int>(std::count(errorLog.begin(), errorLog.end(), '\n'));
}

// Reads and verifies IMAGE exactly as the window's Open does; false when it cannot be read.
bool LoadImage(Context &context, const std::string &path)
{
    return workspace::OpenPath(context.ws, context.prompter, path);
}

std::optional<int> LoadSingleImage(Context &context)
{
    if (context.args.size() != 1)
        return UsageError(context.err, "expected exactly one IMAGE");
    if (!LoadImage(context, context.args[0]))
        return kExitUsage;
    return std::nullopt;
}

int Verify(Context &context)
{
    if (auto failed = LoadSingleImage(context))
        return *failed;
    context.out << ReportText(context.ws.ErrorLog);
    return context.ws.ErrorLog.empty() ? kExitClean : kExitFaulty;
}

void PrintField(std::ostream &out, const char *name, const std::string &value)
{
    out << name << ':';
    if (!value.empty())
        out << ' ' << value;
    out << '\n';
}

int Info(Context &context)
{
    if (auto failed = LoadSingleImage(context))
        return *failed;
    const Workspace &ws = context.ws;
    auto onOff = [](bool on) { return std::string(on ? "on" : "off"); };
    std::string idWords = ws.View.IDWords;
    while (!idWords.empty() && idWords.back() == ' ')
        idWords.pop_back();
    PrintField(context.out, "Format", ws.FileFormat);
    PrintField(context.out, "Rows", std::to_string(ws.RowCount()));
    PrintField(context.out, "Last program location", ws.View.LastProgLoc);
    PrintField(context.out, "Last data location", ws.View.LastDataLoc);
    PrintField(context.out, "ID words", idWords);
    PrintField(context.out, "Oscillator", ws.View.CFG_OSC);
    PrintField(context.out, "Watchdog", onOff(ws.View.CFG_WDT));
    PrintField(context.out, "Power-up timer", onOff(ws.View.CFG_PWRT));
    PrintField(context.out, "Code protection", onOff(ws.View.CFG_CP));
    PrintField(context.out, "I/O pin",
        ws.IoPin == workspace::kNoPin ? std::string("none") : "RB" + std::to_string(ws.IoPin));
    PrintField(context.out, "Config row", std::to_string(ws.ConfigRow));
    PrintField(context.out, "Last program row", std::to_string(ws.LastProgramRow));
    PrintField(context.out, "Faults", std::to_string(FaultCount(ws.ErrorLog)));
    return ws.ErrorLog.empty() ? kExitClean : kExitFaulty;
}

} // namespace

int Run(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    if (args.empty())
        return UsageError(err, "missing COMMAND");
    const std::string &command = args[0];
    if (command == "--help" || command == "-h") {
        out << kUsage;
        return kExitClean;
    }
    if (command == "--version") {
        out << "tarnwick-cli 1.0\n";
        return kExitClean;
    }
    static const std::map<std::string, std::function<int(Context &)>> kCommands = {
        {"verify", Verify},
        {"info", Info},
    };
    const auto found = kCommands.find(command);
    if (found == kCommands.end())
        return UsageError(err, "unknown command '" + command + "'");
    Context context{
        std::vector<std::string>(args.begin() + 1, args.end()), out, err, StderrPrompter(err), {}};
    workspace::StartUp(context.ws);
    return found->second(context);
}

} // namespace tarnwick::cli
