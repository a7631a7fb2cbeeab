// The main window as a daily tool: faulty rows marked, the Errors window leading to a row, room
// to grow, go to and find, undo and redo, the title, the whole file name and recent images.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <fstream>
#include <functional>
#include <memory>

#include "modal_driver.h"
#include "scripted_prompter.h"
#include "ui/main_form.h"
#include "window_helpers.h"

using tarnwick::testing::Child;
using tarnwick::testing::Example;
using tarnwick::testing::LocalPath;
using tarnwick::testing::ModalDriver;
using tarnwick::testing::ScriptedPrompter;
using tarnwick::ui::MainForm;
using namespace tarnwick::port;

namespace {

// Types a line into the one-line question window that is open and presses Enter.
std::function<void(QWidget *)> TypeLine(const QString &typed)
{
    // The callback is meant for a ModalDriver; it takes the first line edit in the dialog, and
    // selecting all first makes the typed text replace any text the window put there instead of
    // adding to it.
    return [typed](QWidget *dialog) {
        auto *line = dialog->findChild<QLineEdit *>();
        // A failed QVERIFY returns from this lambda, so nothing is typed and the test is marked
        // failed.
        QVERIFY(line);
        line->selectAll();
        QTest::keyClicks(line, typed);
        QTest::keyClick(line, Qt::Key_Return);
    };
}

// The text typed into row 2's editor in the faulty-rows test; afterwards the row must read "0002
// " followed by exactly this text and carry no mark.
const QString kFixedRow2 = QStringLiteral(":100010008312861510208611102009280000000088");

} // namespace

// Each test slot works a fresh MainForm built in init, and the window's questions are answered by
// m_prompter from answers the test queues beforehand.
class DailyWorkTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once before all tests, and init and cleanup around every test
    // function and every data row.
    void initTestCase();
    void init();
    void cleanup();

    void faultyRowsAreMarkedWithTheirMessages();
    // Each _data slot adds rows, and QtTest runs the matching test once per row, with QFETCH
    // reading that row's columns.
    void errorsWindowLeadsToTheRow_data();
    void errorsWindowLeadsToTheRow();
    void windowGivesItsExtraRoomToTheRowList();
    void windowSizeAndPlaceAreRemembered();
    void goToFindsARowOrAnAddress_data();
    void goToFindsARowOrAnAddress();
    void findAndFindNextGoRound();
    void undoAndRedoEveryChangeToTheRows_data();
    void undoAndRedoEveryChangeToTheRows();
    void undoingBackToTheSavedStateClearsModified();
    void undoReadsTheConfigurationByTheChipChosenSince();
    void displaysAfterAChangeAreThoseOfAFreshVerification_data();
    void displaysAfterAChangeAreThoseOfAFreshVerification();
    void fileNameBoxShowsAndCopiesTheWholePath();
    void recentImagesListTheLastEight();
    void recentImagesShowNamesAsSpelt_data();
    void recentImagesShowNamesAsSpelt();

private:
    // Looks the list up by object name on every call instead of keeping a pointer, so it always
    // finds the list of the window init built for the current test.
    QListView *list() { return Child<QListView>(m_window.get(), "ListFile"); }
    // Column 0 of the row; an index past the end is invalid, and its data converts to an empty
    // string.
    QString rowText(int rowIndex) { return list()->model()->index(rowIndex, 0).data().toString(); }
    // -1 when the list has no current index.
    int currentRow() { return list()->currentIndex().row(); }
    void doubleClickRow(int rowIndex)
    {
        // The row's rectangle is in viewport coordinates, and the viewport is the widget that
        // receives the list's mouse events.
        const QRect rect = list()->visualRect(list()->model()->index(rowIndex, 0));
        // The single click makes the row current first, as a user's first click would, so the
        // double click acts on that row.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // A key press on the focused control. The offscreen platform has no window manager to hand
    // the window back its activation when a dialog closes, so the test does it.
    void press(QKeyCombination keys)
    {
        // The window is activated again before every key, because a dialog closing on the
        // offscreen platform leaves it inactive.
        m_window->activateWindow();
        // QTRY_VERIFY polls until the window is active or the timeout ends, and it returns from
        // press on failure, so no key is sent.
        QTRY_VERIFY(m_window->isActiveWindow());
        // When nothing has focus, the key goes to the row list so it still reaches the window.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : list(),
            keys.key(), keys.keyboardModifiers());
    }
    QString copyOf(const char *example); // a sample image copied into the temporary folder
    // Opens the Chip menu on the menu bar and clicks the item, as a user does with the mouse.
    void chooseChip(const char *item);

    // Lives for the whole run; initTestCase points Qt's user-scope native settings into it.
    QTemporaryDir m_settings;
    // Recreated for each test so copied images never carry over; cleanup deletes it only after the
    // window is gone.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Reset in init before the window is built on it, so it has no queued answers and no recorded
    // questions.
    ScriptedPrompter m_prompter;
    // Reset first in cleanup, before the temporary folder its images came from is removed.
    std::unique_ptr<MainForm> m_window;
};

