// Facts in the main window's words.
#include "ui/presenter.h"

#include "core/editing/config_word.h"
#include "core/records/hex_text.h"

namespace tarnwick::ui {

namespace {

// Each byte becomes one Latin-1 character, so no byte is lost or rejected. The size is passed
// explicitly, so embedded zero bytes stay in the text.
QString Latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Four hex digits, or the text for none: a last location at word 0 reads as none too.
QString LocationText(const std::optional<std::int64_t> &location, const char *none)
{
    // A missing location or word 0 gives the "none" text; for example, 0x3FF gives "03FF".
    if (!location || *location == 0)
        return QString::fromLatin1(none);
    return Latin1(records::ToHex(static_cast<std::uint64_t>(*location), 4));
}

QString IdWordsText(const workspace::ImageFacts &facts)
{
    if (!facts.idWords)
        return QStringLiteral("No ID words");
    return Latin1(records::IdWordsText(facts.idWords->stored, facts.layout));
}

struct ActivityText
{
    workspace::Activity activity;
    const char *message;
    bool blue;
};

// Searched one entry at a time by TextOf; the blue flag marks the activities that StatusColour
// paints blue.
constexpr ActivityText kActivities[] = {
    {workspace::Activity::Idle, "Idle", false},
    {workspace::Activity::Opening, "Opening file", true},
    {workspace::Activity::Verifying, "Verifiing file", true},
    {workspace::Activity::Saving, "Saving file", true},
    {workspace::Activity::ChangingFormat, "Changing file format", true},
    {workspace::Activity::ChangingPin, "Changing I/O pin", true},
    {workspace::Activity::EditingRow, "Editing row", false},
    {workspace::Activity::EditingConfig, "Editing config row", false},
    {workspace::Activity::Disassembling, "Disassembing file", true},
    {workspace::Activity::ViewingDisassembly, "View disassembled code", false},
    {workspace::Activity::ConvertingKeys, "Hex / Vantrel conversion", false},
};

const ActivityText &TextOf(workspace::Activity activity)
{
    for (const ActivityText &text : kActivities) {
        if (text.activity == activity)
            return text;
    }
    // An activity missing from the table reads as "Idle", shown in black.
    return kActivities[0];
}

} // namespace

ShownFacts PresentFacts(const workspace::ImageFacts &facts)
{
    ShownFacts shown;
    // Unverified facts give the default ShownFacts: every text empty and every flag false.
    if (!facts.verified)
        return shown;
    shown.Format = Latin1(std::string(records::LayoutName(facts.layout)));
    shown.LastProgLoc = LocationText(facts.lastProgramWord, "No program words");
    shown.LastDataLoc = LocationText(facts.lastEepromAddress, "No data words");
    shown.IDWords = IdWordsText(facts);
    const editing::ConfigSettings settings = editing::ShownSettings(facts);
    shown.CFG_OSC = Latin1(settings.CFG_OSC);
    shown.CFG_CP = settings.CFG_CP;
    shown.CFG_PWRT = settings.CFG_PWRT;
    shown.CFG_WDT = settings.CFG_WDT;
    // CpMixed becomes true if any configuration word's protection is Mixed, and stays true once
    // set.
    for (const workspace::ConfigFacts &config : facts.configs)
        shown.CpMixed = shown.CpMixed || config.protection == records::CodeProtection::Mixed;
    return shown;
}

QString StatusText(workspace::Activity activity)
{
    return QStringLiteral(" Status : ") + QString::fromLatin1(TextOf(activity).message);
}

QColor StatusColour(workspace::Activity activity)
{
    return TextOf(activity).blue ? QColor(0, 0, 255) : QColor(0, 0, 0);
}

QString PatchRefusalText(const editing::PatchRefused &refused, std::int64_t address)
{
    // Row numbers are shown as four decimal digits, so 5 reads "0005".
    const auto rowText = [](int rowNumber) {
        return QStringLiteral("%1").arg(rowNumber, 4, 10, QLatin1Char('0'));
    };
    QString reason;
    switch (refused.why) {
    case editing::PatchRefusal::DoesNotAssemble: {
        const QString operand = refused.assembly ? Latin1(refused.assembly->operand) : QString();
        // A DoesNotAssemble refusal that carries no assembly details reads as an empty line.
        switch (refused.assembly ? refused.assembly->fault : disasm::AssemblyFault::Empty) {
        case disasm::AssemblyFault::Empty:
            reason = QStringLiteral("the line is empty");
            break;
        case disasm::AssemblyFault::UnknownMnemonic:
            reason = QStringLiteral("there is no instruction \"%1\"").arg(operand);
            break;
        case disasm::AssemblyFault::MissingOperand:
            reason = QStringLiteral("an operand is missing");
            break;
        case disasm::AssemblyFault::ExtraOperand:
            reason = QStringLiteral("\"%1\" is more than the instruction takes").arg(operand);
            break;
        case disasm::AssemblyFault::BadNumber:
            reason = QStringLiteral("\"%1\" is no number, name or label").arg(operand);
            break;
        case disasm::AssemblyFault::UnknownName:
            reason = QStringLiteral("the chip has no register or bit named \"%1\"").arg(operand);
            break;
        case disasm::AssemblyFault::OutOfRange:
            reason = QStringLiteral("%1 is out of range").arg(operand);
            break;
        }
        break;
    }
    case editing::PatchRefusal::WideWord:
        // Fourteen bits reach at most 0x3FFF, hence the bound of 4000 hex.
        reason = QStringLiteral("a program word has 14 bits, so it stays below 4000 hex");
        break;
    case editing::PatchRefusal::NoRecord:
        reason = QStringLiteral("no record holds it");
        break;
    case editing::PatchRefusal::FilledTwice: {
        QStringList rows;
        for (int rowNumber : refused.rows)
            rows << rowText(rowNumber);
        // "rows 0001 and 0002 both fill it"; three or more: "rows 0001, 0002 and 0005 all ..."
        const QString last = rows.isEmpty() ? QString() : rows.takeLast();
        // After takeLast, one remaining row means two in all, so rows 1 and 2 give "rows 0001 and
        // 0002 both fill it". Otherwise the remaining rows are joined with commas before "and".
        reason = rows.size() == 1
            ? QStringLiteral("rows %1 and %2 both fill it").arg(rows.front(), last)
            : QStringLiteral("rows %1 and %2 all fill it")
                  .arg(rows.join(QStringLiteral(", ")), last);
        break;
    }
    case editing::PatchRefusal::FaultyRecord:
        // When no row is given, the row number is left blank.
        reason = QStringLiteral("its record, row %1, is faulty")
                     .arg(refused.rows.empty() ? QString() : rowText(refused.rows.front()));
        break;
    }
    // The address is shown as four upper-case hex digits, so address 6 gives "Cannot patch word
    // 0006: no record holds it".
    return QStringLiteral("Cannot patch word %1: %2")
        .arg(QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper(), reason);
}

} // namespace tarnwick::ui
