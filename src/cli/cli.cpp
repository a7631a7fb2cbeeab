// Argument handling and printing for tarnwick-cli; every decision is the core's.
#include "cli/cli.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string_view>

#include <CLI/CLI.hpp>

#include "cli/json_text.h"
#include "core/disasm/asm_file.h"
#include "core/editing/config_word.h"
#include "core/editing/editors.h"
#include "core/io/atomic_writer.h"
#include "core/io/file_reader.h"
#include "core/io/stream_reader.h"
#include "core/keycode/converter_checks.h"
#include "core/port/front_end.h"
#include "core/records/chip.h"
#include "core/records/hex_text.h"
#include "core/transform/layout_conversion.h"
#include "core/transform/pin_relocation.h"
#include "core/workspace/image_file.h"
#include "core/workspace/open_save.h"
#include "core/workspace/verify.h"
#include "core/workspace/workspace.h"
#include "tarnwick/version.h"

namespace tarnwick::cli {

namespace {

using port::Answer;
using port::Buttons;
using port::Icon;
using workspace::Workspace;

constexpr const char *kUsage = R"(Usage: tarnwick-cli COMMAND [OPTIONS] ...

  verify IMAGE... [--json]     print the error report; exit 1 when an image has faults
  info IMAGE... [--chip CHIP] [--json]
                               print the layout, locations, settings and pin
  convert IMAGE [--to INHX8M|INHX16] [-o OUT]
                               convert a clean image between INHX8M and INHX16; with --to,
                               only when it is in the other layout (else written unchanged)
  pin IMAGE --to N [--force] [-o OUT]
                               move the firmware of a clean image to port B pin RB N (0-7),
                               exchanging the two pins; refused when port B is also written
                               from computed values, unless --force
  config IMAGE [--osc LP|XT|HS|RC] [--wdt on|off] [--pwrt on|off] [--cp on|off]
         [--chip CHIP] [-o OUT]
                               rebuild the configuration word from its settings
  disasm IMAGE [-o OUT]        write the disassembly listing (.Asm lines)
  keycode HEXKEY ROW           the Vantrel key code of a 2-digit hex key in row 0-6
  hexkey KEYCODE ROW           the hex key of a 4-digit Vantrel key code in row 0-6
  --help                       this text; COMMAND --help describes one command
  --version                    the program's version

  IMAGE - reads standard input; a pipe, FIFO or device is read to its end (up to 16 MiB).
  With several images, each block is headed "==> IMAGE <==" and the exit status is the worst.
  Without -o, or with -o -, the result goes to standard output.
  --json prints one JSON document per image, one line each (also for refusals of convert,
  pin and config, on standard error). Options take --opt=value; -- ends the options.

CHIP is 16c84 (the default), 16f84 or 16f84a: the chip by whose rules info and config read
the configuration word and config writes it. The 16F84 and 16F84A turn the power-up timer
on with bit 3 at 0 and protect code with bits 13-4 together; the 16C84 uses bit 3 at 1 and
bit 4 alone.

Exit status: 0 success and a clean image; 1 the image has faults or the command was
refused for a reason in the image; 2 usage error, or a file that cannot be read or written.
)";

// Questions have no one to answer them here: messages go to stderr (not with --json, whose
// document says what happened), and any question is answered as the safe default (No, Cancel
// or OK).
class StderrFrontEnd : public port::FrontEnd
{
public:
    explicit StderrFrontEnd(std::ostream &err) : m_err(err) { }

    bool quiet = false;

    Answer ask(const std::string &text, Buttons buttons, Icon) override
    {
        if (!quiet) {
            std::string line = text;
            std::replace(line.begin(), line.end(), '\n', ':');
            const auto colon = line.find(':');
            if (colon != std::string::npos && colon + 1 < line.size() && line[colon + 1] != ' ')
                line = line.substr(0, colon + 1) + " " + line.substr(colon + 1);
            m_err << "tarnwick-cli: " << line << "\n";
        }
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
    std::optional<std::string> chooseOpenPath(const std::string &) override { return std::nullopt; }
    std::optional<std::string> chooseSavePath(const std::string &) override { return std::nullopt; }

    // Written from the parts, so a path holding ": " or a line end stays as it is.
    void reportFailure(const io::IoFailure &failure) override
    {
        m_err << "tarnwick-cli: "
              << (failure.action == io::IoAction::Open ? "cannot open " : "cannot write ")
              << (failure.path == kStandardStream ? "standard input" : failure.path) << ": "
              << failure.reason << "\n";
        if (failure.kind == io::IoFailureKind::CannotReplaceWhole)
            m_err << "tarnwick-cli: to write it in place instead, give -o - and redirect standard "
                     "output to the file\n";
    }

    static constexpr const char *kStandardStream = "-";

private:
    std::ostream &m_err;
};

struct Context
{
    std::vector<std::string> args;              // positional arguments after the command name
    std::map<std::string, std::string> options; // "--to" -> "5"
    bool json = false;
    std::ostream &out;
    std::ostream &err;
    StderrFrontEnd frontEnd;
    Workspace ws;
    std::string image;                            // IMAGE as given, for headers and documents
    records::Chip chip = records::Chip::Pic16C84; // how the configuration word is read
    bool force = false;                           // pin --force: move an unproven pin too