void DailyWorkTest::initTestCase()
{
    // What the window remembers goes to a folder of the test's own, never the user's.
    QVERIFY(m_settings.isValid());
    // Must run before any QSettings is created, so every later user-scope native QSettings
    // resolves under the test's folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
}

void DailyWorkTest::init()
{
    // Uses the same organisation and application names as the reads in
    // windowSizeAndPlaceAreRemembered; clearing them before each test removes size, place and
    // recent images left by the previous one.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarnwick"),
        QStringLiteral("tarnwick"))
        .clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A fresh prompter: no answers queued and no questions recorded.
    m_prompter = ScriptedPrompter();
    m_window = std::make_unique<MainForm>(m_prompter);
    m_window->show();
    // The window must be exposed before geometry, focus and mouse clicks behave as they do on
    // screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void DailyWorkTest::cleanup()
{
    // The window goes before the folder holding the images it opened.
    m_window.reset();
    m_dir.reset();
}

QString DailyWorkTest::copyOf(const char *example)
{
    // The copy keeps the sample's name but sits in this test's temporary folder.
    const QString copy = m_dir->filePath(QString::fromLatin1(example));
    // QFile::copy refuses to overwrite an existing file, so an earlier copy with the same name is
    // removed first.
    QFile::remove(copy);
    // QVERIFY cannot be used in a function that returns a value, so a failed copy ends the whole
    // run through qFatal.
    if (!QFile::copy(Example(example), copy))
        qFatal("cannot copy %s", example);
    // The copy may carry the sample's read-only permission; owner read and write lets the tests
    // save into it.
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return copy;
}

void DailyWorkTest::chooseChip(const char *item)
{
    // Picks the item from the menu bar menu named "Chip", the same way the user does.
    tarnwick::testing::ChooseFromMenu(*m_window, "Chip", item);
}

// Every display of the information area and what the window offers, in one list.
QStringList Displays(const MainForm &window)
{
    // Each entry reads "name=value", so when two lists differ, QCOMPARE shows which display
    // differs.
    QStringList shown;
    for (const char *box : {"FileName", "Format", "LastProgLoc", "LastDataLoc", "IDWords"})
        shown << QLatin1String(box) + QLatin1Char('=') + Child<QLineEdit>(&window, box)->text();
    for (const char *box : {"CFG_CP", "CFG_PWRT", "CFG_WDT"}) {
        // The check state becomes a number (Qt::CheckState: 0 unchecked, 1 partial, 2 checked), so
        // a partial state is told apart from a tick.
        shown << QLatin1String(box) + QLatin1Char('=')
                + QString::number(Child<QCheckBox>(&window, box)->checkState());
    }
    shown << QStringLiteral("CFG_OSC=") + Child<QComboBox>(&window, "CFG_OSC")->currentText();
    shown << QStringLiteral("ConfigChip=") + Child<QLabel>(&window, "ConfigChip")->text();
    // The pin is compared by its index, not its text.
    shown << QStringLiteral("IO_PIN=")
            + QString::number(Child<QComboBox>(&window, "IO_PIN")->currentIndex());
    // IO_PIN appears twice: above for its index, here for whether it is enabled.
    for (const char *control : {"IO_PIN", "Viewerrors", "FormatChange"}) {
        shown << QLatin1String(control) + QStringLiteral(" enabled=")
                + QString::number(Child<QWidget>(&window, control)->isEnabled());
    }
    return shown;
}

