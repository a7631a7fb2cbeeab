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
#include <nlohmann/json.hpp>

#include "cli/json_text.h"
#include "core/disasm/asm_file.h"
#include "core/editing/config_word.h"
#include "core/editing/editors.h"
#include "core/editing/patch.h"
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

  verify IMAGE... [--errors=gnu] [--json]
                               print the error report (with --errors=gnu, one line
                               FILE:LINE: message per fault); exit 1 when an image has faults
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
  patch IMAGE ADDRESS=TEXT... [-o OUT]
                               patch program words in place, all or nothing
                               (0006=movlw 0x40, 0x10=dw 0x1234)
  keycode HEXKEY ROW           the Vantrel key code of a 2-digit hex key in row 0-6
  hexkey KEYCODE ROW           the hex key of a 4-digit Vantrel key code in row 0-6
  --help                       this text; COMMAND --help describes one command
  --version                    the program's version

  IMAGE - reads standard input; a pipe, FIFO or device is read to its end (up to 16 MiB).
  With several images, each block is headed "==> IMAGE <==" and the exit status is the worst.
  Without -o, or with -o -, the result goes to standard output.
  --json prints one JSON document per image, one line each (also for refusals of convert,
  pin and config, on standard error). Options take --opt=value; -- ends the options.

CHIP is 16c84 (the default), 16f83, 16f84 or 16f84a: the chip by whose rules info and
config read the configuration word and config writes it. The 16F83, 16F84 and 16F84A turn
the power-up timer on with bit 3 at 0 and protect code with bits 13-4 together; the 16C84
uses bit 3 at 1 and bit 4 alone. The 16F83 has 512 program words (000-1FF): info names
words past them as beyond the chip.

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
    // The name as text output shows every name: it can forge no line and reach the terminal as
    // no control sequence.
    Answer askNamingFile(const std::string &before, const std::string &fileName,
        const std::string &after, Buttons buttons, Icon icon) override
    {
        return ask(before + EscapedName(fileName) + after, buttons, icon);
    }
    std::optional<std::string> chooseOpenPath(const std::string &) override { return std::nullopt; }
    std::optional<std::string> chooseSavePath(const std::string &) override { return std::nullopt; }

    // Written from the parts, so a path holding ": " or a line end stays as it is.
    void reportFailure(const io::IoFailure &failure) override
    {
        m_err << "tarnwick-cli: "
              << (failure.action == io::IoAction::Open ? "cannot open " : "cannot write ")
              << (failure.path == kStandardStream ? "standard input" : EscapedName(failure.path))
              << ": " << failure.reason << "\n";
        if (failure.kind == io::IoFailureKind::CannotReplaceWhole)
            m_err << "tarnwick-cli: to write it in place instead, give -o - and redirect standard "
                     "output to the file\n";
    }

    static constexpr const char *kStandardStream = "-";

private:
    std::ostream &m_err;
};

// The options a command was given, each read into its own type once the arguments are parsed;
// absent when not given.
struct Options
{
    std::optional<records::Layout> layout; // convert --to
    std::optional<int> pin;                // pin --to: 0 to 7
    std::optional<workspace::Oscillator> oscillator;
    std::optional<bool> watchdog, powerUpTimer, codeProtection; // config --wdt, --pwrt, --cp
    std::optional<records::Chip> chip;
    std::optional<std::string> output; // -o: never empty; "-" is standard output
    bool force = false;                // pin --force: move an unproven pin too
    bool gnuErrors = false;            // verify --errors=gnu: FILE:LINE: message per fault
};

struct Context
{
    std::vector<std::string> args; // positional arguments after the command name
    Options options;
    bool json = false;
    std::ostream &out;
    std::ostream &err;
    StderrFrontEnd frontEnd;
    Workspace ws;
    std::string image;                            // IMAGE as given, for headers and documents
    records::Chip chip = records::Chip::Pic16C84; // how the configuration word is read
};

