// The program window: opened from View, lines, labels and gaps, the data words, patching a line
// as one undo step, refusals, selection both ways, its place remembered, following the rows.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "modal_driver.h"
#include "scripted_prompter.h"
#include "ui/main_form.h"
#include "ui/memory_map_form.h"
#include "window_helpers.h"

using tarnwick::testing::Child;
using tarnwick::testing::Example;
using tarnwick::testing::LocalPath;
using tarnwick::testing::ModalDriver;
using tarnwick::testing::ScriptedPrompter;
using tarnwick::testing::WriteImage;
using tarnwick::ui::MainForm;

namespace {

// examples/blink-inhx8m.hex, row 1 with word 0006 (F7 30: movlw 0xF7) made 3040 (40 30): the
// data sum falls by F7 - 40 = B7, so the checksum rises from 94 to 94 + B7 = 14B, kept as 4B.
const QString kRow1 = QStringLiteral(":10000000052800000000000009008316F730660094");
const QString kPatchedRow1 = QStringLiteral(":1000000005280000000000000900831640306600"
                                            "4B");

} // namespace

class ProgramViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsLinesLabelsAndTheDataWords();
    void showsAGapBetweenWordsApart();
    void typingAnInstructionPatchesTheRecord_data();
    void typingAnInstructionPatchesTheRecord();
    void aNewBranchTargetGetsItsLabel();
    void refusalChangesNothing_data();
    void refusalChangesNothing();
    void selectionFollowsBothWays();
    void selectionFollowsTheMemoryMap();
    void comesBackWhereItWasLeft();
    void followsARowEditInTheMainWindow();
    void followsTheChipChosen();

private:
    void open(const QString &path)
    {
        m_window = std::make_unique<MainForm>(m_prompter);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->openImage(LocalPath(path));
    }
    QString copyOfBlink()
    {
        const QString copy = m_dir->filePath(QStringLiteral("blink.hex"));
        QFile::remove(copy);
        if (!QFile::copy(Example("blink-inhx8m.hex"), copy))
            qFatal("cannot copy the example");
        QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return copy;
    }
    // View > Program with the mouse, as a user opens it.
    QWidget *openProgram()
    {
        tarnwick::testing::ChooseFromMenu(*m_window, "View", "Program");
        auto *program = Child<QWidget>(m_window.get(), "Program");
        if (!QTest::qWaitForWindowExposed(program))
            qFatal("the program window did not show");
        return program;
    }
    QTableWidget *table() { return Child<QTableWidget>(m_window.get(), "ProgramLines"); }
    QListView *list() { return Child<QListView>(m_window.get(), "ListFile"); }
    QString rowText(int rowIndex) { return list()->model()->index(rowIndex, 0).data().toString(); }
    // Each line of the table: its cells joined by " | ", a label or gap as its one cell.
    QStringList lines()
    {
        QStringList shown;
        for (int r = 0; r < table()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table()->columnCount(); ++c) {
                if (QTableWidgetItem *item = table()->item(r, c))
                    cells << item->text();
            }
            shown << cells.join(QStringLiteral(" | "));
        }
        return shown;
    }
    int tableRowOf(const QString &address)
    {
        for (int r = 0; r < table()->rowCount(); ++r) {
            if (table()->item(r, 0)->text() == address && table()->columnSpan(r, 0) == 1)
                return r;
        }
        qFatal("no line for %s", qPrintable(address));
    }
    void clickCell(int tableRow, int column)
    {
        const QRect rect = table()->visualItemRect(table()->item(tableRow, column));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Selects a line, opens its cell's editor with F2 (or a double click), types over it and
    // presses Enter.
    void typeOver(
        const QString &address, int column, const QString &typed, bool doubleClick = false)
    {
        const int tableRow = tableRowOf(address);
        clickCell(tableRow, column);
        if (doubleClick) {
            const QRect rect = table()->visualItemRect(table()->item(tableRow, column));
            QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, rect.center());
        } else {
            QTest::keyClick(table(), Qt::Key_F2);
        }
        auto *editor = table()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->selectedText(), editor->text()); // typing replaces the whole cell
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view hands the text over once the key's event is done.
        QTRY_VERIFY(!table()->indexWidget(table()->currentIndex()));
    }
    void pressInMainWindow(QKeyCombination keys)
    {
        m_window->activateWindow();
        QTRY_VERIFY(m_window->isActiveWindow());
        QTest::keyClick(list(), keys.key(), keys.keyboardModifiers());
    }

    QTemporaryDir m_settings;
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedPrompter m_prompter;
    std::unique_ptr<MainForm> m_window;
};