void DailyWorkTest::undoReadsTheConfigurationByTheChipChosenSince()
{
    // The configuration word is 3FF9: XT, watchdog off; the PIC16C84 reads bit 3 set as the
    // power-up timer on, the PIC16F84A as off.
    const QString file = copyOf("blink-inhx8m.hex");
    m_window->openImage(LocalPath(file));
    // ConfigRow counts from one and list indices from zero, hence the minus one.
    const int configIndex = m_window->workspace().ConfigRow - 1;
    // mid(6) skips the row-number prefix of four digits and two spaces, as in "0002  ".
    QCOMPARE(rowText(configIndex).mid(6), QStringLiteral(":02400E00F93F78"));
    // Builds a driver callback for the configuration editor: with true it ticks the watchdog box
    // before OK, with false it presses OK and touches nothing.
    const auto okPressed = [](bool tickWatchdog) {
        return [tickWatchdog](QWidget *editor) {
            if (tickWatchdog)
                QTest::mouseClick(Child<QWidget>(editor, "CFG_WDT"), Qt::LeftButton);
            QTest::mouseClick(Child<QPushButton>(editor, "OK"), Qt::LeftButton);
        };
    };
    {
        // Each driver lives in its own block, so it ends before the next editor is opened.
        ModalDriver driver(okPressed(true));
        doubleClickRow(configIndex);
        QVERIFY(driver.ran());
    }
    // After OK, the main window's watchdog box reflects the edited word.
    QVERIFY(Child<QCheckBox>(m_window.get(), "CFG_WDT")->isChecked());
    // The chip changes after the edit, so the undo that follows must show the restored word as the
    // newly chosen chip reads it, not the boxes seen when the edit was made.
    chooseChip("PIC16F84A");
    press(Qt::CTRL | Qt::Key_Z);
    QCOMPARE(rowText(configIndex).mid(6), QStringLiteral(":02400E00F93F78"));
    QVERIFY(!Child<QCheckBox>(m_window.get(), "CFG_PWRT")->isChecked());
    QVERIFY(!Child<QCheckBox>(m_window.get(), "CFG_WDT")->isChecked());
    {
        // With the chip changed, pressing OK on an untouched editor must leave the word unchanged;
        // the save below checks this.
        ModalDriver driver(okPressed(false)); // nothing touched
        doubleClickRow(configIndex);
        QVERIFY(driver.ran());
    }
    // Ctrl+S writes to the copy in the temporary folder, which is read back next.
    press(Qt::CTRL | Qt::Key_S);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The saved file ends its rows with CR LF, so the record is searched for with that ending.
    QVERIFY2(saved.readAll().contains(":02400E00F93F78\r\n"), "the word saved is still 3FF9");
}

void DailyWorkTest::displaysAfterAChangeAreThoseOfAFreshVerification_data()
{
    QTest::addColumn<QString>("change");
    // Each row's name and value are the same string, and the test branches on the value.
    QTest::addRow("change format") << "change format";
    QTest::addRow("pin move undone") << "pin move undone";
    QTest::addRow("pin move undone and redone") << "pin move undone and redone";
}

void DailyWorkTest::displaysAfterAChangeAreThoseOfAFreshVerification()
{
    QFETCH(QString, change);
    const QString file = copyOf("blink-inhx8m.hex");
    m_window->openImage(LocalPath(file));
    // The chip is chosen before the change, and the fresh window below chooses the same chip
    // before opening.
    chooseChip("PIC16F84A");
    if (change == "change format") {
        QTest::mouseClick(Child<QPushButton>(m_window.get(), "FormatChange"), Qt::LeftButton);
    } else {
        // Moving the pin asks a question, and this answer lets the move go ahead.
        m_prompter.answers.push_back(Answer::Yes);
        auto *pin = Child<QComboBox>(m_window.get(), "IO_PIN");
        pin->setFocus();
        QTest::keyClick(pin, Qt::Key_Down); // RB3 to RB4
        QCOMPARE(m_window->workspace().IoPin, 4);
        // Focus returns to the list before undo, so the keys go through the window rather than the
        // pin box.
        list()->setFocus();
        press(Qt::CTRL | Qt::Key_Z);
        if (change == "pin move undone and redone")
            press(Qt::CTRL | Qt::Key_Y);
    }
    // The displays are recorded before saving, so the comparison uses what the change left on
    // screen.
    const QStringList shown = Displays(*m_window);

    // The same rows opened afresh, under the same chip, in a window of their own.
    press(Qt::CTRL | Qt::Key_S);
    // The second window has its own prompter, so none of m_prompter's answers reach it.
    ScriptedPrompter prompter;
    MainForm fresh(prompter);
    // The chip is set before opening, so the file is verified under the PIC16F84A as in the first
    // window.
    fresh.chooseChip(tarnwick::records::Chip::Pic16F84A);
    fresh.openImage(LocalPath(file));
    // The rows must match first; then every display must equal the displays of the same rows
    // verified afresh.
    QCOMPARE(fresh.workspace().Rows, m_window->workspace().Rows);
    QCOMPARE(shown, Displays(fresh));
}

