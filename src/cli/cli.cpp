// Argument handling and printing for tarnwick-cli; every decision is the core's.
#include "cli/cli.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string_view>

#include "core/disasm/asm_file.h"
#include "core/editing/config_word.h"
#include "core/editing/editors.h"
#include "core/io/atomic_writer.h"
#include "core/keycode/converter_checks.h"
#include "core/port/front_end.h"
#include "core/records/chip.h"
#include "core/transform/layout_conversion.h"
#include "core/transform/pin_relocation.h"
#include "core/workspace/image_file.h"
#include "core/workspace/open_save.h"
#include "core/workspace/workspace.h"
#include "tarnwick/version.h"

namespace tarnwick::cli {

namespace {

using port::Answer;
using port::Buttons;
using port::Icon;
using workspace::Workspace;

constexpr const char *kUsage = R"(Usage: tarnwick-cli COMMAND ...

  verify IMAGE                 print the error report; exit 1 when the image has faults
  info IMAGE [--chip CHIP]     print the layout, locations, settings and pin
  convert IMAGE [-o OUT]       convert a clean image between INHX8M and INHX16
  pin IMAGE --to N [-o OUT]    move the firmware of a clean image to port B pin RB N (0-7)
  config IMAGE [--osc LP|XT|HS|RC] [--wdt on|off] [--pwrt on|off] [--cp on|off]
         [--chip CHIP] [-o OUT]
                               rebuild the configuration word from its settings
  disasm IMAGE [-o OUT]        write the disassembly listing (.Asm lines)
  keycode HEXKEY ROW           the Vantrel key code of a 2-digit hex key in row 0-6
  hexkey KEYCODE ROW           the hex key of a 4-digit Vantrel key code in row 0-6
  --help                       this text
  Without -o, or with -o -, the result goes to standard output.
  --version                    the program's version

CHIP is 16c84 (the default), 16f84 or 16f84a: the chip by whose rules info and config read
the configuration word and config writes it. The 16F84 and 16F84A turn the power-up timer
on with bit 3 at 0 and protect code with bits 13-4 together; the 16C84 uses bit 3 at 1 and
bit 4 alone.

Exit status: 0 success and a clean image; 1 the image has faults or the command was
refused for a reason in the image; 2 usage error, or a file that cannot be read or written.
)";

// Questions have no one to answer them here: messages go to stderr, and any question is
// answered as the safe default (No, Cancel or OK).
class StderrFrontEnd : public port::FrontEnd
{
public:
    explicit StderrFrontEnd(std::ostream &err) : m_err(err) { }

    Answer ask(const std::string &text, Buttons buttons, Icon) override
    {
        std::string line = text;
        std::replace(line.begin(), line.end(), '\n', ':');
        const auto colon = line.find(':');
        if (colon != std::string::npos && colon + 1 < line.size() && line[colon + 1] != ' ')
            line = line.substr(0, colon + 1) + " " + line.substr(colon + 1);
        m_err << "tarnwick-cli: " << line << "\n";
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
    std::optional<std::string> chooseOpenPath(const std::string &) override { return std::nullopt; }
    std::optional<std::string> chooseSavePath(const std::string &) override { return std::nullopt; }

    // Written from the parts, so a path holding ": " or a line end stays as it is.
    void reportFailure(const io::IoFailure &failure) override
    {
        m_err << "tarnwick-cli: "
              << (failure.action == io::IoAction::Open ? "Cannot open " : "Cannot save ")
              << failure.path << ": " << failure.reason << "\n";
    }

private:
    std::ostream &m_err;
};

struct Context
{
    std::vector<std::string> args;              // positional arguments after the command name
    std::map<std::string, std::string> options; // "--to" -> "5"
    std::ostream &out;
    std::ostream &err;
    StderrFrontEnd frontEnd;
    Workspace ws;