void ProgramViewTest::initTestCase()
{
    // What the window remembers goes to a folder of the test's own, never the user's.
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
}

void ProgramViewTest::init()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarnwick"),
        QStringLiteral("tarnwick"))
        .clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_prompter = ScriptedPrompter();
}

void ProgramViewTest::cleanup()
{
    m_window.reset();
    m_dir.reset();
}

void ProgramViewTest::showsLinesLabelsAndTheDataWords()
{
    open(copyOfBlink());
    openProgram();
    // Labels at the vectors and where GOTO 005, CALL 010, GOTO 009 and GOTO 012 land. The bank
    // set at 005 is unknown again past the label at 009, so register 06 stays a number there.
    const QStringList expected = {
        "L0000:",
        "0000 | 2805 | goto L0005",
        "0001 | 0000 | nop",
        "0002 | 0000 | nop",
        "0003 | 0000 | nop",
        "L0004:",
        "0004 | 0009 | retfie",
        "L0005:",
        "0005 | 1683 | bsf STATUS,RP0",
        "0006 | 30F7 | movlw 0xF7",
        "0007 | 0066 | tris PORTB",
        "0008 | 1283 | bcf STATUS,RP0",
        "L0009:",
        "0009 | 1586 | bsf 0x06,3",
        "000A | 2010 | call L0010",
        "000B | 1186 | bcf 0x06,3",
        "000C | 2010 | call L0010",
        "000D | 2809 | goto L0009",
        "000E | 0000 | nop",
        "000F | 0000 | nop",
        "L0010:",
        "0010 | 30FF | movlw 0xFF",
        "0011 | 008C | movwf 0x0C",
        "L0012:",
        "0012 | 0B8C | decfsz 0x0C,f",
        "0013 | 2812 | goto L0012",
        "0014 | 0008 | return",
    };
    QCOMPARE(lines(), expected);
    // 3FF9 on a PIC16C84, where bit 3 at 1 turns the power-up timer on.
    QCOMPARE(Child<QPlainTextEdit>(m_window.get(), "ProgramData")->toPlainText(),
        QStringLiteral("Configuration word: _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF\n"
                       "ID words: 0001 0002 0003 0004\n"
                       "EEPROM data:\n"
                       "  2100: 12 34 56 78 -- -- -- --"));
}

void ProgramViewTest::showsAGapBetweenWordsApart()
{
    // GOTO 005 at word 000 and RETURN at word 005 (byte address 000A); a configuration word no
    // symbols write (bit 13 at 0) and no ID words or EEPROM data.
    const QString path = WriteImage(QDir(m_dir->path()),
        {":020000000528D1", ":02000A000800EC", ":02400E00F91F98", ":00000001FF"});
    QVERIFY(!path.isEmpty());
    open(path);
    openProgram();
    QCOMPARE(lines(),
        QStringList(
            {"L0000:", "0000 | 2805 | goto L0005", "...", "L0005:", "0005 | 0008 | return"}));
    QCOMPARE(Child<QPlainTextEdit>(m_window.get(), "ProgramData")->toPlainText(),
        QStringLiteral("Configuration word: 1FF9\nID words: none\nEEPROM data: none"));
}

void ProgramViewTest::typingAnInstructionPatchesTheRecord_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("instruction, F2") << 2 << "movlw 0x40" << false;
    QTest::newRow("instruction, double click") << 2 << "movlw 0x40" << true;
    QTest::newRow("word, F2") << 1 << "3040" << false;
}

void ProgramViewTest::typingAnInstructionPatchesTheRecord()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(bool, doubleClick);
    open(copyOfBlink());
    openProgram();
    QCOMPARE(rowText(0), QStringLiteral("0001  ") + kRow1);

    typeOver(QStringLiteral("0006"), column, typed, doubleClick);
    QVERIFY(m_prompter.questions.empty());
    QCOMPARE(rowText(0), QStringLiteral("0001  ") + kPatchedRow1);
    QVERIFY(m_window->workspace().Facts.faults.empty());
    QVERIFY(m_window->workspace().Modified);
    QCOMPARE(
        lines().at(tableRowOf(QStringLiteral("0006"))), QStringLiteral("0006 | 3040 | movlw 0x40"));
    auto *undo = Child<QAction>(m_window.get(), "Undo");
    QCOMPARE(undo->text(), QStringLiteral("Undo Patch 0006"));

    pressInMainWindow(Qt::ControlModifier | Qt::Key_Z);
    QCOMPARE(rowText(0), QStringLiteral("0001  ") + kRow1);
    QCOMPARE(
        lines().at(tableRowOf(QStringLiteral("0006"))), QStringLiteral("0006 | 30F7 | movlw 0xF7"));
    QVERIFY(!m_window->workspace().Modified);
    QVERIFY(!undo->isEnabled()); // the patch was one step
}