void DailyWorkTest::faultyRowsAreMarkedWithTheirMessages()
{
    // Opened straight from the examples, since this test saves nothing.
    m_window->openImage(LocalPath(Example("faulty-inhx8m.hex")));
    // Worked by hand from the sample: row 2's checksum, row 3 lacks its colon, row 5 is short.
    const QStringList expected = {QString(), QStringLiteral("Crc must be 88"),
        QStringLiteral(": expected\nWrong line lenght\nCrc must be "), QString(),
        QStringLiteral("Wrong line lenght\nCrc must be B7"), QString()};
    // Row 0 is clean, so its icon is the reference for a clean row.
    const QIcon cleanSign = list()->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    for (int rowIndex = 0; rowIndex < expected.size(); ++rowIndex) {
        const QModelIndex index = list()->model()->index(rowIndex, 0);
        const QString tip = index.data(Qt::ToolTipRole).toString();
        const bool faulty = !expected.at(rowIndex).isEmpty();
        // startsWith, because row 3's message goes on past "Crc must be ", where the expected text
        // stops.
        QVERIFY2(tip.startsWith(expected.at(rowIndex)), qPrintable(tip));
        // The tooltip is empty exactly when the row is clean.
        QCOMPARE(tip.isEmpty(), !faulty);
        // Only faulty rows carry a background colour.
        QCOMPARE(index.data(Qt::BackgroundRole).isValid(), faulty);
        // The sign differs from a clean row's, so the mark does not rest on colour alone.
        const QIcon sign = index.data(Qt::DecorationRole).value<QIcon>();
        QVERIFY(!sign.isNull());
        // Icons are compared by cacheKey: faulty rows must differ from row 0's sign and clean rows
        // must match it.
        QCOMPARE(sign.cacheKey() != cleanSign.cacheKey(), faulty);
    }
    QCOMPARE(rowText(1).left(6), QStringLiteral("0002  ")); // the row's text is untouched

    // Hovering a faulty row shows its messages.
    const QRect rect = list()->visualRect(list()->model()->index(1, 0));
    // A tooltip event carries both the local and the global position, as the platform sends on
    // hover; sendEvent delivers it at once.
    QHelpEvent hover(
        QEvent::ToolTip, rect.center(), list()->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(list()->viewport(), &hover);
    // QTRY_COMPARE waits, because the tooltip may appear after the event has returned.
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Crc must be 88"));
    // Hidden so the tooltip does not stay open into the rest of the test.
    QToolTip::hideText();

    // Mending the row through its editor takes its mark away.
    ModalDriver driver(TypeLine(kFixedRow2));
    doubleClickRow(1);
    QVERIFY(driver.ran());
    QCOMPARE(rowText(1), QStringLiteral("0002  ") + kFixedRow2);
    QVERIFY(list()->model()->index(1, 0).data(Qt::ToolTipRole).toString().isEmpty());
    QVERIFY(!list()->model()->index(1, 0).data(Qt::BackgroundRole).isValid());
    // Row 3 is still faulty: mending one row leaves the other rows' marks in place.
    QVERIFY(!list()->model()->index(2, 0).data(Qt::ToolTipRole).toString().isEmpty());
}

void DailyWorkTest::errorsWindowLeadsToTheRow_data()
{
    // Whether the line is chosen with the keyboard instead of a double click.
    QTest::addColumn<bool>("byKeys");
    // The zero-based line in the Errors window.
    QTest::addColumn<int>("line");
    // The zero-based row expected to be current afterwards.
    QTest::addColumn<int>("selected");
    // The report: row 2; row 3 three times; row 5 twice; row 7, the missing end of file.
    QTest::newRow("double click, first line") << false << 0 << 1;
    QTest::newRow("double click, row 5") << false << 4 << 4;
    // The end-of-file line leads to index 5, the last of the six rows.
    QTest::newRow("double click, end of file") << false << 6 << 5;
    QTest::newRow("Enter, first line") << true << 0 << 1;
    QTest::newRow("Enter after arrow keys") << true << 3 << 2;
}

void DailyWorkTest::errorsWindowLeadsToTheRow()
{
    QFETCH(bool, byKeys);
    QFETCH(int, line);
    QFETCH(int, selected);
    m_window->openImage(LocalPath(Example("faulty-inhx8m.hex")));
    QPointer<QWidget> errors;
    ModalDriver driver([&](QWidget *window) {
        errors = window;
        auto *text = Child<QPlainTextEdit>(window, "TextError");
        // One line per message, seven in all, as listed in the data function.
        QCOMPARE(text->document()->blockCount(), 7);
        if (byKeys) {
            text->setFocus();
            // Ctrl+Home puts the cursor on the first line, and each Down moves it one line.
            QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
            for (int step = 0; step < line; ++step)
                QTest::keyClick(text, Qt::Key_Down);
            QTest::keyClick(text, Qt::Key_Return);
        } else {
            QTextCursor cursor(text->document()->findBlockByNumber(line));
            // Five characters in, so the double click lands on the line's text rather than its
            // left edge; cursorRect gives viewport coordinates.
            cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
            const QPoint place = text->cursorRect(cursor).center();
            QTest::mouseDClick(text->viewport(), Qt::LeftButton, {}, place);
        }
    });
    // The Errors window opens from this click, and the driver's callback works it.
    Child<QPushButton>(m_window.get(), "Viewerrors")->click();
    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen()); // the window closed itself
    // The list's current index and the workspace's SelectedRow must agree, and the row must also
    // be selected.
    QCOMPARE(currentRow(), selected);
    QCOMPARE(m_window->workspace().SelectedRow, selected);
    QVERIFY(list()->selectionModel()->isSelected(list()->currentIndex()));
    QCOMPARE(m_window->focusWidget(), list()); // the keys go on from that row
}

