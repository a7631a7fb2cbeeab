// The window program's command line: help, version, one IMAGE as the bytes the system gave.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "scripted_prompter.h"
#include "tarnwick/version.h"
#include "ui/command_line.h"
#include "ui/main_form.h"
#include "window_helpers.h"

using tarnwick::testing::ScriptedPrompter;
using tarnwick::ui::CommandLine;
using tarnwick::ui::MainForm;
using tarnwick::ui::ParseCommandLine;

namespace {

// Builds an argv of pointers into the strings. The arguments are taken by value, so the strings
// outlive the ParseCommandLine call that reads the pointers.
CommandLine Parse(std::vector<std::string> arguments)
{
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The form a relative IMAGE is expected to take: the working folder and the name joined by one
// slash.
std::string InCurrentFolder(const std::string &name)
{
    return std::filesystem::current_path().string() + "/" + name;
}

// Written byte for byte into the test file. After opening it, the window must show two rows and no
// faults.
const char kImage[] = ":02000000168313034F\r\n:00000001FF\r\n";

} // namespace

// Registers the Action enum so it can be a data column and be read back by QFETCH.
Q_DECLARE_METATYPE(CommandLine::Action)

class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void readsTheArguments_data();
    void readsTheArguments();
    void imageKeepsTheBytesOfItsName_data();
    void imageKeepsTheBytesOfItsName();
    void programAnswersHelpAndVersionWithoutAWindow_data();
    void programAnswersHelpAndVersionWithoutAWindow();
};

void CommandLineTest::readsTheArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("image"); // empty: none
    QTest::addColumn<QString>("textStart");

    using Action = CommandLine::Action;
    QTest::newRow("no image") << QStringList{} << Action::Run << QString() << QString();
    QTest::newRow("relative name")
        << QStringList{"blink.hex"} << Action::Run << "blink.hex" << QString();
    QTest::newRow("absolute name")
        << QStringList{"/tmp/blink.hex"} << Action::Run << "/tmp/blink.hex" << QString();
    // "--" ends option parsing, so a name that starts with a dash is taken as IMAGE. Without it,
    // the same name is refused, as the Error row below shows.
    QTest::newRow("leading dash after --")
        << QStringList{"--", "-blink.hex"} << Action::Run << "-blink.hex" << QString();
    QTest::newRow("-- alone") << QStringList{"--"} << Action::Run << QString() << QString();
    QTest::newRow("--help") << QStringList{"--help"} << Action::Help << QString() << "Usage: ";
    QTest::newRow("-h") << QStringList{"-h"} << Action::Help << QString() << "Usage: ";
    QTest::newRow("--help-all") << QStringList{"--help-all"} << Action::Help << QString()
                                << "Usage: ";
    // The version text must begin with the program name, a space, kVersion and a newline.
    QTest::newRow("--version") << QStringList{"--version"} << Action::Version << QString()
                               << QStringLiteral("tarnwick ")
            + QString::fromLatin1(tarnwick::kVersion) + "\n";
    QTest::newRow("leading dash without --")
        << QStringList{"-blink.hex"} << Action::Error << QString() << "tarnwick: Unknown option";
    // A second IMAGE makes the whole line an error rather than being ignored.
    QTest::newRow("two images") << QStringList{"a.hex", "b.hex"} << Action::Error << QString()
                                << "tarnwick: one IMAGE at most";
}

void CommandLineTest::readsTheArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, image);
    QFETCH(QString, textStart);

    // The program name comes first, as in a real argv, so only the entries after it count as
    // arguments.
    std::vector<std::string> argv = {"tarnwick"};
    for (const QString &argument : arguments)
        argv.push_back(argument.toStdString());
    const CommandLine line = Parse(argv);
    QCOMPARE(line.action, action);
    // An empty image column requires that no image is parsed at all. Otherwise an absolute name
    // must come back unchanged, and a relative one joined to the current folder.
    if (image.isEmpty()) {
        QVERIFY(!line.image);
    } else {
        QVERIFY(line.image);
        const std::string name = image.toStdString();
        QCOMPARE(*line.image, name.front() == '/' ? name : InCurrentFolder(name));
    }
    // An empty textStart matches any text, so rows without a text expectation check nothing here.
    QVERIFY2(line.text.startsWith(textStart), qPrintable(line.text));
}

void CommandLineTest::imageKeepsTheBytesOfItsName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("dashes");
    // A lone byte that is not valid UTF-8. It shows that the name is passed on as bytes, with no
    // text decoding on the way.
    QTest::newRow("Latin-1 byte, not UTF-8") << QByteArray("caf\xE9.hex") << false;
    QTest::newRow("UTF-8") << QByteArray("pr\xC3\xBC"
                                         "fung.hex")
                           << false;
    QTest::newRow("leading dash") << QByteArray("-image.hex") << true;
}

void CommandLineTest::imageKeepsTheBytesOfItsName()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, dashes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // encodeName gives the folder as the system's file-name bytes. The raw bytes of the name are
    // appended unchanged.
    const std::string path = QFile::encodeName(dir.path()).toStdString() + "/" + name.toStdString();
    // Written through the bytes, since a name that is not UTF-8 does not survive QString.
    FILE *out = std::fopen(path.c_str(), "wb");
    QVERIFY(out);
    std::fputs(kImage, out);
    std::fclose(out);

    std::vector<std::string> argv = {"tarnwick"};
    // Only the leading-dash row needs "--", since without it the name would be read as an option.
    if (dashes)
        argv.push_back("--");
    argv.push_back(path);
    const CommandLine line = Parse(argv);
    QCOMPARE(line.action, CommandLine::Action::Run);
    QVERIFY(line.image);
    QCOMPARE(*line.image, path);

    // Opening the parsed name shows that the byte string reaches the file: CurrentPath keeps it
    // exactly, and the two records load without faults.
    ScriptedPrompter prompter;
    MainForm window(prompter);
    window.openImage(*line.image);
    QCOMPARE(window.workspace().CurrentPath, path);
    QCOMPARE(window.workspace().RowCount(), 2);
    QVERIFY(window.workspace().Facts.faults.empty());
}

void CommandLineTest::programAnswersHelpAndVersionWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: " << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QStringLiteral("tarnwick ") + tarnwick::kVersion + "\n"
                               << QString();
    QTest::newRow("unknown option")
        << QStringList{"--help-me"} << 2 << QString() << "tarnwick: Unknown option 'help-me'.";
}

void CommandLineTest::programAnswersHelpAndVersionWithoutAWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // Runs the built program as a child process, so the exit code and the real standard output and
    // error are checked.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name)); // no display: no window may open
    // The child gets the test's environment minus the display variables; a normal exit without a
    // display shows the answer came without opening a window.
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TARNWICK_PROGRAM), arguments);
    // Allows ten seconds. A timeout fails the test instead of leaving it hanging.
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // Exit code 2 is expected for an unknown option, and 0 for help and version.
    QCOMPARE(program.exitCode(), exitCode);
    const QString stdoutText = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString stderrText = QString::fromLocal8Bit(program.readAllStandardError());
    // An empty expectation requires the stream to be empty. A non-empty one only requires the
    // stream to begin with it.
    QVERIFY2(stdoutText.startsWith(out) && (!out.isEmpty() || stdoutText.isEmpty()),
        qPrintable(stdoutText));
    QVERIFY2(stderrText.startsWith(err) && (!err.isEmpty() || stderrText.isEmpty()),
        qPrintable(stderrText));
}

QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
