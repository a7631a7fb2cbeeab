// The window program's command line, read with QCommandLineParser.
#include "ui/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "tarnwick/version.h"

namespace tarnwick::ui {

namespace {

// Qt decodes argv as UTF-8 and loses any name that is not, so the IMAGE is taken from argv
// itself: the first argument that is no option, or the first after "--", as the parser reads it.
std::optional<std::string> RawImageArgument(int argc, char **argv)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (!optionsEnded && std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument[0] == '-' && argument[1] != '\0')
            continue;
        return std::string(argument);
    }
    return std::nullopt;
}

// The full path, as the open dialog would give it.
std::string FullPath(const std::string &name)
{
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(name, error);
    return error ? name : full.string();
}

} // namespace

CommandLine ParseCommandLine(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lists, checks and edits Intel HEX images of 14-bit PIC mid-range chips."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("IMAGE"),
        QStringLiteral("The hex image to open; a name that begins with \"-\" follows \"--\"."),
        QStringLiteral("[IMAGE]"));

    CommandLine line;
    const QString usage = QStringLiteral("Usage: tarnwick [options] [IMAGE]\n");
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Error;
        line.text = QStringLiteral("tarnwick: ") + parser.errorText() + QLatin1Char('\n') + usage;
        return line;
    }
    // --help-all lists Qt's own options too; they are Qt's to describe, so both give this text.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        line.action = CommandLine::Action::Help;
        line.text = parser.helpText();
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        line.text = QStringLiteral("tarnwick ") + QString::fromLatin1(kVersion) + QLatin1Char('\n');
        return line;
    }
    if (parser.positionalArguments().size() > 1) {
        line.action = CommandLine::Action::Error;
        line.text = QStringLiteral("tarnwick: one IMAGE at most\n") + usage;
        return line;
    }
    if (const auto image = RawImageArgument(argc, argv))
        line.image = FullPath(*image);
    return line;
}

} // namespace tarnwick::ui