void DailyWorkTest::windowGivesItsExtraRoomToTheRowList()
{
    const QSize drawn = m_window->size();
    // The window opens at its designed size, which is also its minimum.
    QCOMPARE(m_window->minimumSize(), drawn); // opens at the drawn size, its smallest
    QWidget *client = m_window->centralWidget();
    const QRect listBefore = list()->geometry();
    const QRect statusBefore = Child<QWidget>(client, "StatusLine")->geometry();
    const QRect formatBefore = Child<QWidget>(client, "FormatChange")->geometry();
    const QRect fileNameBefore = Child<QWidget>(client, "FileName")->geometry();
    QVERIFY(m_window->windowFlags() & Qt::WindowMaximizeButtonHint);

    // 200 wider and 300 taller than drawn.
    m_window->resize(drawn + QSize(200, 300));
    // QTRY waits for the layout to follow the resize; the list alone takes both the extra width
    // and the extra height.
    QTRY_COMPARE(list()->geometry(), listBefore.adjusted(0, 0, 200, 300));
    // The status line widens with the window and moves down by the extra height, keeping its own
    // height.
    QCOMPARE(Child<QWidget>(client, "StatusLine")->geometry(),
        statusBefore.adjusted(0, 0, 200, 0).translated(0, 300));
    // The format button keeps its size and moves with the bottom-right corner.
    QCOMPARE(Child<QWidget>(client, "FormatChange")->geometry(), formatBefore.translated(200, 300));
    // The file-name box keeps both its place and its size.
    QCOMPARE(Child<QWidget>(client, "FileName")->geometry(), fileNameBefore);

    // The minimum size keeps the window at its drawn size, so the list is back where it began.
    m_window->resize(drawn - QSize(100, 100)); // never smaller than drawn
    QTRY_COMPARE(m_window->size(), drawn);
    QCOMPARE(list()->geometry(), listBefore);
}

void DailyWorkTest::windowSizeAndPlaceAreRemembered()
{
    // 120 wider and 80 taller.
    const QSize bigger = m_window->size() + QSize(120, 80);
    m_window->resize(bigger);
    QTRY_COMPARE(m_window->size(), bigger);
    // Nothing is modified, so close asks nothing, returns true and leaves the size in the
    // settings.
    QVERIFY(m_window->close());

    ScriptedPrompter prompter;
    MainForm next(prompter);
    // restoreGeometrySetting reports whether a remembered geometry was found; it is called before
    // show.
    QVERIFY(next.restoreGeometrySetting());
    next.show();
    QVERIFY(QTest::qWaitForWindowExposed(&next));
    QTRY_COMPARE(next.size(), bigger);

    // A window that stays open because of the save question remembers nothing.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarnwick"),
        QStringLiteral("tarnwick"))
        .clear();
    // Modified makes the close ask the save question, and Cancel keeps the window open, so close
    // returns false.
    next.workspace().Modified = true;
    prompter.answers.push_back(Answer::Cancel);
    QVERIFY(!next.close());
    ScriptedPrompter third;
    // The settings were cleared and the cancelled close wrote nothing, so a new window finds no
    // geometry.
    QVERIFY(!MainForm(third).restoreGeometrySetting());
}

void DailyWorkTest::goToFindsARowOrAnAddress_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("selected"); // -1: stays where it was, with a message
    QTest::addColumn<QString>("message");
    // blink-inhx8m.hex: seven rows; ID words in row 4, the configuration word in row 5.
    QTest::newRow("row number") << "5" << 4 << QString();
    QTest::newRow("configuration word, 0x") << "0x2007" << 4 << QString();
    // The address may also be written with an h after it.
    QTest::newRow("ID word, h") << "2002h" << 3 << QString();
    QTest::newRow("program word") << "0x0000" << 0 << QString();
    QTest::newRow("last row") << "7" << 6 << QString();
    // The image has seven rows, so row 8 does not exist.
    QTest::newRow("no such row") << "8" << -1 << "There is no row 8";
    // The address appears in the message with four hex digits.
    QTest::newRow("no such word") << "0x3FF" << -1 << "No record holds word address 03FF";
    QTest::newRow("not a place") << "row five" << -1
                                 << "Type a row number, or a word address as 0x2007 or 2007h";
}

void DailyWorkTest::goToFindsARowOrAnAddress()
{
    QFETCH(QString, typed);
    QFETCH(int, selected);
    QFETCH(QString, message);
    m_window->openImage(LocalPath(Example("blink-inhx8m.hex")));
    QCOMPARE(list()->model()->rowCount(), 7);
    // The list starts at index 1, so the failing cases can be seen to stay there.
    list()->setCurrentIndex(list()->model()->index(1, 0));
    ModalDriver driver(TypeLine(typed));
    // Ctrl+G opens the go-to question that the driver answers.
    press(Qt::CTRL | Qt::Key_G);
    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen());
    QCOMPARE(currentRow(), selected < 0 ? 1 : selected);
    // On a hit no message is shown, so the prompter's last text stays empty.
    QCOMPARE(QString::fromStdString(m_prompter.lastText()), message);
}

