// The disassembler window and the main window's Disassembler command.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <utility>

#include "core/workspace/workspace.h"
#include "scripted_prompter.h"
#include "ui/disasm_form.h"
#include "ui/main_form.h"
#include "ui/presenter.h"
#include "ui/twips.h"
#include "window_helpers.h"

using tarnwick::testing::LocalPath;
using tarnwick::testing::ScriptedPrompter;
using tarnwick::ui::Disasm;
using tarnwick::ui::MainForm;
namespace port = tarnwick::port;
namespace workspace = tarnwick::workspace;
using tarnwick::ui::StatusColour;
using tarnwick::ui::StatusText;

namespace {

// Examples folder supplied as a compile definition; paths below append "/name".
const QString kExamples = QStringLiteral(TARNWICK_EXAMPLES_DIR);

// The sample program's listing, decoded by hand.
const QStringList kBlinkListing = {QStringLiteral("Address\tOpCode\tValue"), QString(),
    QStringLiteral("L0000\tGOTO\tL0005"), QStringLiteral("L0001\tNOP"),
    QStringLiteral("L0002\tNOP"), QStringLiteral("L0003\tNOP"), QStringLiteral("L0004\tRETFIE"),
    QStringLiteral("L0005\tBSF\t0x03,5"), QStringLiteral("L0006\tMOVLW\t0xF7"),
    QStringLiteral("L0007\tTRIS\t0x06"), QStringLiteral("L0008\tBCF\t0x03,5"),
    QStringLiteral("L0009\tBSF\t0x06,3"), QStringLiteral("L000A\tCALL\tL0010"),
    QStringLiteral("L000B\tBCF\t0x06,3"), QStringLiteral("L000C\tCALL\tL0010"),
    QStringLiteral("L000D\tGOTO\tL0009"), QStringLiteral("L000E\tNOP"),
    QStringLiteral("L000F\tNOP"), QStringLiteral("L0010\tMOVLW\t0xFF"),
    QStringLiteral("L0011\tMOVWF\t0x0C"), QStringLiteral("L0012\tDECFSZ\t0x0C,1"),
    QStringLiteral("L0013\tGOTO\tL0012"), QStringLiteral("L0014\tRETURN"),
    QStringLiteral("     \tCONFIG ROW"), QStringLiteral("     \tID WORDS ROW"),
    QStringLiteral("     \tDATA ROW(S)")};

using Status = std::pair<QString, QColor>;

QStringList ListLines(const Disasm &window)
{
    // Reads every row of the listing's model in order. A missing list or model gives an empty
    // result.
    const auto *list = window.findChild<QListView *>(QStringLiteral("List1"));
    QStringList lines;
    const QAbstractItemModel *model = list ? list->model() : nullptr;
    for (int i = 0; model && i < model->rowCount(); ++i)
        lines.append(model->index(i, 0).data().toString());
    return lines;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

void Click(QWidget *parent, const char *name)
{
    auto *button = parent->findChild<QPushButton *>(QString::fromLatin1(name));
    // A failed check here returns only from this helper, with the failure recorded.
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// Qt Test calls init before and cleanup after each test function, so every test gets a fresh
// prompter and main window. m_statuses collects the status changes seen during runDisassembler.
class DisasmTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsTheProgramAndBringsTheStatusBack();
    void reopeningRebuildsFromTheCurrentRows();
    void listsAnAssembledImageAtItsAddresses();
    void saveWritesTheListingBesideTheImage();
    void saveReportsWhatStopsIt_data();
    void saveReportsWhatStopsIt();
    void commandRefuses_data();
    void commandRefuses();
    void faultyImageOpensOnYes();

private:
    // Triggers the Disassembler command; whileOpen runs inside the modal window, which is then
    // closed with Exit. Returns whether the window opened.
    bool runDisassembler(const std::function<void(Disasm &)> &whileOpen = {});
    void open(const QString &path) { m_main->openImage(LocalPath(path)); }

    // Owned here. It is deleted in cleanup after the main window, which holds a reference to it.
    ScriptedPrompter *m_prompter = nullptr;
    MainForm *m_main = nullptr;
    // Text and colour of each status, in the order they were set.
    std::vector<Status> m_statuses;
};

void DisasmTest::init()
{
    m_prompter = new ScriptedPrompter;
    // The prompter must exist first, because the window keeps a reference to it.
    m_main = new MainForm(*m_prompter);
    m_main->move(40, 30);
    m_main->show();
    // Exposure is awaited so geometry and visibility checks see a mapped window.
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    m_statuses.clear();
}

void DisasmTest::cleanup()
{
    m_main->workspace().Modified = false; // leave without the save question
    // The main window goes first, since it still refers to the prompter.
    delete m_main;
    delete m_prompter;
}

bool DisasmTest::runDisassembler(const std::function<void(Disasm &)> &whileOpen)
{
    const workspace::Workspace &ws = m_main->workspace();
    // Records each status change as text and colour. The hook is cleared after the trigger so it
    // never outlives this call's references.
    m_prompter->onStatusChanged = [this, &ws] {
        m_statuses.emplace_back(StatusText(ws.Status), StatusColour(ws.Status));
    };
    bool opened = false;
    QObject guard; // a timer left over when no window opens dies with it
    // A singleShot with a context object is dropped if that object is destroyed before it fires.
    // The zero delay makes it run in the first event loop after trigger, which is the modal Disasm
    // window's loop.
    QTimer::singleShot(0, &guard, [&] {
        auto *window = m_main->findChild<Disasm *>();
        // When the command refused, no Disasm child exists and nothing runs here.
        if (!window)
            return;
        opened = true;
        if (whileOpen)
            whileOpen(*window);
        // whileOpen may already have closed the window; Exit is clicked only if it is still
        // visible.
        if (window->isVisible())
            Click(window, "OK");
    });
    // trigger returns only after the modal window, if any, has closed.
    m_main->findChild<QAction *>(QStringLiteral("Disassembler"))->trigger();
    m_prompter->onStatusChanged = nullptr;
    return opened;
}

void DisasmTest::listsTheProgramAndBringsTheStatusBack()
{
    open(kExamples + QStringLiteral("/blink-inhx8m.hex"));
    auto *statusLine = m_main->findChild<QLabel *>(QStringLiteral("StatusLine"));
    QStringList lines;
    QString title, statusWhileOpen, exitText, exitTip, saveText, saveTip;
    Qt::WindowFlags flags;
    QSize size;
    QColor background;
    bool bold = false;
    QPoint windowCentre;
    // Everything is captured inside the window, because it no longer exists once runDisassembler
    // returns.
    const bool opened = runDisassembler([&](Disasm &window) {
        lines = ListLines(window);
        title = window.windowTitle();
        flags = window.windowFlags();
        size = window.size();
        background = window.palette().color(QPalette::Window);
        bold = window.font().bold();
        windowCentre = window.frameGeometry().center();
        statusWhileOpen = statusLine->text();
        const auto *exit = window.findChild<QPushButton *>(QStringLiteral("OK"));
        const auto *save = window.findChild<QPushButton *>(QStringLiteral("Save"));
        QVERIFY(exit && save);
        exitText = exit->text();
        exitTip = exit->toolTip();
        saveText = save->text();
        saveTip = save->toolTip();
    });
    QVERIFY(opened);
    QCOMPARE(lines, kBlinkListing);
    QCOMPARE(title, QStringLiteral("Tarnwick - Disassembler"));
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    // The expected size is given in twips and converted through TwipsSize.
    QCOMPARE(size, tarnwick::ui::TwipsSize(3645, 5205));
    QCOMPARE(background, QColor(0xC0, 0xC0, 0xC0));
    QVERIFY(bold);
    QCOMPARE(exitText, QStringLiteral("Exit"));
    QCOMPARE(exitTip, QStringLiteral("Exit"));
    QCOMPARE(saveText, QStringLiteral("Save"));
    QCOMPARE(saveTip, QStringLiteral("Save .asm file"));
    const QPoint mainCentre = m_main->frameGeometry().center();
    // Up to two pixels of combined x and y offset from the main window's centre are allowed.
    QVERIFY2((windowCentre - mainCentre).manhattanLength() <= 2,
        qPrintable(QStringLiteral("window centre %1,%2, main centre %3,%4")
                       .arg(windowCentre.x())
                       .arg(windowCentre.y())
                       .arg(mainCentre.x())
                       .arg(mainCentre.y())));

    QCOMPARE(statusWhileOpen, QStringLiteral(" Status : View disassembled code"));
    // Three changes in order: blue while disassembling, black while viewing, then idle after Exit.
    const std::vector<Status> expected = {{" Status : Disassembing file", QColor(0, 0, 255)},
        {" Status : View disassembled code", QColor(0, 0, 0)}, {" Status : Idle", QColor(0, 0, 0)}};
    QVERIFY(m_statuses == expected);
    QCOMPARE(statusLine->text(), QStringLiteral(" Status : Idle"));
    QVERIFY(m_prompter->questions.empty());
    // Closing must also delete the window, not just hide it.
    QVERIFY(!m_main->findChild<Disasm *>()); // the window and its list are gone
}

void DisasmTest::reopeningRebuildsFromTheCurrentRows()
{
    open(kExamples + QStringLiteral("/blink-inhx16.hex"));
    QStringList first, second;
    // The second run must rebuild from the rows, not reuse the first listing.
    QVERIFY(runDisassembler([&](Disasm &window) { first = ListLines(window); }));
    QCOMPARE(first, kBlinkListing);

    // Row 3 now holds one word, MOVLW 0x00.
    m_main->workspace().Rows.replace(2, "0003  :010010003000BF");
    QVERIFY(runDisassembler([&](Disasm &window) { second = ListLines(window); }));
    QStringList expected = kBlinkListing.mid(0, 18);
    expected << QStringLiteral("L0010\tMOVLW\t0x00") << kBlinkListing.mid(23);
    QCOMPARE(second, expected);
}

void DisasmTest::listsAnAssembledImageAtItsAddresses()
{
    // gpasm's INHX32 build of a program with an interrupt vector and a table at 0100: no line
    // for its extended address record, and each word at the address gpasm's listing gives.
    open(QStringLiteral(TARNWICK_TEST_DATA_DIR "/gpasm/interrupt-vector-inhx32.hex"));
    QStringList lines;
    QVERIFY(runDisassembler([&](Disasm &window) { lines = ListLines(window); }));
    // Addresses jump from L0000 to L0004 and from L000F to L0100, following the words actually
    // present in the image.
    const QStringList expected = {QStringLiteral("Address\tOpCode\tValue"), QString(),
        QStringLiteral("L0000\tGOTO\tL0007"), QStringLiteral("L0004\tBCF\t0x0B,2"),
        QStringLiteral("L0005\tINCF\t0x0C,1"), QStringLiteral("L0006\tRETFIE"),
        QStringLiteral("L0007\tBSF\t0x03,5"), QStringLiteral("L0008\tMOVLW\t0x07"),
        QStringLiteral("L0009\tMOVWF\t0x01"), QStringLiteral("L000A\tBCF\t0x03,5"),
        QStringLiteral("L000B\tMOVLW\t0xA0"), QStringLiteral("L000C\tMOVWF\t0x0B"),
        QStringLiteral("L000D\tMOVF\t0x0C,0"), QStringLiteral("L000E\tCALL\tL0100"),
        QStringLiteral("L000F\tGOTO\tL000D"), QStringLiteral("L0100\tANDLW\t0x03"),
        QStringLiteral("L0101\tADDWF\t0x02,1"), QStringLiteral("L0102\tRETLW\t0x01"),
        QStringLiteral("L0103\tRETLW\t0x02"), QStringLiteral("L0104\tRETLW\t0x04"),
        QStringLiteral("L0105\tRETLW\t0x08"), QStringLiteral("     \tCONFIG ROW"),
        QStringLiteral("     \tID WORDS ROW"), QStringLiteral("     \tDATA ROW(S)")};
    QCOMPARE(lines, expected);
}

void DisasmTest::saveWritesTheListingBesideTheImage()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The dot in the folder name checks that only the file's own extension is replaced, giving
    // rev.2/prog.Asm.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("rev.2")));
    const QString image = folder.filePath(QStringLiteral("rev.2/prog.hex"));
    QVERIFY(QFile::copy(kExamples + QStringLiteral("/blink-inhx8m.hex"), image));
    open(image);

    QByteArray afterFirstSave;
    bool stayedOpen = false;
    QVERIFY(runDisassembler([&](Disasm &window) {
        Click(&window, "Save");
        afterFirstSave = FileBytes(folder.filePath(QStringLiteral("rev.2/prog.Asm")));
        // A second save overwrites the listing with the same bytes and must leave the window open.
        Click(&window, "Save");
        stayedOpen = window.isVisible();
    }));
    QByteArray expected;
    // The saved listing omits the header and blank line, with each line in Latin-1 ending in CR
    // LF.
    for (const QString &line : kBlinkListing.mid(2))
        expected += line.toLatin1() + "\r\n";
    QCOMPARE(afterFirstSave, expected);
    QCOMPARE(FileBytes(folder.filePath(QStringLiteral("rev.2/prog.Asm"))), expected);
    QVERIFY(stayedOpen);
    QVERIFY(m_prompter->questions.empty());
    // Hidden files are listed too, so any leftover temporary or backup file would show up here.
    QCOMPARE(QDir(folder.filePath(QStringLiteral("rev.2"))).entryList(QDir::Files | QDir::Hidden),
        QStringList({QStringLiteral("prog.Asm"), QStringLiteral("prog.hex")}));
    QCOMPARE(m_main->workspace().Status, workspace::Activity::Idle);
}

void DisasmTest::saveReportsWhatStopsIt_data()
{
    QTest::addColumn<QString>("imageName");
    QTest::addColumn<bool>("folderInTheWay");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder where the listing goes")
        << QStringLiteral("prog.hex") << true << QStringLiteral("it is a folder, not a file");
    // Naming the image prog.Asm makes its listing path the image itself.
    QTest::newRow("an image named like its listing") << QStringLiteral(
        "prog.Asm") << false << QStringLiteral("the listing would replace the image file itself");
}

void DisasmTest::saveReportsWhatStopsIt()
{
    QFETCH(QString, imageName);
    QFETCH(bool, folderInTheWay);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString image = folder.filePath(imageName);
    QVERIFY(QFile::copy(kExamples + QStringLiteral("/blink-inhx8m.hex"), image));
    // A folder named prog.Asm stands where the listing would go.
    if (folderInTheWay)
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("prog.Asm")));
    open(image);
    // Kept so the image can be checked as untouched after the refused save.
    const QByteArray imageBytes = FileBytes(image);

    bool stayedOpen = false;
    QVERIFY(runDisassembler([&](Disasm &window) {
        Click(&window, "Save");
        stayedOpen = window.isVisible();
    }));
    QVERIFY(stayedOpen);
    QCOMPARE(m_prompter->questions.size(), std::size_t(1));
    const auto &message = m_prompter->questions.front();
    // The message is the listing path, a newline, then the reason.
    QCOMPARE(QString::fromLocal8Bit(message.text),
        QStringLiteral("Cannot save ") + folder.filePath(QStringLiteral("prog.Asm"))
            + QStringLiteral("\n") + reason);
    QCOMPARE(message.buttons, port::Buttons::Ok);
    QCOMPARE(message.icon, port::Icon::Critical);
    QCOMPARE(FileBytes(image), imageBytes);
    // The entry count is the image plus the blocking folder when present, otherwise only the
    // image, so nothing new was written.
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                 .size(),
        folderInTheWay ? 2 : 1);
}