    std::string option(const std::string &name) const
    {
        const auto found = options.find(name);
        return found == options.end() ? std::string() : found->second;
    }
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
    return workspace::OpenPath(context.ws, context.frontEnd, path);
}

std::optional<int> LoadSingleImage(Context &context)
{
    if (context.args.size() != 1)
        return UsageError(context.err, "expected exactly one IMAGE");
    if (!LoadImage(context, context.args[0]))
        return kExitUsage;
    return std::nullopt;
}

// Writes the result to -o FILE (atomically) or to standard output. The bytes come in pieces,
// so an output larger than the image is never held whole.
int WriteOutputFrom(Context &context, const io::ByteSource &source, int status)
{
    const std::string target = context.option("-o");
    if (target.empty() || target == "-") {
        source([&context](std::string_view bytes) {
            context.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        });
        return status;
    }
    if (auto failure = io::WriteFileAtomic(target, source)) {
        context.frontEnd.reportFailure(*failure);
        return kExitUsage;
    }
    return status;
}

// The image's rows as Save writes them, without holding the whole file.
int WriteImage(Context &context, int status)
{
    const auto rows = [&context](const io::ByteSink &sink) {
        workspace::ForEachImagePiece(context.ws.Rows, sink);
    };
    return WriteOutputFrom(context, rows, status);
}

// Commands that only work on a clean image print its report and stop otherwise.
std::optional<int> RefuseFaultyImage(Context &context)
{
    if (context.ws.ErrorLog.empty())
        return std::nullopt;
    context.err << ReportText(context.ws.ErrorLog);
    return kExitFaulty;
}

int Convert(Context &context)
{
    if (auto failed = LoadSingleImage(context))
        return *failed;
    if (auto refused = RefuseFaultyImage(context))
        return *refused;
    if (!transform::ConvertLayout(context.ws, context.frontEnd))
        return kExitFaulty;
    return WriteImage(context, kExitClean);
}

int Pin(Context &context)
{
    const std::string to = context.option("--to");
    if (to.size() != 1 || to[0] < '0' || to[0] > '7')
        return UsageError(context.err, "--to takes a pin number from 0 to 7");
    if (auto failed = LoadSingleImage(context))
        return *failed;
    if (auto refused = RefuseFaultyImage(context))
        return *refused;
    if (context.ws.IoPin == workspace::kNoPin) {
        context.err << "tarnwick-cli: no port B pin is driven in this image\n";
        return kExitFaulty;
    }
    const int pin = to[0] - '0';
    if (pin != context.ws.IoPin) {
        const int fromPin = context.ws.IoPin;
        context.ws.IoPin = pin;
        transform::RemapIoPin(context.ws, context.frontEnd, fromPin);
    }
    return WriteImage(context, kExitClean);
}

int Config(Context &context)
{
    static const std::map<std::string, std::string> kOscillators = {
        {"LP", "LP"}, {"XT", "XT"}, {"HS", "HS"}, {"RC", "RC"}};
    for (const char *name : {"--wdt", "--pwrt", "--cp"}) {
        const std::string value = context.option(name);
        if (context.options.count(name) && value != "on" && value != "off")
            return UsageError(context.err, std::string(name) + " takes on or off");
    }
    if (context.options.count("--osc") && !kOscillators.count(context.option("--osc")))
        return UsageError(context.err, "--osc takes LP, XT, HS or RC");
    if (auto failed = LoadSingleImage(context))
        return *failed;

    Workspace &ws = context.ws;
    if (ws.ConfigRow == 0) {
        context.err << "tarnwick-cli: the image has no configuration record\n";
        return kExitFaulty;
    }
    const int rowIndex = ws.ConfigRow - 1;
    if (editing::ChooseEditor(ws, rowIndex) != editing::Editor::Config) {
        context.err << "tarnwick-cli: the configuration record on row " << ws.ConfigRow
                    << " does not hold a whole data word\n";
        return kExitFaulty;
    }
    // Start from what verification shows, as the configuration editor does.
    const editing::ConfigEdit edit = editing::LoadConfigEditor(ws, context.frontEnd, rowIndex);
    editing::ConfigSettings settings = edit.settings;
    if (context.options.count("--osc"))
        settings.CFG_OSC = context.option("--osc");
    if (context.options.count("--wdt"))
        settings.CFG_WDT = context.option("--wdt") == "on";
    if (context.options.count("--pwrt"))
        settings.CFG_PWRT = context.option("--pwrt") == "on";
    if (context.options.count("--cp"))
        settings.CFG_CP = context.option("--cp") == "on";
    editing::ConfirmConfigEdit(ws, context.frontEnd, edit, settings);
    editing::AfterEditorClosed(ws, editing::Editor::Config);
    const int status = WriteImage(context, kExitClean);
    if (status != kExitClean || ws.ErrorLog.empty())
        return status;
    context.err << ReportText(ws.ErrorLog);
    return kExitFaulty;
}

int Disasm(Context &context)
{
    if (auto failed = LoadSingleImage(context))
        return *failed;
    const bool faulty = !context.ws.ErrorLog.empty();
    if (faulty)
        context.err
            << "tarnwick-cli: warning: the image has faults, so the disassembled code may be "
               "incorrect\n";
    return WriteOutputFrom(
        context,
        [&context](const io::ByteSink &sink) { disasm::ForEachAsmFilePiece(context.ws, sink); },
        faulty ? kExitFaulty : kExitClean);
}

// The converter's messages hold Latin-1 text (the degree sign); terminals expect UTF-8.
std::string Latin1ToUtf8(const std::string &text)
{
    std::string utf8;
    for (unsigned char c : text) {
        if (c < 0x80) {
            utf8.push_back(static_cast<char>(c));
        } else {
            utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return utf8;
}

// Runs one converter row as if the text were typed into the box and Enter pressed.
int ConvertKey(Context &context, keycode::Column column)
{
    if (context.args.size() != 2)
        return UsageError(context.err, "expected a key and a ROW");
    const std::string &row = context.args[1];
    if (row.size() != 1 || row[0] < '0' || row[0] > '6')
        return UsageError(context.err, "ROW must be a number from 0 to 6");
    auto report = [&context](const keycode::Notice &notice) {
        context.err << "tarnwick-cli: " << Latin1ToUtf8(notice.text) << "\n";
    };
    for (char c : context.args[0]) {
        const keycode::KeyOutcome typed = keycode::FilterKey(static_cast<unsigned char>(c));
        if (typed.effect != keycode::KeyEffect::Pass) {
            if (typed.notice)
                report(*typed.notice);
            else
                context.err << "tarnwick-cli: a key holds hex digits only\n";
            return kExitFaulty;
        }
    }
    const keycode::RowOutcome outcome = keycode::ConvertRow(column, context.args[0], row[0] - '0');
    if (outcome.notice)
        report(*outcome.notice);
    if (!outcome.converted)
        return kExitFaulty;
    context.out << outcome.otherText << "\n";
    return kExitClean;
}

int KeyCode(Context &context)
{
    return ConvertKey(context, keycode::Column::Hex_b);
}

int HexKey(Context &context)
{
    return ConvertKey(context, keycode::Column::Vantrel);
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
    PrintField(context.out, "Format", std::string(records::LayoutName(ws.FileFormat)));
    PrintField(context.out, "Rows", std::to_string(ws.RowCount()));
    PrintField(context.out, "Last program location", ws.View.LastProgLoc);
    PrintField(context.out, "Last data location", ws.View.LastDataLoc);
    PrintField(context.out, "ID words", idWords);
    // Named only when asked for, so the output of scripts that give no chip stays as it was.
    if (context.options.count("--chip"))
        PrintField(context.out, "Chip", std::string(records::RulesOf(ws.Chip).name));
    PrintField(context.out, "Oscillator", ws.View.CFG_OSC);
    PrintField(context.out, "Watchdog", onOff(ws.View.CFG_WDT));
    PrintField(context.out, "Power-up timer", onOff(ws.View.CFG_PWRT));
    // A half-protected chip is named as such, so nobody programs it unknowingly.
    PrintField(context.out, "Code protection",
        ws.View.CpMixed ? std::string("mixed") : onOff(ws.View.CFG_CP));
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
        out << "tarnwick-cli " << tarnwick::kVersion << "\n";
        return kExitClean;
    }
    struct Command
    {
        std::vector<std::string> options; // each takes one value
        std::function<int(Context &)> run;
    };
    static const std::map<std::string, Command> kCommands = {
        {"verify", {{}, Verify}},
        {"info", {{"--chip"}, Info}},
        {"convert", {{"-o"}, Convert}},
        {"pin", {{"--to", "-o"}, Pin}},
        {"config", {{"--osc", "--wdt", "--pwrt", "--cp", "--chip", "-o"}, Config}},
        {"disasm", {{"-o"}, Disasm}},
        {"keycode", {{}, KeyCode}},
        {"hexkey", {{}, HexKey}},
    };
    const auto found = kCommands.find(command);
    if (found == kCommands.end())
        return UsageError(err, "unknown command '" + command + "'");

    Context context{{}, {}, out, err, StderrFrontEnd(err), {}};
    const std::vector<std::string> &allowed = found->second.options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (allowed.empty() || arg.size() < 2 || arg[0] != '-') {
            context.args.push_back(arg);
            continue;
        }
        if (std::find(allowed.begin(), allowed.end(), arg) == allowed.end())
            return UsageError(err, "unknown option '" + arg + "' for " + command);
        if (i + 1 >= args.size())
            return UsageError(err, "option '" + arg + "' needs a value");
        if (context.options.count(arg))
            return UsageError(err, "option '" + arg + "' given twice");
        context.options[arg] = args[++i];
    }
    if (command == "pin" && !context.options.count("--to"))
        return UsageError(err, "pin needs --to N");
    workspace::StartUp(context.ws, context.frontEnd);
    if (context.options.count("--chip")) {
        const auto chip = records::ChipByOption(context.option("--chip"));
        if (!chip)
            return UsageError(err, "--chip takes 16c84, 16f84 or 16f84a");
        context.ws.Chip = *chip;
    }
    return found->second.run(context);
}

} // namespace tarnwick::cli