void DailyWorkTest::findAndFindNextGoRound()
{
    m_window->openImage(LocalPath(Example("blink-inhx8m.hex")));
    // Both of the first two rows start with ":10" and so contain ":1".
    QCOMPARE(rowText(0).left(9), QStringLiteral("0001  :10"));
    QCOMPARE(rowText(1).left(9), QStringLiteral("0002  :10"));
    // The search starts after the current row, so row 0 itself is skipped at first.
    list()->setCurrentIndex(list()->model()->index(0, 0));
    ModalDriver driver(TypeLine(QStringLiteral(":1")));
    press(Qt::CTRL | Qt::Key_F);
    QVERIFY(driver.ran());
    QCOMPARE(currentRow(), 1); // onward from the current row
    press(Qt::Key_F3);
    QCOMPARE(currentRow(), 0); // no ":1" after row 2: round to the top
    // Going round to the top asks no question.
    QVERIFY(m_prompter.questions.empty());

    ModalDriver nothing(TypeLine(QStringLiteral("zz")));
    press(Qt::CTRL | Qt::Key_F);
    QVERIFY(nothing.ran());
    QCOMPARE(currentRow(), 0);
    // A failed search names the searched text in its message.
    QCOMPARE(m_prompter.lastText(), std::string("Cannot find \"zz\""));
}

void DailyWorkTest::undoAndRedoEveryChangeToTheRows_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("row edit") << "row edit";
    QTest::newRow("configuration editor") << "configuration editor";
    QTest::newRow("change format") << "change format";
    QTest::newRow("pin relocation") << "pin relocation";
}

void DailyWorkTest::undoAndRedoEveryChangeToTheRows()
{
    QFETCH(QString, command);
    m_window->openImage(LocalPath(copyOf("blink-inhx8m.hex")));
    // A copy of the workspace as opened, compared after each step.
    const tarnwick::workspace::Workspace opened = m_window->workspace();
    QVERIFY(opened.Facts.faults.empty());
    QVERIFY(!m_window->isWindowModified());
    auto *undo = m_window->findChild<QAction *>(QStringLiteral("Undo"));
    auto *redo = m_window->findChild<QAction *>(QStringLiteral("Redo"));
    // Nothing has been done yet, so undo is disabled.
    QVERIFY(!undo->isEnabled());

    if (command == "row edit") {
        // Row 0 is replaced with an end-of-file record.
        ModalDriver driver(TypeLine(QStringLiteral(":00000001FE")));
        doubleClickRow(0);
        QVERIFY(driver.ran());
    } else if (command == "configuration editor") {
        ModalDriver driver([](QWidget *editor) {
            QTest::mouseClick(Child<QWidget>(editor, "CFG_WDT"), Qt::LeftButton);
            QTest::mouseClick(Child<QPushButton>(editor, "OK"), Qt::LeftButton);
        });
        // ConfigRow counts from one.
        doubleClickRow(opened.ConfigRow - 1);
        QVERIFY(driver.ran());
    } else if (command == "change format") {
        QTest::mouseClick(Child<QPushButton>(m_window.get(), "FormatChange"), Qt::LeftButton);
    } else {
        m_prompter.answers.push_back(Answer::Yes);
        auto *pin = Child<QComboBox>(m_window.get(), "IO_PIN");
        pin->setFocus();
        QTest::keyClick(pin, Qt::Key_Down); // the next pin
    }
    const tarnwick::workspace::Workspace changed = m_window->workspace();
    // Every command must change the rows themselves, not only the displays.
    QVERIFY(changed.Rows != opened.Rows);
    QVERIFY(changed.Modified);
    QVERIFY(m_window->isWindowModified());
    QVERIFY(undo->isEnabled());

    // Focus returns to the list before the keys, since the pin case leaves it in the combo box.
    list()->setFocus();
    press(Qt::CTRL | Qt::Key_Z);
    const tarnwick::workspace::Workspace &undone = m_window->workspace();
    QCOMPARE(undone.Rows, opened.Rows);
    QCOMPARE(undone.Facts.faults, opened.Facts.faults);
    QCOMPARE(undone.FileFormat, opened.FileFormat);
    QCOMPARE(undone.IoPin, opened.IoPin);
    // Undoing to the state as opened clears Modified and the title's mark.
    QVERIFY(!undone.Modified); // back at the state the file holds
    QVERIFY(!m_window->isWindowModified());
    QCOMPARE(rowText(0), QString::fromLatin1(opened.Rows[0]));
    QCOMPARE(Child<QLineEdit>(m_window.get(), "Format")->text(), QStringLiteral("INHX8M"));
    QCOMPARE(Child<QComboBox>(m_window.get(), "IO_PIN")->currentIndex(), opened.PinShown);
    QCOMPARE(Child<QWidget>(m_window.get(), "Viewerrors")->isEnabled(), opened.Commands.viewErrors);

    // Ctrl+Shift+Z is one redo key; Ctrl+Y, tried below, is the other.
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    QCOMPARE(m_window->workspace().Rows, changed.Rows);
    QCOMPARE(m_window->workspace().Facts.faults, changed.Facts.faults);
    QCOMPARE(m_window->workspace().FileFormat, changed.FileFormat);
    QVERIFY(m_window->workspace().Modified);
    QVERIFY(m_window->isWindowModified());
    QCOMPARE(
        Child<QWidget>(m_window.get(), "Viewerrors")->isEnabled(), changed.Commands.viewErrors);

    press(Qt::CTRL | Qt::Key_Z);
    press(Qt::CTRL | Qt::Key_Y); // the other redo key
    QCOMPARE(m_window->workspace().Rows, changed.Rows);
    // After one undo and one redo nothing is left to redo.
    QVERIFY(!redo->isEnabled());
}