int UsageError(std::ostream &err, const std::string &message, const std::string &command = {})
{
    // The parser's messages quote arguments, which may be names: escaped as names are.
    err << "tarnwick-cli: " << EscapedName(message) << "\n"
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
    std::string text = records::IdWordsText(facts.idWords->stored, facts.layout);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The word addresses past the chip's program memory that records fill: "0200-03FF", or "none".
std::string BeyondChipText(const workspace::ImageFacts &facts)
{
    if (!facts.beyondChip)
        return "none";
    const auto hex = [](std::int64_t address) {
        return records::ToHex(static_cast<std::uint64_t>(address), 4);
    };
    if (facts.beyondChip->first == facts.beyondChip->last)
        return hex(facts.beyondChip->first);
    return hex(facts.beyondChip->first) + "-" + hex(facts.beyondChip->last);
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
        {"Words beyond the chip", "wordsBeyondChip", BeyondChipText(facts), false},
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

// Why a command refused an image, for --json: a kind scripts can test, and the row it concerns.
enum class RefusalKind {
    FaultyImage,
    NoConfigRecord,
    ShortConfigRecord,
    NoPortBPin,
    UnknownLayout,
    WideCount,
    HighAddress,
    OddCount,
    OddAddress,
    UnprovenPinMove,
    PatchRefused,
};

std::string_view RefusalKindName(RefusalKind kind)
{
    switch (kind) {
    case RefusalKind::FaultyImage:
        return "faultyImage";
    case RefusalKind::NoConfigRecord:
        return "noConfigRecord";
    case RefusalKind::ShortConfigRecord:
        return "shortConfigRecord";
    case RefusalKind::NoPortBPin:
        return "noPortBPin";
    case RefusalKind::UnknownLayout:
        return "unknownLayout";
    case RefusalKind::WideCount:
        return "wideCount";
    case RefusalKind::HighAddress:
        return "highAddress";
    case RefusalKind::OddCount:
        return "oddCount";
    case RefusalKind::OddAddress:
        return "oddAddress";
    case RefusalKind::UnprovenPinMove:
        return "unprovenPinMove";
    case RefusalKind::PatchRefused:
        return "patchRefused";
    }
    return "";
}

struct Refusal
{
    RefusalKind kind;
    std::string message;             // the sentence the text output gives
    std::optional<std::int64_t> row; // the row it concerns, when it concerns one
};

std::string_view FaultKindName(workspace::FaultKind kind)
{
    switch (kind) {
    case workspace::FaultKind::NoStartCode:
        return "noStartCode";
    case workspace::FaultKind::WrongLength:
        return "wrongLength";
    case workspace::FaultKind::WrongChecksum:
        return "wrongChecksum";
    case workspace::FaultKind::NoEndRecord:
        return "noEndRecord";
    }
    return "";
}

using Json = nlohmann::ordered_json;

constexpr int kJsonSchema = 2;

std::string Hex4(std::int64_t value)
{
    return records::ToHex(static_cast<std::uint64_t>(value), 4);
}

// A word address as a number and as the four hex digits people read; null when absent.
Json AddressJson(const std::optional<std::int64_t> &address)
{
    if (!address)
        return nullptr;
    return Json{{"address", *address}, {"hex", Hex4(*address)}};
}

Json RowJson(int rowNumber)
{
    return rowNumber > 0 ? Json(rowNumber) : Json(nullptr);
}

// One configuration record's word read by the chip's rules, with each setting's include-file
// symbol (null for code protection whose bits disagree).
Json ConfigJson(const workspace::ConfigFacts &config, records::Chip chip)
{
    const records::ChipRules &rules = records::RulesOf(chip);
    const auto symbol = [&config](const records::ConfigField &field) -> Json {
        const records::ConfigSetting *setting = field.read(config.word);
        return setting ? Json(std::string(setting->symbol)) : Json(nullptr);
    };
    static constexpr const char *kProtection[] = {"off", "on", "mixed"};
    return Json{
        {"row", config.rowNumber},
        {"word", config.word},
        {"hex", Hex4(config.word)},
        {"oscillator", std::string(editing::OscillatorName(config.oscillator))},
        {"watchdog", config.watchdog},
        {"powerUpTimer", config.powerUpTimer},
        {"codeProtection", kProtection[static_cast<int>(config.protection)]},
        {"symbols",
            {{"oscillator", symbol(rules.oscillatorField())},
                {"watchdog", symbol(rules.watchdogField())},
                {"powerUpTimer", symbol(rules.powerUpTimerField())},
                {"codeProtection", symbol(rules.codeProtectionField())}}},
    };
}

// The name of a port B pin as the chip's include file gives it ("RB3").
std::string PinName(records::Chip chip, int pin)
{
    const records::RegisterNames *portB = records::RulesOf(chip).registerAt(0x06);
    if (portB && pin >= 0 && pin < 8 && !portB->bits[static_cast<std::size_t>(pin)].empty())
        return std::string(portB->bits[static_cast<std::size_t>(pin)]);
    return "RB" + std::to_string(pin);
}

// The document's form 2 (its "schema" member), one line: the image's facts typed, numbers as
// numbers (and hex text beside addresses and words), null where the image has no such thing,
// each fault with its kind, row and line, and a refusal with its kind and row. The file's name
// is UTF-8 text; a name that is not valid UTF-8 also gives its exact bytes in "fileBytes".
std::string ImageDocument(const Context &context, const Refusal *refusal)
{
    const Workspace &ws = context.ws;
    const workspace::ImageFacts &facts = ws.Facts;
    Json doc;
    doc["schema"] = kJsonSchema;
    doc["file"] = Utf8Text(context.image);
    if (!IsUtf8(context.image)) {
        Json bytes = Json::array();
        for (unsigned char byte : context.image)
            bytes.push_back(byte);
        doc["fileBytes"] = bytes;
    }
    doc["layout"] = std::string(records::LayoutName(ws.FileFormat));
    doc["rows"] = ws.RowCount();
    doc["chip"] = std::string(records::RulesOf(ws.Chip).name);
    doc["lastProgramLocation"] = AddressJson(facts.lastProgramWord);
    doc["lastDataLocation"] = AddressJson(facts.lastEepromAddress);
    if (facts.idWords) {
        doc["idWords"] = {{"words", facts.idWords->words}, {"hex", IdWordsText(facts)}};
    } else {
        doc["idWords"] = nullptr;
    }
    doc["config"] = facts.config() ? ConfigJson(*facts.config(), ws.Chip) : Json(nullptr);
    Json configs = Json::array();
    for (const workspace::ConfigFacts &config : facts.configs)
        configs.push_back(ConfigJson(config, ws.Chip));
    doc["configs"] = configs;
    if (ws.IoPin == workspace::kNoPin)
        doc["ioPin"] = nullptr;
    else
        doc["ioPin"] = {{"bit", ws.IoPin}, {"name", PinName(ws.Chip, ws.IoPin)}};
    doc["configRow"] = RowJson(ws.ConfigRow);
    doc["lastProgramRow"] = RowJson(ws.LastProgramRow);
    if (facts.beyondChip) {
        doc["wordsBeyondChip"] = {{"first", AddressJson(facts.beyondChip->first)},
            {"last", AddressJson(facts.beyondChip->last)}, {"rows", facts.beyondChip->rows}};
    } else {
        doc["wordsBeyondChip"] = nullptr;
    }
    Json faults = Json::array();
    for (const workspace::Fault &fault : facts.faults) {
        // A fault past the last row (a missing end-of-file record) has no line of its own here.
        const bool listed = fault.lineNumber && fault.rowNumber <= ws.RowCount();
        faults.push_back({{"kind", std::string(FaultKindName(fault.kind))},
            {"row", fault.rowNumber}, {"line", listed ? Json(*fault.lineNumber) : Json(nullptr)},
            {"message", Latin1Text(fault.message)}});
    }
    doc["faults"] = faults;
    if (refusal) {
        doc["refusal"] = {{"kind", std::string(RefusalKindName(refusal->kind))},
            {"row", refusal->row ? Json(*refusal->row) : Json(nullptr)},
            {"message", Latin1Text(refusal->message)}};
    }
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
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
    workspace::ImageLines image =
        workspace::ReadImageLines(path, read, context.json || context.options.gnuErrors);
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
    const std::string target = context.options.output.value_or("-");
    if (target == "-") {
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
    const std::string target = context.options.output.value_or("-");
    if (target != "-") {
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

// IMAGE as messages name it.
std::string ShownName(const std::string &image)
{
    return image == StderrFrontEnd::kStandardStream ? std::string("standard input")
                                                    : EscapedName(image);
}

// A refusal for a reason in the image: the file and the message, or with --json the image's
// document.
int Refuse(Context &context, RefusalKind kind, const std::string &message,
    std::optional<std::int64_t> row = std::nullopt)
{
    if (context.json) {
        const Refusal refusal{kind, message, row};
        context.err << ImageDocument(context, &refusal);
    } else {
        context.err << "tarnwick-cli: " << ShownName(context.image) << ": " << message << "\n";
    }
    return kExitFaulty;
}

// Commands that only work on a clean image print its report and stop otherwise.
std::optional<int> RefuseFaultyImage(Context &context)
{
    if (context.ws.Clean())
        return std::nullopt;
    if (context.json) {
        const Refusal refusal{RefusalKind::FaultyImage, "the image has faults", std::nullopt};
        context.err << ImageDocument(context, &refusal);
    } else {
        context.err << ReportText(workspace::ErrorLogText(context.ws.Facts.faults))
                    << "tarnwick-cli: " << ShownName(context.image)
                    << ": the image has faults, so nothing was written\n";
    }
    return kExitFaulty;
}

int Convert(Context &context)
{
    const std::optional<records::Layout> wanted = context.options.layout;
    if (auto failed = LoadSingleImage(context))
        return *failed;
    if (auto refused = RefuseFaultyImage(context))
        return *refused;
    const records::Layout layout = context.ws.FileFormat;
    if (wanted && layout == *wanted)
        return WriteImage(context, kExitClean); // already there: the image as it stands
    if (wanted && records::RulesOf(layout).convertsTo != *wanted)
        return Refuse(context, RefusalKind::UnknownLayout, "the image's layout is not known");
    const transform::ConversionOutcome outcome =
        transform::ConvertLayout(context.ws, context.frontEnd);
    if (outcome.refused) {
        static constexpr RefusalKind kKinds[] = {RefusalKind::WideCount, RefusalKind::WideCount,
            RefusalKind::HighAddress, RefusalKind::OddCount, RefusalKind::OddAddress};
        return Refuse(context, kKinds[static_cast<int>(outcome.refused->why)],
            transform::RefusalText(*outcome.refused, layout), outcome.refused->rowIndex + 1);
    }
    return WriteImage(context, kExitClean);
}

int Pin(Context &context)
{
    if (auto failed = LoadSingleImage(context))
        return *failed;
    if (auto refused = RefuseFaultyImage(context))
        return *refused;
    if (context.ws.IoPin == workspace::kNoPin)
        return Refuse(context, RefusalKind::NoPortBPin, "no port B pin is driven in this image");
    const int pin = *context.options.pin;
    if (pin != context.ws.IoPin) {
        const transform::PinMoveOutcome moved = transform::MovePin(context.ws, context.frontEnd,
            pin, context.options.force ? transform::Unproven::Move : transform::Unproven::Refuse);
        if (!moved.moved) {
            std::string places;
            for (const std::int64_t address : moved.computedWrites)
                places += (places.empty() ? "" : ", ")
                    + records::ToHex(static_cast<std::uint64_t>(address), 4);
            return Refuse(context, RefusalKind::UnprovenPinMove,
                "port B is also written from computed values at " + places
                    + ", so the pin may not move everywhere; --force moves it anyway");
        }
    }
    return WriteImage(context, kExitClean);
}

int Config(Context &context)
{
    if (auto failed = LoadSingleImage(context))
        return *failed;

    Workspace &ws = context.ws;
    if (ws.ConfigRow == 0)
        return Refuse(
            context, RefusalKind::NoConfigRecord, "the image has no configuration record");
    const int rowIndex = ws.ConfigRow - 1;
    if (editing::ChooseEditor(ws, rowIndex) != editing::Editor::Config)
        return Refuse(context, RefusalKind::ShortConfigRecord,
            "the configuration record on row " + std::to_string(ws.ConfigRow)
                + " does not hold a whole data word",
            ws.ConfigRow);
    // Start from what verification shows, as the configuration editor does.
    const editing::ConfigEdit edit = editing::LoadConfigEditor(ws, context.frontEnd, rowIndex);
    editing::ConfigSettings settings = edit.settings;
    const Options &options = context.options;
    if (options.oscillator)
        settings.CFG_OSC = std::string(editing::OscillatorName(*options.oscillator));
    settings.CFG_WDT = options.watchdog.value_or(settings.CFG_WDT);
    settings.CFG_PWRT = options.powerUpTimer.value_or(settings.CFG_PWRT);
    if (options.codeProtection) { // else a mixed protection field is kept
        settings.CFG_CP = *options.codeProtection;
        settings.CpKeptFrom.reset();
    }
    editing::ConfirmConfigEdit(ws, context.frontEnd, edit, settings);
    editing::AfterEditorClosed(ws, editing::Editor::Config);
    const int status = WriteImage(context, kExitClean);
    if (status != kExitClean || ws.Clean())
        return status;
    if (context.json)
        context.err << ImageDocument(context, nullptr);
    else
        context.err << ReportText(workspace::ErrorLogText(ws.Facts.faults));
    return kExitFaulty;
}

// Why a patch was refused, in one line.
std::string PatchRefusalText(const editing::Patch &patch, const editing::PatchRefused &refused)
{
    const std::string address = records::ToHex(static_cast<std::uint64_t>(patch.address), 4);
    const auto rows = [&refused] {
        std::string text;
        for (const int row : refused.rows)
            text += (text.empty() ? "" : " and ") + records::RowLabel(row).substr(0, 4);
        return text;
    };
    switch (refused.why) {
    case editing::PatchRefusal::DoesNotAssemble: {
        static constexpr const char *kFaults[] = {"nothing to assemble", "unknown mnemonic",
            "an operand is missing", "one operand too many", "not a number", "unknown name",
            "out of range"};
        std::string text =
            address + "=" + patch.text + ": " + kFaults[static_cast<int>(refused.assembly->fault)];
        if (!refused.assembly->operand.empty())
            text += " '" + refused.assembly->operand + "'";
        return text;
    }
    case editing::PatchRefusal::WideWord:
        return address + ": a program word has 14 bits; " + patch.text + " needs more";
    case editing::PatchRefusal::NoRecord:
        return address + ": no record holds this word";
    case editing::PatchRefusal::FilledTwice:
        return address + ": rows " + rows() + " both fill this word";
    case editing::PatchRefusal::FaultyRecord:
        return address + ": row " + rows() + ", which holds this word, has faults";
    }
    return address;
}

// ADDRESS=TEXT, the address in hex with or without 0x.
std::optional<editing::Patch> ReadPatch(const std::string &argument)
{
    const auto equals = argument.find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    std::string_view address = std::string_view(argument).substr(0, equals);
    if (address.size() > 2 && address[0] == '0' && (address[1] == 'x' || address[1] == 'X'))
        address.remove_prefix(2);
    if (address.empty() || address.size() > 4 || !records::IsHexNumber(address))
        return std::nullopt;
    return editing::Patch{
        static_cast<std::int64_t>(records::ReadHex(address)), argument.substr(equals + 1)};
}

int PatchImage(Context &context)
{
    std::vector<editing::Patch> patches;
    for (std::size_t i = 1; i < context.args.size(); ++i) {
        const auto patch = ReadPatch(context.args[i]);
        if (!patch)
            return UsageError(context.err,
                "PATCH takes ADDRESS=TEXT, the word address in hex: '" + context.args[i] + "'",
                "patch");
        patches.push_back(*patch);
    }
    if (auto failed = LoadSingleImage(context))
        return *failed;
    const editing::PatchOutcome outcome = editing::PatchWords(context.ws, patches);
    if (outcome.refused)
        return Refuse(context, RefusalKind::PatchRefused,
            PatchRefusalText(patches[outcome.refused->patch], *outcome.refused),
            outcome.refused->rows.empty() ? std::nullopt
                                          : std::optional<std::int64_t>(outcome.refused->rows[0]));
    workspace::Verify(context.ws); // as after any edit
    return WriteImage(context, context.ws.Clean() ? kExitClean : kExitFaulty);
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

// Runs one converter row as if the text were typed into the box and Enter pressed.
int ConvertKey(Context &context, keycode::Column column, const std::string &command)
{
    const std::string &row = context.args[1];
    if (row.size() != 1 || row[0] < '0' || row[0] > '6')
        return UsageError(context.err, "ROW must be a number from 0 to 6", command);
    auto report = [&context](const keycode::Notice &notice) {
        // The messages hold Latin-1 text (the degree sign); terminals expect UTF-8.
        context.err << "tarnwick-cli: " << Latin1Text(notice.text) << "\n";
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
// more than one, each block is headed by its name as head(1) heads files (unless headed is
// false, for lines that name their file themselves); the status is the worst of all.
int ForEachImage(Context &context, const std::function<void(Context &)> &print, bool headed = true)
{
    headed = headed && context.args.size() > 1 && !context.json;
    int worst = kExitClean;
    bool first = true;
    for (const std::string &path : context.args) {
        if (!LoadImage(context, path)) {
            worst = std::max(worst, kExitUsage);
            continue;
        }
        if (headed) {
            context.out << (first ? "" : "\n") << "==> "
                        << (path == StderrFrontEnd::kStandardStream ? "standard input"
                                                                    : EscapedName(path))
                        << " <==\n";
            first = false;
        }
        if (context.json)
            context.out << ImageDocument(context, nullptr);
        else
            print(context);
        worst = std::max(worst, context.ws.Clean() ? kExitClean : kExitFaulty);
    }
    return worst;
}

// "FILE:LINE: message" for each fault, the file's own line numbers (blank lines counted), which
// editors and CI annotations jump to; a missing end-of-file record is on the line after the last.
void PrintGnuErrors(Context &context)
{
    const std::string file = context.image == StderrFrontEnd::kStandardStream
        ? std::string("<stdin>")
        : EscapedName(context.image);
    for (const workspace::Fault &fault : context.ws.Facts.faults) {
        const std::int64_t line = fault.lineNumber.value_or(1);
        context.out << file << ':' << line << ": " << EscapedName(fault.message) << '\n';
    }
}

int Verify(Context &context)
{
    if (context.options.gnuErrors) {
        if (context.json)
            return UsageError(context.err, "--errors=gnu does not go with --json", "verify");
        return ForEachImage(context, PrintGnuErrors, false);
    }
    return ForEachImage(context,
        [](Context &c) { c.out << ReportText(workspace::ErrorLogText(c.ws.Facts.faults)); });
}

int Info(Context &context)
{
    return ForEachImage(context, [](Context &c) {
        for (const InfoValue &value : InfoValues(c.ws)) {
            // The chip only when asked for, so the output of scripts that give none stays as it
            // was.
            const std::string_view key = value.key;
            if ((key == "chip" || key == "wordsBeyondChip") && !c.options.chip)
                continue;
            // Words past the chosen chip's program memory, only when there are any.
            if (key == "wordsBeyondChip" && !c.ws.Facts.beyondChip)
                continue;
            PrintField(c.out, value.label, value.text);
        }
        PrintField(c.out, "Faults", std::to_string(c.ws.Facts.faults.size()));
    });
}

// "16c84 (the default), 16f83, 16f84 or 16f84a": every row of the chip table.
std::string ChipChoices(bool withDefault)
{
    std::string text;
    const std::size_t count = std::size(records::kChipRules);
    for (std::size_t i = 0; i < count; ++i) {
        text += i == 0 ? "" : (i + 1 == count ? " or " : ", ");
        text += records::kChipRules[i].option;
        if (i == 0 && withDefault)
            text += " (the default)";
    }
    return text;
}

// Reads an option's value into its typed member of Options; the usage error when it cannot.
using OptionReader = std::optional<std::string> (*)(Options &, const std::string &);

std::optional<bool> OnOffValue(const std::string &value)
{
    if (value == "on" || value == "off")
        return value == "on";
    return std::nullopt;
}

std::optional<std::string> ReadLayout(Options &options, const std::string &value)
{
    for (records::Layout layout : {records::Layout::Inhx8m, records::Layout::Inhx16}) {
        if (value == records::LayoutName(layout))
            options.layout = layout;
    }
    if (!options.layout)
        return "--to takes INHX8M or INHX16";
    return std::nullopt;
}

std::optional<std::string> ReadPin(Options &options, const std::string &value)
{
    if (value.size() != 1 || value[0] < '0' || value[0] > '7')
        return "--to takes a pin number from 0 to 7";
    options.pin = value[0] - '0';
    return std::nullopt;
}

std::optional<std::string> ReadErrors(Options &options, const std::string &value)
{
    if (value != "gnu")
        return "--errors takes gnu";
    options.gnuErrors = true;
    return std::nullopt;
}

std::optional<std::string> ReadOscillator(Options &options, const std::string &value)
{
    const records::ConfigField &field = records::kChipRules[0].oscillatorField();
    const records::ConfigSetting *setting = field.byMeaning(value);
    if (!setting)
        return "--osc takes LP, XT, HS or RC";
    options.oscillator = static_cast<workspace::Oscillator>(setting - field.settings.data());
    return std::nullopt;
}

std::optional<std::string> ReadWatchdog(Options &options, const std::string &value)
{
    options.watchdog = OnOffValue(value);
    return options.watchdog ? std::nullopt : std::optional<std::string>("--wdt takes on or off");
}

std::optional<std::string> ReadPowerUpTimer(Options &options, const std::string &value)
{
    options.powerUpTimer = OnOffValue(value);
    return options.powerUpTimer ? std::nullopt
                                : std::optional<std::string>("--pwrt takes on or off");
}

std::optional<std::string> ReadCodeProtection(Options &options, const std::string &value)
{
    options.codeProtection = OnOffValue(value);
    return options.codeProtection ? std::nullopt
                                  : std::optional<std::string>("--cp takes on or off");
}

std::optional<std::string> ReadChip(Options &options, const std::string &value)
{
    options.chip = records::ChipByOption(value);
    if (!options.chip)
        return "--chip takes " + ChipChoices(false);
    return std::nullopt;
}

std::optional<std::string> ReadOutput(Options &options, const std::string &value)
{
    if (value.empty())
        return "-o needs a file name (- for standard output)";
    options.output = value;
    return std::nullopt;
}

// How a command takes its arguments: the positionals by name, then options that take a value.
struct CommandOption
{
    const char *name, *value, *help;
    OptionReader read;
    bool required = false;
    // Values a completion offers, between blanks; empty: a file name (or nothing to offer).
    const char *values = "";
};

struct Command
{
    const char *name, *help;
    std::vector<const char *> positionals; // a trailing "..." takes one or more
    std::vector<const char *> positionalHelp;
    std::vector<CommandOption> options;
    bool json;
    int (*run)(Context &);
    bool force = false; // takes --force
};

constexpr const char *kImage = "the image file; - reads standard input";
constexpr const char *kImages = "the image files; - reads standard input";
constexpr const char *kRow = "the converter row, 0 to 6";

const CommandOption &ChipOption()
{
    static const std::string help =
        ChipChoices(true) + ": the rules the configuration word follows";
    static const std::string values = [] {
        std::string text;
        for (const records::ChipRules &rules : records::kChipRules)
            text += (text.empty() ? "" : " ") + std::string(rules.option);
        return text;
    }();
    static const CommandOption option = {
        "--chip", "CHIP", help.c_str(), ReadChip, false, values.c_str()};
    return option;
}

constexpr CommandOption kOutput = {"-o", "OUT",
    "write the result to OUT, replacing it only once whole; - is standard output", ReadOutput};

const std::vector<Command> &Commands()
{
    static const std::vector<Command> kCommands = {
        {"verify", "Print the error report of each IMAGE; exit 1 when one has faults.",
            {"IMAGE..."}, {kImages},
            {{"--errors", "gnu",
                "instead of the report, one line FILE:LINE: message per fault, as editors and "
                "CI annotations read them",
                ReadErrors, false, "gnu"}},
            true, Verify},
        {"info", "Print the layout, locations, settings and pin of each IMAGE.", {"IMAGE..."},
            {kImages}, {ChipOption()}, true, Info},
        {"convert",
            "Convert a clean image between INHX8M and INHX16; with --to, only when it is in the "
            "other layout, else write it unchanged.",
            {"IMAGE"}, {kImage},
            {{"--to", "LAYOUT", "the layout wanted: INHX8M or INHX16", ReadLayout, false,
                 "INHX8M INHX16"},
                kOutput},
            true, Convert},
        {"pin", "Move the firmware of a clean image to port B pin RB N.", {"IMAGE"}, {kImage},
            {{"--to", "N", "the pin, 0 to 7", ReadPin, true, "0 1 2 3 4 5 6 7"}, kOutput}, true,
            Pin, true},
        {"config", "Rebuild the configuration word from its settings.", {"IMAGE"}, {kImage},
            {{"--osc", "LP|XT|HS|RC", "the oscillator", ReadOscillator, false, "LP XT HS RC"},
                {"--wdt", "on|off", "the watchdog timer", ReadWatchdog, false, "on off"},
                {"--pwrt", "on|off", "the power-up timer", ReadPowerUpTimer, false, "on off"},
                {"--cp", "on|off", "code protection", ReadCodeProtection, false, "on off"},
                ChipOption(), kOutput},
            true, Config},
        {"disasm", "Write the disassembly listing (.Asm lines).", {"IMAGE"}, {kImage}, {kOutput},
            false, Disasm},
        {"patch",
            "Patch program words in place: each word's record gets the new word and a new "
            "checksum; all or nothing.",
            {"IMAGE", "PATCH..."},
            {kImage,
                "ADDRESS=TEXT: the word address in hex and one line of assembler, as "
                "0006=movlw 0x40 or 0x10=dw 0x1234"},
            {kOutput}, true, PatchImage},
        {"keycode", "Print the Vantrel key code of a 2-digit hex key in row ROW (0-6).",
            {"HEXKEY", "ROW"}, {"a 2-digit hex key", kRow}, {}, false, KeyCode},
        {"hexkey", "Print the hex key of a 4-digit Vantrel key code in row ROW (0-6).",
            {"KEYCODE", "ROW"}, {"a 4-digit Vantrel key code", kRow}, {}, false, HexKey},
    };
    return kCommands;
}

// The order the option values are checked in, so the first usage error named stays the one it
// always was: the chip and the output first, the command's own settings after standard input.
constexpr const char *kEarlyOptions[] = {"--chip", "-o", "--errors"};
constexpr const char *kLateOptions[] = {"--wdt", "--pwrt", "--cp", "--osc", "--to"};

} // namespace

std::vector<CommandSummary> CommandTable()
{
    std::vector<CommandSummary> table;
    for (const Command &command : Commands()) {
        CommandSummary summary{command.name, {}};
        for (const CommandOption &option : command.options)
            summary.options.push_back({option.name, option.values, option.value});
        if (command.json)
            summary.options.push_back({"--json", "", ""});
        if (command.force)
            summary.options.push_back({"--force", "", ""});
        summary.options.push_back({"--help", "", ""});
        table.push_back(std::move(summary));
    }
    return table;
}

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
        if (command.force)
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
    context.options.force = slot.force;
    for (std::size_t i = 0; i < command.positionals.size(); ++i) {
        if (slot.positionals[i].empty())
            context.args.push_back(slot.single[i]);
        context.args.insert(
            context.args.end(), slot.positionals[i].begin(), slot.positionals[i].end());
    }
    // Each given option read into its type, in the order its usage errors have always come.
    const auto readGiven = [&](std::string_view which) -> std::optional<std::string> {
        for (std::size_t i = 0; i < command.options.size(); ++i) {
            const CommandOption &option = command.options[i];
            if (which == option.name && slot.options[i]->count() > 0)
                return option.read(context.options, slot.values[option.name]);
        }
        return std::nullopt;
    };
    for (const char *early : kEarlyOptions) {
        if (auto problem = readGiven(early))
            return UsageError(err, *problem, name);
    }
    if (context.options.chip)
        context.chip = *context.options.chip;
    const auto stdinUses = std::count(
        context.args.begin(), context.args.end(), std::string(StderrFrontEnd::kStandardStream));
    if (stdinUses > 1 && name != "keycode" && name != "hexkey")
        return UsageError(err, "standard input (-) can be read only once", name);
    for (const char *late : kLateOptions) {
        if (auto problem = readGiven(late))
            return UsageError(err, *problem, name);
    }
    return command.run(context);
}

} // namespace tarnwick::cli