    std::string option(const std::string &name) const
    {
        const auto found = options.find(name);
        return found == options.end() ? std::string() : found->second;
    }
};

int UsageError(std::ostream &err, const std::string &message, const std::string &command = {})
{
    err << "tarnwick-cli: " << message << "\n"
        << "Try 'tarnwick-cli " << (command.empty() ? "" : command + " ") << "--help'.\n";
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

std::string OnOff(bool on)
{
    return on ? "on" : "off";
}

// What info prints, in order: its label, the JSON member and the value as text.
struct InfoValue
{
    const char *label;
    const char *key;
    std::string text;
    bool number;
};

// A last location as info prints it: four hex digits, or the text for none (also for 0).
std::string LocationText(const std::optional<std::int64_t> &location, const char *none)
{
    if (!location || *location == 0)
        return none;
    return records::ToHex(static_cast<std::uint64_t>(*location), 4);
}

// The ID words as stored, four hex digits each, high byte first, between single blanks.
std::string IdWordsText(const workspace::ImageFacts &facts)
{
    if (!facts.idWords)
        return "No ID words";
    const std::string &stored = facts.idWords->stored;
    if (records::RulesOf(facts.layout).idWords == records::ByteOrder::LowFirst) {
        std::string text = records::SwapWordBytes(stored, true);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    }
    std::string text = stored.substr(0, 4);
    for (std::size_t first = 4; first < 16; first += 4)
        text.append(" ").append(first < stored.size() ? stored.substr(first, 4) : "");
    return text;
}

std::vector<InfoValue> InfoValues(const Workspace &ws)
{
    const workspace::ImageFacts &facts = ws.Facts;
    const editing::ConfigSettings shown = editing::ShownSettings(facts);
    const bool mixed = std::any_of(
        facts.configs.begin(), facts.configs.end(), [](const workspace::ConfigFacts &config) {
            return config.protection == records::CodeProtection::Mixed;
        });
    return {
        {"Format", "layout", std::string(records::LayoutName(ws.FileFormat)), false},
        {"Rows", "rows", std::to_string(ws.RowCount()), true},
        {"Last program location", "lastProgramLocation",
            LocationText(facts.lastProgramWord, "No program words"), false},
        {"Last data location", "lastDataLocation",
            LocationText(facts.lastEepromAddress, "No data words"), false},
        {"ID words", "idWords", IdWordsText(facts), false},
        {"Chip", "chip", std::string(records::RulesOf(ws.Chip).name), false},
        {"Oscillator", "oscillator", shown.CFG_OSC, false},
        {"Watchdog", "watchdog", OnOff(shown.CFG_WDT), false},
        {"Power-up timer", "powerUpTimer", OnOff(shown.CFG_PWRT), false},
        // A half-protected chip is named as such, so nobody programs it unknowingly.
        {"Code protection", "codeProtection", mixed ? std::string("mixed") : OnOff(shown.CFG_CP),
            false},
        {"I/O pin", "ioPin",
            ws.IoPin == workspace::kNoPin ? std::string("none") : "RB" + std::to_string(ws.IoPin),
            false},
        {"Config row", "configRow", std::to_string(ws.ConfigRow), true},
        {"Last program row", "lastProgramRow", std::to_string(ws.LastProgramRow), true},
    };
}

// One line of JSON: the image, every value info prints and each fault with its row and the
// line it came from (null for a row past the end, such as a missing end-of-file record).
std::string ImageDocument(const Context &context, const std::optional<std::string> &refusal)
{
    const Workspace &ws = context.ws;
    std::string doc = "{\"file\":" + JsonFileName(context.image);
    for (const InfoValue &value : InfoValues(ws)) {
        doc += ",\"" + std::string(value.key) + "\":";
        doc += value.number ? value.text : JsonLatin1(value.text);
    }
    doc += ",\"faults\":[";
    const std::vector<workspace::Fault> &faults = ws.Facts.faults;
    for (std::size_t i = 0; i < faults.size(); ++i) {
        const workspace::Fault &fault = faults[i];
        // A fault past the last row (a missing end-of-file record) has no line of its own here.
        const bool listed = fault.lineNumber && fault.rowNumber <= ws.RowCount();
        doc += i ? ",{" : "{";
        doc += "\"row\":" + std::to_string(fault.rowNumber) + ",\"line\":";
        doc += listed ? std::to_string(*fault.lineNumber) : "null";
        doc += ",\"message\":" + JsonLatin1(fault.message) + "}";
    }
    doc += "]";
    if (refusal)
        doc += ",\"refusal\":" + JsonLatin1(*refusal);
    return doc + "}\n";
}

// Reads IMAGE as the window's Open does, and verifies it. "-" is standard input; a pipe, FIFO
// or device is read to its end, with the same size bound. False when it cannot be read.
bool LoadImage(Context &context, const std::string &path)
{
    context.ws = Workspace{};
    workspace::StartUp(context.ws, context.frontEnd);
    context.ws.Chip = context.chip;
    context.image = path;
    const auto read = [&path](const io::SizeHint &sizeKnown, const io::ByteSink &sink) {
        const auto maxBytes = workspace::kMaxImageBytes;
        if (path == StderrFrontEnd::kStandardStream)
            return io::ReadStreamPieces(0, path, maxBytes, sink);
        if (io::IsStream(path))
            return io::ReadStreamFilePieces(path, maxBytes, sink);
        return io::ReadFilePieces(path, maxBytes, sizeKnown, sink);
    };
    workspace::ImageLines image = workspace::ReadImageLines(path, read, context.json);
    return workspace::OpenImageLines(context.ws, context.frontEnd, path, std::move(image));
}

std::optional<int> LoadSingleImage(Context &context)
{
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
    const std::string target = context.option("-o");
    if (!target.empty() && target != "-") {
        if (const auto refusal = workspace::ReopenRefusal(target, context.ws.Rows)) {
            context.frontEnd.reportFailure(*refusal);
            return kExitUsage;
        }
    }
    const auto rows = [&context](const io::ByteSink &sink) {
        workspace::ForEachImagePiece(context.ws.Rows, sink);
    };
    return WriteOutputFrom(context, rows, status);
}

// A refusal for a reason in the image: the message, or with --json the image's document.
int Refuse(Context &context, const std::string &message)
{
    if (context.json)
        context.err << ImageDocument(context, message);
    else
        context.err << "tarnwick-cli: " << message << "\n";
    return kExitFaulty;
}

// Commands that only work on a clean image print its report and stop otherwise.
std::optional<int> RefuseFaultyImage(Context &context)
{
    if (context.ws.Clean())
        return std::nullopt;
    if (context.json)
        context.err << ImageDocument(context, std::string("the image has faults"));
    else
        context.err << ReportText(workspace::ErrorLogText(context.ws.Facts.faults));
    return kExitFaulty;
}

int Convert(Context &context)
{
    std::optional<records::Layout> wanted;
    if (context.options.count("--to")) {
        const std::string to = context.option("--to");
        for (records::Layout layout : {records::Layout::Inhx8m, records::Layout::Inhx16}) {
            if (to == records::LayoutName(layout))
                wanted = layout;
        }
        if (!wanted)
            return UsageError(context.err, "--to takes INHX8M or INHX16", "convert");
    }
    if (auto failed = LoadSingleImage(context))
        return *failed;
    if (auto refused = RefuseFaultyImage(context))
        return *refused;
    const records::Layout layout = context.ws.FileFormat;
    if (wanted && layout == *wanted)
        return WriteImage(context, kExitClean); // already there: the image as it stands
    if (wanted && records::RulesOf(layout).convertsTo != *wanted)
        return Refuse(context, "the image's layout is not known");
    const transform::ConversionOutcome outcome =
        transform::ConvertLayout(context.ws, context.frontEnd);
    if (outcome.refused)
        return Refuse(context, transform::RefusalText(*outcome.refused, layout));
    return WriteImage(context, kExitClean);
}

int Pin(Context &context)
{
    const std::string to = context.option("--to");
    if (to.size() != 1 || to[0] < '0' || to[0] > '7')
        return UsageError(context.err, "--to takes a pin number from 0 to 7", "pin");
    if (auto failed = LoadSingleImage(context))
        return *failed;
    if (auto refused = RefuseFaultyImage(context))
        return *refused;
    if (context.ws.IoPin == workspace::kNoPin)
        return Refuse(context, "no port B pin is driven in this image");
    const int pin = to[0] - '0';
    if (pin != context.ws.IoPin) {
        const transform::PinMoveOutcome moved = transform::MovePin(context.ws, context.frontEnd,
            pin, context.force ? transform::Unproven::Move : transform::Unproven::Refuse);
        if (!moved.moved) {
            std::string places;
            for (const std::int64_t address : moved.computedWrites)
                places += (places.empty() ? "" : ", ")
                    + records::ToHex(static_cast<std::uint64_t>(address), 4);
            return Refuse(context,
                "port B is also written from computed values at " + places
                    + ", so the pin may not move everywhere; --force moves it anyway");
        }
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
            return UsageError(context.err, std::string(name) + " takes on or off", "config");
    }
    if (context.options.count("--osc") && !kOscillators.count(context.option("--osc")))
        return UsageError(context.err, "--osc takes LP, XT, HS or RC", "config");
    if (auto failed = LoadSingleImage(context))
        return *failed;

    Workspace &ws = context.ws;
    if (ws.ConfigRow == 0)
        return Refuse(context, "the image has no configuration record");
    const int rowIndex = ws.ConfigRow - 1;
    if (editing::ChooseEditor(ws, rowIndex) != editing::Editor::Config)
        return Refuse(context,
            "the configuration record on row " + std::to_string(ws.ConfigRow)
                + " does not hold a whole data word");
    // Start from what verification shows, as the configuration editor does.
    const editing::ConfigEdit edit = editing::LoadConfigEditor(ws, context.frontEnd, rowIndex);
    editing::ConfigSettings settings = edit.settings;
    if (context.options.count("--osc"))
        settings.CFG_OSC = context.option("--osc");
    if (context.options.count("--wdt"))
        settings.CFG_WDT = context.option("--wdt") == "on";
    if (context.options.count("--pwrt"))
        settings.CFG_PWRT = context.option("--pwrt") == "on";
    if (context.options.count("--cp")) { // else a mixed protection field is kept
        settings.CFG_CP = context.option("--cp") == "on";
        settings.CpKeptFrom.reset();
    }
    editing::ConfirmConfigEdit(ws, context.frontEnd, edit, settings);
    editing::AfterEditorClosed(ws, editing::Editor::Config);
    const int status = WriteImage(context, kExitClean);
    if (status != kExitClean || ws.Clean())
        return status;
    if (context.json)
        context.err << ImageDocument(context, std::nullopt);
    else
        context.err << ReportText(workspace::ErrorLogText(ws.Facts.faults));
    return kExitFaulty;
}

int Disasm(Context &context)
{
    if (auto failed = LoadSingleImage(context))
        return *failed;
    const bool faulty = !context.ws.Clean();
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
int ConvertKey(Context &context, keycode::Column column, const std::string &command)
{
    const std::string &row = context.args[1];
    if (row.size() != 1 || row[0] < '0' || row[0] > '6')
        return UsageError(context.err, "ROW must be a number from 0 to 6", command);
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
    return ConvertKey(context, keycode::Column::Hex_b, "keycode");
}

int HexKey(Context &context)
{
    return ConvertKey(context, keycode::Column::Vantrel, "hexkey");
}

void PrintField(std::ostream &out, const char *name, const std::string &value)
{
    out << name << ':';
    if (!value.empty())
        out << ' ' << value;
    out << '\n';
}

// Runs print on each image in turn, every one even after a faulty or unreadable one. With
// more than one, each block is headed by its name as head(1) heads files; the status is the
// worst of all.
int ForEachImage(Context &context, const std::function<void(Context &)> &print)
{
    const bool headed = context.args.size() > 1 && !context.json;
    int worst = kExitClean;
    bool first = true;
    for (const std::string &path : context.args) {
        if (!LoadImage(context, path)) {
            worst = std::max(worst, kExitUsage);
            continue;
        }
        if (headed) {
            context.out << (first ? "" : "\n") << "==> "
                        << (path == StderrFrontEnd::kStandardStream ? "standard input" : path)
                        << " <==\n";
            first = false;
        }
        if (context.json)
            context.out << ImageDocument(context, std::nullopt);
        else
            print(context);
        worst = std::max(worst, context.ws.Clean() ? kExitClean : kExitFaulty);
    }
    return worst;
}

int Verify(Context &context)
{
    return ForEachImage(context,
        [](Context &c) { c.out << ReportText(workspace::ErrorLogText(c.ws.Facts.faults)); });
}

int Info(Context &context)
{
    return ForEachImage(context, [](Context &c) {
        for (const InfoValue &value : InfoValues(c.ws)) {
            // The chip only when asked for, so the output of scripts that give none stays as it
            // was.
            if (std::string_view(value.key) == "chip" && !c.options.count("--chip"))
                continue;
            PrintField(c.out, value.label, value.text);
        }
        PrintField(c.out, "Faults", std::to_string(c.ws.Facts.faults.size()));
    });
}

// How a command takes its arguments: the positionals by name, then options that take a value.
struct CommandOption
{
    const char *name, *value, *help;
    bool required = false;
};

struct Command
{
    const char *name, *help;
    std::vector<const char *> positionals; // a trailing "..." takes one or more
    std::vector<const char *> positionalHelp;
    std::vector<CommandOption> options;
    bool json;
    int (*run)(Context &);
};

constexpr const char *kImage = "the image file; - reads standard input";
constexpr const char *kImages = "the image files; - reads standard input";
constexpr const char *kRow = "the converter row, 0 to 6";

constexpr CommandOption kChip = {"--chip", "CHIP",
    "16c84 (the default), 16f84 or 16f84a: the rules the configuration word follows"};

constexpr CommandOption kOutput = {
    "-o", "OUT", "write the result to OUT, replacing it only once whole; - is standard output"};

const std::vector<Command> &Commands()
{
    static const std::vector<Command> kCommands = {
        {"verify", "Print the error report of each IMAGE; exit 1 when one has faults.",
            {"IMAGE..."}, {kImages}, {}, true, Verify},
        {"info", "Print the layout, locations, settings and pin of each IMAGE.", {"IMAGE..."},
            {kImages}, {kChip}, true, Info},
        {"convert",
            "Convert a clean image between INHX8M and INHX16; with --to, only when it is in the "
            "other layout, else write it unchanged.",
            {"IMAGE"}, {kImage},
            {{"--to", "LAYOUT", "the layout wanted: INHX8M or INHX16"}, kOutput}, true, Convert},
        {"pin", "Move the firmware of a clean image to port B pin RB N.", {"IMAGE"}, {kImage},
            {{"--to", "N", "the pin, 0 to 7", true}, kOutput}, true, Pin},
        {"config", "Rebuild the configuration word from its settings.", {"IMAGE"}, {kImage},
            {{"--osc", "LP|XT|HS|RC", "the oscillator"}, {"--wdt", "on|off", "the watchdog timer"},
                {"--pwrt", "on|off", "the power-up timer"}, {"--cp", "on|off", "code protection"},
                kChip, kOutput},
            true, Config},
        {"disasm", "Write the disassembly listing (.Asm lines).", {"IMAGE"}, {kImage}, {kOutput},
            false, Disasm},
        {"keycode", "Print the Vantrel key code of a 2-digit hex key in row ROW (0-6).",
            {"HEXKEY", "ROW"}, {"a 2-digit hex key", kRow}, {}, false, KeyCode},
        {"hexkey", "Print the hex key of a 4-digit Vantrel key code in row ROW (0-6).",
            {"KEYCODE", "ROW"}, {"a 4-digit Vantrel key code", kRow}, {}, false, HexKey},
    };
    return kCommands;
}

} // namespace

int Run(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    if (args.empty())
        return UsageError(err, "missing COMMAND");
    const auto &commands = Commands();
    const std::string &first = args[0];
    const bool known = std::any_of(commands.begin(), commands.end(),
        [&first](const Command &command) { return first == command.name; });
    if (!known && (first.empty() || first[0] != '-'))
        return UsageError(err, "unknown command '" + first + "'");

    CLI::App app("", "tarnwick-cli");
    app.set_help_flag("-h,--help", "this text");
    bool version = false;
    app.add_flag("--version", version, "the program's version");
    app.require_subcommand(0, 1);

    // Bound storage for what the parser finds, one set per command.
    struct Bound
    {
        std::vector<std::string> positionals[2];
        std::string single[2];
        std::map<std::string, std::string> values;
        std::vector<CLI::Option *> options;
        bool json = false;
        bool force = false;
    };
    std::map<std::string, Bound> bound;
    for (const Command &command : commands) {
        // A named command is the only one the parser needs: setting up all eight took
        // about 45 us of every run, a twentieth of a small image's whole process.
        if (known && first != command.name)
            continue;
        CLI::App *sub = app.add_subcommand(command.name, command.help);
        sub->set_help_flag("-h,--help", "this text");
        Bound &slot = bound[command.name];
        for (std::size_t i = 0; i < command.positionals.size(); ++i) {
            std::string name = command.positionals[i];
            const bool many = name.size() > 3 && name.compare(name.size() - 3, 3, "...") == 0;
            if (many)
                name.resize(name.size() - 3);
            CLI::Option *positional = many
                ? sub->add_option(name, slot.positionals[i], command.positionalHelp[i])
                : sub->add_option(name, slot.single[i], command.positionalHelp[i]);
            positional->required()->type_name("");
        }
        for (const CommandOption &option : command.options) {
            CLI::Option *added =
                sub->add_option(option.name, slot.values[option.name], option.help);
            added->type_name(option.value);
            if (option.required)
                added->required();
            slot.options.push_back(added);
        }
        if (command.json)
            sub->add_flag("--json", slot.json, "print one JSON document per image");
        if (command.run == Pin)
            sub->add_flag("--force", slot.force,
                "move even when port B is also written from computed values");
    }

    // A key may itself start with "-", so the converter commands read every argument but the
    // help flag as text, as if "--" came first.
    std::vector<std::string> parsed = args;
    const bool keyCommand = first == "keycode" || first == "hexkey";
    if (keyCommand && std::find(args.begin(), args.end(), "--") == args.end()) {
        const auto isHelp = [](const std::string &arg) { return arg == "-h" || arg == "--help"; };
        parsed = {first};
        std::copy_if(args.begin() + 1, args.end(), std::back_inserter(parsed), isHelp);
        const bool help = parsed.size() > 1;
        parsed.push_back("--");
        std::remove_copy_if(args.begin() + 1, args.end(), std::back_inserter(parsed), isHelp);
        if (!help && parsed.size() != 4)
            return UsageError(err, "expected a key and a ROW", first);
    }
    std::vector<std::string> reversed(parsed.rbegin(), parsed.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp &) {
        const auto chosen = app.get_subcommands();
        if (chosen.empty())
            out << kUsage;
        else
            out << chosen.front()->help("tarnwick-cli");
        return kExitClean;
    } catch (const CLI::ParseError &error) {
        const auto chosen = app.get_subcommands();
        return UsageError(err, error.what(), chosen.empty() ? "" : chosen.front()->get_name());
    }
    if (version) {
        out << "tarnwick-cli " << tarnwick::kVersion << "\n";
        return kExitClean;
    }
    const auto chosen = app.get_subcommands();
    if (chosen.empty())
        return UsageError(err, "missing COMMAND");
    const std::string name = chosen.front()->get_name();
    const Command &command = *std::find_if(
        commands.begin(), commands.end(), [&name](const Command &c) { return name == c.name; });
    Bound &slot = bound[name];

    Context context{{}, {}, slot.json, out, err, StderrFrontEnd(err), {}, {}, {}};
    context.frontEnd.quiet = slot.json;
    context.force = slot.force;
    for (std::size_t i = 0; i < command.positionals.size(); ++i) {
        if (slot.positionals[i].empty())
            context.args.push_back(slot.single[i]);
        context.args.insert(
            context.args.end(), slot.positionals[i].begin(), slot.positionals[i].end());
    }
    for (CLI::Option *option : slot.options) {
        if (option->count() > 0)
            context.options[option->get_name()] = slot.values[option->get_name()];
    }
    if (context.options.count("--chip")) {
        const auto chip = records::ChipByOption(context.option("--chip"));
        if (!chip)
            return UsageError(err, "--chip takes 16c84, 16f84 or 16f84a", name);
        context.chip = *chip;
    }
    if (context.options.count("-o") && context.option("-o").empty())
        return UsageError(err, "-o needs a file name (- for standard output)", name);
    const auto stdinUses = std::count(
        context.args.begin(), context.args.end(), std::string(StderrFrontEnd::kStandardStream));
    if (stdinUses > 1 && name != "keycode" && name != "hexkey")
        return UsageError(err, "standard input (-) can be read only once", name);
    return command.run(context);
}

} // namespace tarnwick::cli