void DailyWorkTest::undoingBackToTheSavedStateClearsModified()
{
    const QString file = copyOf("blink-inhx8m.hex");
    m_window->openImage(LocalPath(file));
    QTest::mouseClick(Child<QPushButton>(m_window.get(), "FormatChange"), Qt::LeftButton);
    press(Qt::CTRL | Qt::Key_S); // saved as INHX16
    QVERIFY(!m_window->workspace().Modified);
    QVERIFY(!m_window->isWindowModified());

    press(Qt::CTRL | Qt::Key_Z); // back to INHX8M, which the file no longer holds
    QCOMPARE(Child<QLineEdit>(m_window.get(), "Format")->text(), QStringLiteral("INHX8M"));
    QVERIFY(m_window->workspace().Modified);
    QVERIFY(m_window->isWindowModified());
    // Redo returns to the saved state, so Modified clears again.
    press(Qt::CTRL | Qt::Key_Y);
    QVERIFY(!m_window->workspace().Modified);

    // Leaving asks the save question exactly while the rows differ from the file.
    press(Qt::CTRL | Qt::Key_Z);
    m_prompter.answers.push_back(Answer::Cancel);
    QVERIFY(!m_window->close());
    QCOMPARE(m_prompter.questions.size(), std::size_t(1));
    QVERIFY(m_prompter.lastText().starts_with("Save correction to "));

    // An editor left through Cancel adds no step.
    m_window->workspace().Modified = false;
    m_window->openImage(LocalPath(file));
    ModalDriver cancel([](QWidget *editor) {
        // Text is typed and then cancelled; the history must gain no step and the rows stay
        // unmodified.
        QTest::keyClicks(Child<QLineEdit>(editor, "CorrectRow"), QStringLiteral("garbage"));
        QTest::mouseClick(Child<QPushButton>(editor, "CancelChange"), Qt::LeftButton);
    });
    doubleClickRow(0);
    QVERIFY(cancel.ran());
    QVERIFY(!m_window->findChild<QAction *>(QStringLiteral("Undo"))->isEnabled());
    QVERIFY(!m_window->workspace().Modified);

    // A new image starts a new history.
    QTest::mouseClick(Child<QPushButton>(m_window.get(), "FormatChange"), Qt::LeftButton);
    // The format change added a step; opening another image must then leave nothing to undo.
    QVERIFY(m_window->findChild<QAction *>(QStringLiteral("Undo"))->isEnabled());
    // Cleared so that opening the next image asks no save question.
    m_window->workspace().Modified = false;
    m_window->openImage(LocalPath(Example("blink-inhx16.hex")));
    QVERIFY(!m_window->findChild<QAction *>(QStringLiteral("Undo"))->isEnabled());
}