void DisasmTest::commandRefuses_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("text");
    QTest::addColumn<port::Buttons>("buttons");
    QTest::addColumn<port::Icon>("icon");
    // With no image open the command only reports with an OK box.
    QTest::newRow("no image") << QString() << QStringLiteral("Nothing to disassemble")
                              << port::Buttons::Ok << port::Icon::Exclamation;
    QTest::newRow("faulty image, No")
        << QStringLiteral("faulty-inhx8m.hex")
        << QStringLiteral(
               "Error in file : disassembled code should be incorrect . Disassemble aniway ?")
        << port::Buttons::YesNo << port::Icon::None;
}

void DisasmTest::commandRefuses()
{
    QFETCH(QString, image);
    QFETCH(QString, text);
    QFETCH(port::Buttons, buttons);
    QFETCH(port::Icon, icon);
    if (!image.isEmpty())
        open(kExamples + QStringLiteral("/") + image);
    // Answers the faulty image's Yes/No question with No.
    m_prompter->answers.push_back(port::Answer::No);
    // Without whileOpen, the result only tells whether a Disasm window appeared.
    QVERIFY(!runDisassembler());
    QCOMPARE(m_prompter->questions.size(), std::size_t(1));
    QCOMPARE(QString::fromLatin1(m_prompter->questions.front().text), text);
    QCOMPARE(m_prompter->questions.front().buttons, buttons);
    QCOMPARE(m_prompter->questions.front().icon, icon);
    // No status hook call means the status never changed during the refusal.
    QVERIFY(m_statuses.empty());
}

void DisasmTest::faultyImageOpensOnYes()
{
    open(kExamples + QStringLiteral("/faulty-inhx8m.hex"));
    // Precondition: this example must have faults, or no question would be asked.
    QVERIFY(!m_main->workspace().Facts.faults.empty());
    m_prompter->answers.push_back(port::Answer::Yes);
    QStringList lines;
    QVERIFY(runDisassembler([&](Disasm &window) { lines = ListLines(window); }));
    QCOMPARE(m_prompter->questions.size(), std::size_t(1));
    QVERIFY(lines.size() > 3);
    // Only the header, the blank line and the first instruction are compared.
    QCOMPARE(lines.mid(0, 3), kBlinkListing.mid(0, 3));
    QCOMPARE(m_main->workspace().Status, workspace::Activity::Idle);
}

QTEST_MAIN(DisasmTest)
#include "disasm_test.moc"