void ProgramViewTest::aNewBranchTargetGetsItsLabel()
{
    open(copyOfBlink());
    openProgram();
    // 2807 is 07 28 in the record: the data sum falls by (F7 + 30) - (07 + 28) = F8, so the
    // checksum rises from 94 to 18C, kept as 8C.
    typeOver(QStringLiteral("0006"), 2, QStringLiteral("goto L0007"));
    QVERIFY(m_prompter.questions.empty());
    QCOMPARE(rowText(0), QStringLiteral("0001  :10000000052800000000000009008316072866008C"));
    const int line = tableRowOf(QStringLiteral("0006"));
    QCOMPARE(lines().mid(line, 3),
        QStringList({"0006 | 2807 | goto L0007", "L0007:", "0007 | 0066 | tris PORTB"}));
}

void ProgramViewTest::refusalChangesNothing_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QStringList blink = {kRow1, ":100010008312861510208611102009280000000088",
        ":0A002000FF308C008C0B1228080042", ":00000001FF"};
    QTest::newRow("unknown mnemonic") << blink << "0006" << 2 << "frob"
                                      << "Cannot patch word 0006: there is no instruction \"frob\"";
    QTest::newRow("literal too wide") << blink << "0006" << 2 << "movlw 0x100"
                                      << "Cannot patch word 0006: 0x100 is out of range";
    QTest::newRow("unknown name")
        << blink << "0006" << 2 << "bsf PORTX,1"
        << "Cannot patch word 0006: the chip has no register or bit named \"PORTX\"";
    QTest::newRow("word of 14 bits")
        << blink << "0006" << 1 << "4000"
        << "Cannot patch word 0006: a program word has 14 bits, so it stays below 4000 hex";
    // Two records fill word 000; the later one's word is shown.
    QTest::newRow("filled twice") << QStringList{":020000000528D1", ":020000000628D0",
        ":00000001FF"} << "0000" << 2
                                  << "nop"
                                  << "Cannot patch word 0000: rows 0001 and 0002 both fill it";
    QTest::newRow("filled three times")
        << QStringList{":020000000528D1", ":020000000628D0", ":020000000728CF", ":00000001FF"}
        << "0000" << 2 << "nop"
        << "Cannot patch word 0000: rows 0001, 0002 and 0003 all fill it";
    // Row 2 covers word 000 too, but its checksum is wrong.
    QTest::newRow("faulty record")
        << QStringList{":020000000528D1", ":020000000628D1", ":00000001FF"} << "0000" << 2 << "nop"
        << "Cannot patch word 0000: its record, row 0002, is faulty";
}

void ProgramViewTest::refusalChangesNothing()
{
    QFETCH(QStringList, records);
    QFETCH(QString, address);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    const QString path = WriteImage(QDir(m_dir->path()), records);
    QVERIFY(!path.isEmpty());
    open(path);
    openProgram();
    const QStringList linesBefore = lines();
    const bool modifiedBefore = m_window->workspace().Modified;

    typeOver(address, column, typed);
    QCOMPARE(m_prompter.questions.size(), std::size_t{1});
    QCOMPARE(QString::fromLatin1(m_prompter.lastText().c_str()), message);
    QCOMPARE(m_prompter.questions.back().buttons, tarnwick::port::Buttons::Ok);
    QCOMPARE(m_prompter.questions.back().icon, tarnwick::port::Icon::Exclamation);
    for (int i = 0; i < records.size(); ++i)
        QCOMPARE(
            rowText(i), QStringLiteral("%1  ").arg(i + 1, 4, 10, QLatin1Char('0')) + records[i]);
    QCOMPARE(lines(), linesBefore);
    QCOMPARE(m_window->workspace().Modified, modifiedBefore);
    QVERIFY(!Child<QAction>(m_window.get(), "Undo")->isEnabled());
}