void DailyWorkTest::fileNameBoxShowsAndCopiesTheWholePath()
{
    auto *box = Child<QLineEdit>(m_window.get(), "FileName");
    // No tooltip until a file is open.
    QVERIFY(box->toolTip().isEmpty());
    const QString folder =
        m_dir->filePath(QStringLiteral("a folder with a rather long name/prüfung"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/blink.hex");
    QVERIFY(QFile::copy(Example("blink-inhx8m.hex"), file));
    // openImage takes a byte string; encodeName gives the name in the file system's local 8-bit
    // encoding.
    m_window->openImage(QFile::encodeName(file).toStdString());

    QVERIFY(box->text().contains(QStringLiteral("...."))); // shortened in the middle
    QCOMPARE(box->toolTip(), file);                        // whole, as the user typed it
    QVERIFY(box->isEnabled());
    QVERIFY(box->isReadOnly());
    box->setFocus();
    // Ctrl+A and Ctrl+C work in the read-only box, and the clipboard must then hold exactly the
    // box's text.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), box->text());
}

void DailyWorkTest::recentImagesListTheLastEight()
{
    QStringList files;
    // Nine images, opened from image1 to image9.
    for (int number = 1; number <= 9; ++number) {
        const QString file = m_dir->filePath(QStringLiteral("image%1.hex").arg(number));
        QVERIFY(QFile::copy(Example("blink-inhx8m.hex"), file));
        files << file;
        m_window->openImage(LocalPath(file));
    }
    // files.at(7) is image8, which moves back to the top.
    m_window->openImage(LocalPath(files.at(7))); // opened again: back to the top
    auto *fileMenu = m_window->findChild<QMenu *>(QStringLiteral("File"));
    // files.at(6) is image7, removed before the menu is refreshed.
    QVERIFY(QFile::remove(files.at(6)));
    // Emitting aboutToShow directly runs the window's refresh of the recent items without opening
    // the menu.
    QMetaObject::invokeMethod(fileMenu, "aboutToShow");

    // Newest first: 8, 9, 7, 6, 5, 4, 3, 2; image1 has fallen off.
    const int order[] = {8, 9, 7, 6, 5, 4, 3, 2};
    for (int position = 0; position < 8; ++position) {
        // The items are named Recent_1 to Recent_8 from the top.
        auto *item = m_window->findChild<QAction *>(QStringLiteral("Recent_%1").arg(position + 1));
        QVERIFY(item && item->isVisible());
        QVERIFY2(item->text().endsWith(QStringLiteral("image%1.hex").arg(order[position])),
            qPrintable(item->text()));
        QCOMPARE(item->isEnabled(), order[position] != 7); // the removed one is greyed out
    }

    // A new window finds them in the settings, and opening one asks about unsaved changes first.
    ScriptedPrompter prompter;
    // A new window reads the list from the settings; Modified makes opening an item ask first.
    MainForm next(prompter);
    next.workspace().Modified = true;
    // No: the changes are not saved, and the image is opened.
    prompter.answers.push_back(Answer::No);
    // Recent_4 is the fourth in the order, image6, which is files.at(5).
    next.findChild<QAction *>(QStringLiteral("Recent_4"))->trigger();
    QCOMPARE(prompter.questions.size(), std::size_t(1));
    QCOMPARE(next.workspace().CurrentPath, LocalPath(files.at(5)));
    QVERIFY(!next.workspace().Modified);
}

void DailyWorkTest::recentImagesShowNamesAsSpelt_data()
{
    QTest::addColumn<QByteArray>("name"); // the bytes of the file's name
    QTest::addColumn<QString>("shown");
    // The ampersand must show as itself in the menu.
    QTest::newRow("ampersand") << QByteArray("R&D.hex") << QStringLiteral("R&D.hex");
    // A byte that is not valid UTF-8 is shown as the replacement character.
    QTest::newRow("not UTF-8") << QByteArray("pr\xFC"
                                             "fung.hex")
                               << QStringLiteral(u"pr\ufffdfung.hex");
}

void DailyWorkTest::recentImagesShowNamesAsSpelt()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    QFile example(Example("blink-inhx8m.hex"));
    QVERIFY(example.open(QIODevice::ReadOnly));
    const QByteArray image = example.readAll();
    const QByteArray folder = QFile::encodeName(m_dir->path());
    // The path is built from raw bytes and written with std::ofstream, so the name on disk is
    // exactly those bytes.
    const std::string path = (folder + '/' + name).toStdString();
    std::ofstream(path, std::ios::binary) << image.toStdString();
    const QString other = m_dir->filePath(QStringLiteral("other.hex"));
    QVERIFY(QFile::copy(Example("blink-inhx8m.hex"), other));
    m_window->openImage(path);
    // Opening another image makes the named file Recent_2.
    m_window->openImage(LocalPath(other)); // the named file is second now

    // The user opens the File menu: the item shows the name as the file system spells it and
    // is offered, and its number picks it.
    QMenuBar *bar = m_window->menuBar();
    auto *menu = Child<QMenu>(m_window.get(), "File");
    // Clicks the File title on the menu bar, so the menu opens and its items are refreshed as they
    // are for a user.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
    auto *item = Child<QAction>(m_window.get(), "Recent_2");
    // The item's text starts with its number and a space, then the whole path.
    QCOMPARE(item->iconText(), QStringLiteral("2 ") + m_dir->path() + QLatin1Char('/') + shown);
    QVERIFY(item->isEnabled());
    // Pressing 2 while the menu is open picks the second item and closes the menu.
    QTest::keyClick(menu, Qt::Key_2);
    QTRY_VERIFY(!menu->isVisible());
    // The workspace holds the original bytes, so the name survives the trip through the menu
    // unchanged.
    QCOMPARE(m_window->workspace().CurrentPath, path);
    QVERIFY(m_prompter.failures.empty());
}

// QTEST_MAIN builds the application object and runs every slot; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(DailyWorkTest)
#include "daily_work_test.moc"