void ProgramViewTest::selectionFollowsBothWays()
{
    open(copyOfBlink());
    openProgram();
    // A line of the second record (words 008-00F) selects row 2.
    clickCell(tableRowOf(QStringLiteral("000B")), 2);
    QCOMPARE(list()->currentIndex().row(), 1);
    QCOMPARE(m_window->workspace().SelectedRow, 1);

    // Row 3 (words 010-014) selects its first line, 0010, not its label.
    const QRect rect = list()->visualRect(list()->model()->index(2, 0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(table()->currentRow(), tableRowOf(QStringLiteral("0010")));
    // A row that holds no program word leaves the line as it was.
    const QRect idRow = list()->visualRect(list()->model()->index(3, 0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, idRow.center());
    QCOMPARE(table()->currentRow(), tableRowOf(QStringLiteral("0010")));

    // Picking another line of the row selected keeps that line.
    clickCell(tableRowOf(QStringLiteral("0013")), 0);
    QCOMPARE(list()->currentIndex().row(), 2);
    QCOMPARE(table()->currentRow(), tableRowOf(QStringLiteral("0013")));
}

void ProgramViewTest::selectionFollowsTheMemoryMap()
{
    open(copyOfBlink());
    openProgram();
    // View > Memory map with the mouse, as the program view was opened.
    tarnwick::testing::ChooseFromMenu(*m_window, "View", "Memory map");
    auto *map = Child<tarnwick::ui::MemoryMapView>(m_window.get(), "MemoryMapView");
    QVERIFY(QTest::qWaitForWindowExposed(map->window()));

    // A line selects its word's cell on the map.
    clickCell(tableRowOf(QStringLiteral("000B")), 2);
    QCOMPARE(map->selectedAddress(), std::int64_t(0x00B));
    // A cell selects its line in the program view, and its row in the main list.
    QTest::mouseClick(map, Qt::LeftButton, {}, map->cellRect(0x012).center());
    QCOMPARE(table()->currentRow(), tableRowOf(QStringLiteral("0012")));
    QCOMPARE(list()->currentIndex().row(), 2);
    QCOMPARE(map->selectedAddress(), std::int64_t(0x012));
    // An empty cell picks nothing.
    QTest::mouseClick(map, Qt::LeftButton, {}, map->cellRect(0x3FF).center());
    QCOMPARE(table()->currentRow(), tableRowOf(QStringLiteral("0012")));
    QCOMPARE(map->selectedAddress(), std::int64_t(0x012));
}

void ProgramViewTest::comesBackWhereItWasLeft()
{
    open(copyOfBlink());
    QWidget *program = openProgram();
    const QRect placed(program->geometry().topLeft() + QPoint(40, 30), QSize(520, 610));
    program->setGeometry(placed);
    QTRY_COMPARE(program->geometry(), placed);
    QVERIFY(program->close());

    // Reopened in the same run, and in the next one.
    openProgram();
    QTRY_COMPARE(program->geometry(), placed);
    m_window.reset();
    open(copyOfBlink());
    QWidget *next = openProgram();
    QTRY_COMPARE(next->geometry(), placed);

    // Left open as the program ends, it comes back there too.
    const QRect moved(placed.topLeft() + QPoint(25, 15), QSize(480, 500));
    next->setGeometry(moved);
    QTRY_COMPARE(next->geometry(), moved);
    m_window.reset();
    open(copyOfBlink());
    QTRY_COMPARE(openProgram()->geometry(), moved);
}

void ProgramViewTest::followsTheChipChosen()
{
    open(copyOfBlink());
    openProgram();
    auto *data = Child<QPlainTextEdit>(m_window.get(), "ProgramData");
    QVERIFY(data->toPlainText().startsWith(
        QStringLiteral("Configuration word: _XT_OSC & _WDT_OFF & _PWRTE_ON & _CP_OFF\n")));
    // On a PIC16F84A bit 3 at 1 leaves the power-up timer off.
    QMenuBar *bar = m_window->menuBar();
    auto *menu = Child<QMenu>(m_window.get(), "Chip");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
    QAction *f84a = nullptr;
    for (QAction *candidate : menu->actions()) {
        if (candidate->text() == QLatin1String("PIC16F84A"))
            f84a = candidate;
    }
    QVERIFY(f84a);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(f84a).center());
    QTRY_VERIFY(!menu->isVisible());
    QVERIFY(data->toPlainText().startsWith(
        QStringLiteral("Configuration word: _XT_OSC & _WDT_OFF & _PWRTE_OFF & _CP_OFF\n")));
}

void ProgramViewTest::followsARowEditInTheMainWindow()
{
    open(copyOfBlink());
    openProgram();
    ModalDriver driver([](QWidget *editor) {
        auto *line = Child<QLineEdit>(editor, "CorrectRow");
        line->selectAll();
        QTest::keyClicks(line, kPatchedRow1);
        QTest::keyClick(line, Qt::Key_Return);
    });
    const QRect rect = list()->visualRect(list()->model()->index(0, 0));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    QVERIFY(driver.ran());
    QCOMPARE(rowText(0), QStringLiteral("0001  ") + kPatchedRow1);
    QCOMPARE(
        lines().at(tableRowOf(QStringLiteral("0006"))), QStringLiteral("0006 | 3040 | movlw 0x40"));
}

QTEST_MAIN(ProgramViewTest)
#include "program_view_test.moc"
