// Window tests of the two record editors, opened by a double click on the row list.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "core/workspace/verify.h"
#include "modal_driver.h"
#include "scripted_prompter.h"
#include "ui/main_form.h"
#include "window_helpers.h"

using tarnwick::testing::Child;
using tarnwick::testing::Latin1;
using tarnwick::testing::ModalDriver;
using tarnwick::testing::ScriptedPrompter;
using tarnwick::testing::StatusText;
using tarnwick::ui::MainForm;

namespace {

// Drives the main window through its two modal record editors and checks what each leaves behind.
// Each test writes records into a temporary image, opens it, and then builds a ModalDriver whose
// callback works the editor. Only after that does it double-click a row or press Return.
// Afterwards it checks whether the callback ran, whether the dialog closed and which form it was.
// It also checks the row text, the Modified flag, the status line, the error log rebuilt from the
// workspace faults, and which main-window controls are enabled. init and cleanup give every test,
// and every data row, a fresh window and prompter.
const QStringList kCleanInhx16 = {":02000000168313034F", ":042000000001000200030004D2",
    ":012007003FF1A8", ":022100000012003497", ":00000001FF"};
// The second clean set, used only by the config editor data rows. As in kCleanInhx16, the record
// at index 2 is the one double-clicking opens in the config editor.
const QStringList kCleanInhx8m = {":04000000831603134D", ":084000000100020003000400AE",
    ":02400E00F13F80", ":044200001200340074", ":00000001FF"};

// Faults no verification of these rows would find, so a test can tell whether one ran.
std::vector<tarnwick::workspace::Fault> StaleReport()
{
    // One fault at row 1 of kind NoStartCode. Tests store it in Facts.faults and compare
    // afterwards: if it is still equal, no verification ran; if it is gone, one did.
    return {{1, tarnwick::workspace::FaultKind::NoStartCode, "stale report", std::nullopt}};
}

// One error log line: "Row ", the row label, the message padded to 29, CR LF.
QString LogLine(int rowNumber, const QString &message)
{
    // For example, LogLine(4, "Crc must be 97") gives "Row 0004  Crc must be 97" followed by 15
    // spaces and CR LF. The row number is zero-filled to width 4, and the message is
    // left-justified because the width is negative.
    return QStringLiteral("Row %1  %2\r\n")
        .arg(rowNumber, 4, 10, QLatin1Char('0'))
        .arg(message, -29);
}

} // namespace

// Each private slot is run by QtTest in declaration order. Every slot with a _data twin runs once
// per newRow, and init and cleanup wrap each of those runs.
class EditingTest : public QObject
{
    Q_OBJECT

private slots:
    void rowEditorStoresTheTextAsTyped_data();
    void rowEditorStoresTheTextAsTyped();
    void rowEditorNamesItsRowAndClosesOnlyByItsButtons();
    void cancelKeepsTheRowButVerifiesAgain();
    void fixingABadEditClearsTheReport();
    void shortConfigRecordOpensTheRowEditor();
    void verificationShowsTheRowsAsTheyAreNow();
    void nothingOpensWithoutASelectedRow();
    void configEditorLiesOverTheFrame();
    void configEditorOkRebuildsTheRow_data();
    void configEditorOkRebuildsTheRow();
    void configEditorClosesOnlyByOk();
    void enterOnARowOpensItsEditor();
    void rowEditorKeepsOneLine_data();
    void rowEditorKeepsOneLine();
    void init();
    void cleanup();

private:
    // Opens an image written from the given records, CR LF after each.
    void open(const QStringList &records);
    // The row list whose double click or Return opens an editor; each row's text is a zero-filled
    // label, two spaces, then the record.
    QListView *listFile() { return Child<QListView>(m_window.get(), "ListFile"); }
    QString rowText(int rowIndex)
    {
        // Display text of column 0, such as "0001  :02000000168313034F" for the first clean
        // record.
        return listFile()->model()->index(rowIndex, 0).data().toString();
    }
    QString statusText() { return StatusText(m_window.get()); }
    bool enabled(const char *name)
    {
        // Looks the control up under the central widget. The tests use it for Viewerrors and
        // FormatChange, whose enabled states move opposite to each other with the fault log.
        return Child<QWidget>(m_window->centralWidget(), name)->isEnabled();
    }
    void doubleClickRow(int rowIndex);

    // One directory serves the whole test object, so every image is written there;
    // rowEditorKeepsOneLine reads the saved image back as image.hex from it.
    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
    // Held by pointer so cleanup can destroy the window and init can build a new one around the
    // fresh prompter.
    std::unique_ptr<MainForm> m_window;
};

void EditingTest::init()
{
    // The prompter is replaced before the window is built, so no scripted answers carry over from
    // the previous test.
    m_prompter = ScriptedPrompter();
    m_window = std::make_unique<MainForm>(m_prompter);
    m_window->show();
    // Waits until the window is on screen, because the geometry checks and the mouse clicks at row
    // positions need real coordinates.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void EditingTest::cleanup()
{
    m_window.reset();
}

void EditingTest::open(const QStringList &records)
{
    const QString path = tarnwick::testing::WriteImage(QDir(m_dir.path()), records);
    // An empty path means the image could not be written, so there is nothing to open.
    QVERIFY(!path.isEmpty());
    m_window->openImage(path.toStdString());
    // Each record must become exactly one list row, or the row indexes used by the tests would be
    // off.
    QCOMPARE(listFile()->model()->rowCount(), records.size());
}

void EditingTest::doubleClickRow(int rowIndex)
{
    QListView *view = listFile();
    const QModelIndex index = view->model()->index(rowIndex, 0);
    // Scrolls first so the visual rectangle lies inside the viewport; with twelve rows, row 11 may
    // otherwise be hidden.
    view->scrollTo(index);
    const QPoint centre = view->visualRect(index).center();
    // A widget's double click event arrives after the press and release of the first click.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
}

void EditingTest::rowEditorStoresTheTextAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("errorLog");
    // Each row gives what replaces the first record and the full error log expected after saving;
    // an empty log means no faults.
    QTest::newRow("unchanged") << ":02000000168313034F" << QString();
    // A lower-case checksum digit raises no fault, and the row keeps the lower case as typed.
    QTest::newRow("lower-case checksum") << ":02000000168313034f" << QString();
    // One leading blank yields three log lines for row 1, while an emptied row yields two with no
    // checksum line.
    QTest::newRow("leading blank") << " :02000000168313034F"
                                   << LogLine(1, ": expected") + LogLine(1, "Wrong line lenght")
            + LogLine(1, "Crc must be 13");
    QTest::newRow("wrong checksum") << ":02000000168313034E" << LogLine(1, "Crc must be 4F");
    QTest::newRow("emptied") << QString()
                             << LogLine(1, ": expected") + LogLine(1, "Wrong line lenght");
}

void EditingTest::rowEditorStoresTheTextAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, errorLog);
    open(kCleanInhx16);
    // The freshly opened image is unmodified, so the later Modified check can only come from the
    // save.
    QVERIFY(!m_window->workspace().Modified);

    QString statusWhileOpen;
    ModalDriver driver([&](QWidget *editor) {
        // Read inside the callback while the editor is still open, to catch the status shown
        // during editing.
        statusWhileOpen = statusText();
        auto *text = Child<QLineEdit>(editor, "CorrectRow");
        QVERIFY(text);
        QCOMPARE(text->text(), kCleanInhx16[0]);
        text->selectAll();
        // Select all then Delete empties the field, so the typed text replaces the record; for the
        // emptied row nothing is typed afterwards.
        QTest::keyClick(text, Qt::Key_Delete);
        QTest::keyClicks(text, typed);
        QTest::keyClick(text, Qt::Key_Return); // Save is the default button
    });
    doubleClickRow(0);

    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen());
    QCOMPARE(driver.objectName(), QStringLiteral("CorrectForm"));
    QCOMPARE(statusWhileOpen, QStringLiteral(" Status : Editing row"));
    // The row is stored exactly as typed even when it has faults; only the label prefix is added.
    QCOMPARE(rowText(0), QStringLiteral("0001  ") + typed);
    QVERIFY(m_window->workspace().Modified);
    QCOMPARE(statusText(), QStringLiteral(" Status : Idle"));
    QCOMPARE(
        Latin1(tarnwick::workspace::ErrorLogText(m_window->workspace().Facts.faults)), errorLog);
    // Viewerrors is enabled only when faults exist, and FormatChange only when none do.
    QCOMPARE(enabled("Viewerrors"), !errorLog.isEmpty());
    QCOMPARE(enabled("FormatChange"), errorLog.isEmpty());
}

void EditingTest::rowEditorNamesItsRowAndClosesOnlyByItsButtons()
{
    QStringList records;
    // Eleven copies plus the end record make twelve rows; index 11 is shown as row 12 in the
    // editor title.
    for (int i = 0; i < 11; ++i)
        records << ":02000000168313034F";
    records << ":00000001FF";
    open(records);

    ModalDriver driver([&](QWidget *editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("Tarnwick - Editing row 12"));
        // The editor offers no title-bar close, minimize or maximize buttons.
        QVERIFY(!(editor->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(editor->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(editor->windowFlags() & Qt::WindowMaximizeButtonHint));
        // Centred over the main window.
        const QPoint offset = editor->frameGeometry().center() - m_window->frameGeometry().center();
        // Allows two pixels of combined offset for rounding when centring; the message prints the
        // x,y offset on failure.
        QVERIFY2(offset.manhattanLength() <= 2,
            qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));

        auto *text = Child<QLineEdit>(editor, "CorrectRow");
        auto *save = Child<QPushButton>(editor, "SaveChange");
        auto *cancel = Child<QPushButton>(editor, "CancelChange");
        QVERIFY(text && save && cancel);
        QCOMPARE(text->text(), QStringLiteral(":00000001FF"));
        // Above 32767, the QLineEdit default, so long records are not cut off.
        QVERIFY(text->maxLength() > 32767);
        QCOMPARE(save->text(), QStringLiteral("Save"));
        QCOMPARE(save->toolTip(), QStringLiteral("Save corrections in file"));
        QVERIFY(save->isDefault());
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(cancel->toolTip(), QStringLiteral("Cancel corrections"));

        // Neither Escape nor close() hides the editor; only Save or Cancel can end it.
        QTest::keyClick(text, Qt::Key_Escape);
        QVERIFY(editor->isVisible());
        editor->close();
        QVERIFY(editor->isVisible());
        // Saving an unchanged row still counts as a change: Modified becomes true and EditRow
        // keeps the zero-based index 11.
        QTest::mouseClick(save, Qt::LeftButton); // saved unchanged
    });
    doubleClickRow(11);

    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen());
    QCOMPARE(rowText(11), QStringLiteral("0012  :00000001FF"));
    QVERIFY(m_window->workspace().Modified);
    QCOMPARE(m_window->workspace().EditRow, 11);
}

void EditingTest::cancelKeepsTheRowButVerifiesAgain()
{
    open(kCleanInhx16);
    // A fault the rows cannot produce; the empty log after Cancel shows that Cancel verified
    // again.
    m_window->workspace().Facts.faults = StaleReport();

    ModalDriver driver([&](QWidget *editor) {
        auto *text = Child<QLineEdit>(editor, "CorrectRow");
        QVERIFY(text);
        // Typed without clearing, so it appends to the record; Cancel must discard it.
        QTest::keyClicks(text, QStringLiteral("garbage"));
        QTest::mouseClick(Child<QPushButton>(editor, "CancelChange"), Qt::LeftButton);
    });
    doubleClickRow(1);

    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen());
    QCOMPARE(rowText(1), QStringLiteral("0002  :042000000001000200030004D2"));
    // Cancel leaves the image unmodified even though verification ran.
    QVERIFY(!m_window->workspace().Modified);
    QCOMPARE(statusText(), QStringLiteral(" Status : Idle"));
    QCOMPARE(
        Latin1(tarnwick::workspace::ErrorLogText(m_window->workspace().Facts.faults)), QString());
    QVERIFY(!enabled("Viewerrors"));
}

void EditingTest::fixingABadEditClearsTheReport()
{
    open(kCleanInhx16);
    // Clears row index 3, shown as row 4, types the given record and saves it, checking that the
    // editor ran and closed.
    auto retype = [this](const QString &typed) {
        ModalDriver driver([&](QWidget *editor) {
            auto *text = Child<QLineEdit>(editor, "CorrectRow");
            QVERIFY(text);
            text->clear();
            QTest::keyClicks(text, typed);
            QTest::mouseClick(Child<QPushButton>(editor, "SaveChange"), Qt::LeftButton);
        });
        doubleClickRow(3);
        QVERIFY(driver.ran());
        QVERIFY(!driver.leftOpen());
    };

    // The checksum is one lower than the clean record's, giving a single "Crc must be 97" fault on
    // row 4.
    retype(QStringLiteral(":022100000012003496"));
    QCOMPARE(Latin1(tarnwick::workspace::ErrorLogText(m_window->workspace().Facts.faults)),
        LogLine(4, "Crc must be 97"));
    QVERIFY(enabled("Viewerrors"));
    QVERIFY(!enabled("FormatChange"));

    // Typing the clean record back empties the report and flips both buttons back.
    retype(QStringLiteral(":022100000012003497"));
    QCOMPARE(
        Latin1(tarnwick::workspace::ErrorLogText(m_window->workspace().Facts.faults)), QString());
    QVERIFY(!enabled("Viewerrors"));
    QVERIFY(enabled("FormatChange"));
    QCOMPARE(rowText(3), QStringLiteral("0004  :022100000012003497"));
}

void EditingTest::shortConfigRecordOpensTheRowEditor()
{
    QStringList records = kCleanInhx16;
    // The config record with its last character dropped is still taken as the configuration row,
    // number 3, yet its double click opens the row editor.
    records[2] = QStringLiteral(":012007003FF1A");
    open(records);
    QCOMPARE(m_window->workspace().ConfigRow, 3);

    ModalDriver driver([&](QWidget *editor) {
        auto *text = Child<QLineEdit>(editor, "CorrectRow");
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral(":012007003FF1A"));
        // Appending the dropped character gives back the clean record, so verification finds
        // nothing.
        QTest::keyClicks(text, QStringLiteral("8"));
        QTest::keyClick(text, Qt::Key_Return);
    });
    doubleClickRow(2);

    QCOMPARE(driver.objectName(), QStringLiteral("CorrectForm"));
    QVERIFY(!driver.leftOpen());
    QCOMPARE(rowText(2), QStringLiteral("0003  :012007003FF1A8"));
    QCOMPARE(
        Latin1(tarnwick::workspace::ErrorLogText(m_window->workspace().Facts.faults)), QString());
}

void EditingTest::verificationShowsTheRowsAsTheyAreNow()
{
    // Row 3 is a configuration record (XT, watchdog on) too short for the configuration editor.
    QStringList records = kCleanInhx16;
    records[2] = QStringLiteral(":012007003FF5A");
    open(records);
    QWidget *client = m_window->centralWidget();
    QVERIFY(Child<QCheckBox>(client, "CFG_WDT")->isChecked());
    QCOMPARE(Child<QComboBox>(client, "CFG_OSC")->currentText(), QStringLiteral("XT"));

    // Select all, then typing replaces the whole record in one step; Return triggers the default
    // Save.
    auto retype = [this](int rowIndex, const QString &typed) {
        ModalDriver driver([&](QWidget *editor) {
            auto *text = Child<QLineEdit>(editor, "CorrectRow");
            text->selectAll();
            QTest::keyClicks(text, typed);
            QTest::keyClick(text, Qt::Key_Return);
        });
        doubleClickRow(rowIndex);
        QCOMPARE(driver.objectName(), QStringLiteral("CorrectForm"));
        QVERIFY(!driver.leftOpen());
    };

    // The configuration record becomes a program record with one whole word at 0004.
    retype(2, QStringLiteral(":02000400168313034B"));
    // With no configuration record left, ConfigRow becomes 0, the watchdog box clears, the
    // oscillator box empties, and LastProgLoc reads 0005.
    QCOMPARE(m_window->workspace().ConfigRow, 0);
    QVERIFY(!Child<QCheckBox>(client, "CFG_WDT")->isChecked());
    QCOMPARE(Child<QComboBox>(client, "CFG_OSC")->currentText(), QString());
    QCOMPARE(Child<QLineEdit>(client, "LastProgLoc")->text(), QStringLiteral("0005"));

    // The ID record becomes an end-of-file record.
    retype(1, QStringLiteral(":00000001FF"));
    // After the second edit the IDWords field reads "No ID words".
    QCOMPARE(Child<QLineEdit>(client, "IDWords")->text(), QStringLiteral("No ID words"));

    // Row 3 is no configuration record any more, so it opens the row editor again.
    ModalDriver again([](QWidget *editor) {
        QTest::mouseClick(Child<QPushButton>(editor, "CancelChange"), Qt::LeftButton);
    });
    doubleClickRow(2);
    QCOMPARE(again.objectName(), QStringLiteral("CorrectForm"));
    QVERIFY(!again.leftOpen());
    QCOMPARE(rowText(2), QStringLiteral("0003  :02000400168313034B"));
}

void EditingTest::nothingOpensWithoutASelectedRow()
{
    open(kCleanInhx16);
    m_window->workspace().Facts.faults = StaleReport();
    // Without a highlighted row, calling the double-click handler directly must do nothing; a real
    // mouse double click would select a row first.
    m_window->clearHighlight();
    ModalDriver driver([](QWidget *) {});
    m_window->ListFile_DblClick();
    // Lets any queued dialog open before checking that the driver never ran.
    QCoreApplication::processEvents();
    QVERIFY(!driver.ran());
    // The injected faults are untouched, proving no verification ran.
    QVERIFY(m_window->workspace().Facts.faults == StaleReport()); // not verified again
    QVERIFY(!m_window->workspace().Modified);
}

void EditingTest::configEditorLiesOverTheFrame()
{
    open(kCleanInhx16);
    QWidget *client = m_window->centralWidget();

    QString statusWhileOpen;
    ModalDriver driver([&](QWidget *editor) {
        statusWhileOpen = statusText();
        // The config editor has no frame and sits exactly on the main window's ConfigFrame,
        // compared in global coordinates.
        QVERIFY(editor->windowFlags() & Qt::FramelessWindowHint);
        auto *frame = Child<QFrame>(client, "ConfigFrame");
        QVERIFY(frame);
        QCOMPARE(editor->frameGeometry(), QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size()));
        // Every editable control covers its disabled twin, the OK button included.
        const std::pair<const char *, const char *> twins[] = {{"CFG_CP", "CFG_CP"},
            {"CFG_PWRT", "CFG_PWRT"}, {"CFG_WDT", "CFG_WDT"}, {"CFG_OSC", "CFG_OSC"}, {"OK", "ok"}};
        // Each pair is the editor's control name and the main window's; the names differ only for
        // OK and ok.
        for (const auto &[editorName, mainName] : twins) {
            QWidget *control = Child<QWidget>(editor, editorName);
            QWidget *twin = Child<QWidget>(client, mainName);
            QVERIFY2(control && twin, editorName);
            QVERIFY2(control->isEnabled(), editorName);
            QVERIFY2(!twin->isEnabled(), mainName);
            // Global rectangles are compared because the two controls live in different windows.
            QCOMPARE(QRect(control->mapToGlobal(QPoint(0, 0)), control->size()),
                QRect(twin->mapToGlobal(QPoint(0, 0)), twin->size()));
        }

        auto *osc = Child<QComboBox>(editor, "CFG_OSC");
        QVERIFY(osc->isEditable());
        QStringList items;
        for (int i = 0; i < osc->count(); ++i)
            items << osc->itemText(i);
        // Item texts are compared exactly, the first including its trailing space.
        QCOMPARE(items, QStringList({"LP ", "XT", "HS", "RC"}));
        QCOMPARE(osc->currentText(), QStringLiteral("XT"));
        QVERIFY(!Child<QCheckBox>(editor, "CFG_CP")->isChecked());
        QVERIFY(!Child<QCheckBox>(editor, "CFG_PWRT")->isChecked());
        QVERIFY(!Child<QCheckBox>(editor, "CFG_WDT")->isChecked());
        auto *ok = Child<QPushButton>(editor, "OK");
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(ok->toolTip(), QStringLiteral("Confirm change"));
        QCOMPARE(ok->font().pointSize(), 9);
        QVERIFY(ok->isDefault());
        // OK closes the editor without any change made.
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    doubleClickRow(2);

    QCOMPARE(driver.objectName(), QStringLiteral("ConfigForm"));
    QVERIFY(!driver.leftOpen());
    QCOMPARE(statusWhileOpen, QStringLiteral(" Status : Editing config row"));
    // OK without a change still rewrites the word and sets Modified.
    QCOMPARE(rowText(2), QStringLiteral("0003  :012007000011C7"));
    QVERIFY(m_window->workspace().Modified);
    QCOMPARE(statusText(), QStringLiteral(" Status : Idle"));
}

void EditingTest::configEditorOkRebuildsTheRow_data()
{
    // Each row gives the image, what to change in the config editor, the row it should produce,
    // and the oscillator the main window shows once verification has run.
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("clicks"); // check boxes to click
    QTest::addColumn<int>("pickOsc");        // list item to choose, -1 for none
    QTest::addColumn<QString>("typeOsc");    // text to type instead, empty for none
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("osc"); // shown in the main window after verification

    QTest::newRow("INHX16 watchdog on")
        << kCleanInhx16 << QStringList{"CFG_WDT"} << -1 << QString() << "0003  :012007000015C3"
        << "XT";
    QTest::newRow("INHX8M watchdog on")
        << kCleanInhx8m << QStringList{"CFG_WDT"} << -1 << QString() << "0003  :02400E0015009B"
        << "XT";
    QTest::newRow("LP from the list, code protection on")
        << kCleanInhx16 << QStringList{"CFG_CP"} << 0 << QString() << "0003  :012007000000D8"
        << "LP";
    QTest::newRow("HS from the list, power-up timer on")
        << kCleanInhx16 << QStringList{"CFG_PWRT"} << 2 << QString() << "0003  :01200700001ABE"
        << "HS";
    // Lower-case rc typed into the box gives a different row from RC, and the main window then
    // shows LP.
    QTest::newRow("typed rc is no mode") << kCleanInhx8m << QStringList{} << -1 << "rc"
                                         << "0003  :02400E001000A0"
                                         << "LP";
    QTest::newRow("typed RC") << kCleanInhx16 << QStringList{} << -1 << "RC"
                              << "0003  :012007000013C5"
                              << "RC";
}

void EditingTest::configEditorOkRebuildsTheRow()
{
    QFETCH(QStringList, records);
    QFETCH(QStringList, clicks);
    QFETCH(int, pickOsc);
    QFETCH(QString, typeOsc);
    QFETCH(QString, row);
    QFETCH(QString, osc);
    open(records);

    ModalDriver driver([&](QWidget *editor) {
        for (const QString &name : clicks)
            QTest::mouseClick(Child<QCheckBox>(editor, qPrintable(name)), Qt::LeftButton);
        auto *box = Child<QComboBox>(editor, "CFG_OSC");
        // The data rows pick from the list or type text, never both.
        if (pickOsc >= 0)
            box->setCurrentIndex(pickOsc);
        if (!typeOsc.isEmpty()) {
            // Select all first, so the typed text replaces the current mode rather than adding to
            // it.
            box->lineEdit()->selectAll();
            QTest::keyClicks(box->lineEdit(), typeOsc);
        }
        QTest::mouseClick(Child<QPushButton>(editor, "OK"), Qt::LeftButton);
    });
    doubleClickRow(2);

    QCOMPARE(driver.objectName(), QStringLiteral("ConfigForm"));
    QVERIFY(!driver.leftOpen());
    QCOMPARE(rowText(2), row);
    QVERIFY(m_window->workspace().Modified);
    QCOMPARE(
        Latin1(tarnwick::workspace::ErrorLogText(m_window->workspace().Facts.faults)), QString());
    QWidget *client = m_window->centralWidget();
    // The main window's controls reflect the rebuilt row: the oscillator from the data row, and
    // each check box checked exactly when it was clicked.
    QCOMPARE(Child<QComboBox>(client, "CFG_OSC")->currentText(), osc);
    for (const char *name : {"CFG_CP", "CFG_PWRT", "CFG_WDT"})
        QCOMPARE(Child<QCheckBox>(client, name)->isChecked(), clicks.contains(QLatin1String(name)));
}

void EditingTest::configEditorClosesOnlyByOk()
{
    open(kCleanInhx16);
    ModalDriver driver([&](QWidget *editor) {
        // Escape and close() both leave the config editor open; only OK closes it.
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(editor->isVisible());
        editor->close();
        QVERIFY(editor->isVisible());
        // Enter reaches the default button from the oscillator box too.
        auto *box = Child<QComboBox>(editor, "CFG_OSC");
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("HS"));
        // Return inside the box's line edit triggers the default OK, so the editor is hidden
        // straight away.
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QVERIFY(!editor->isVisible());
        // Typing HS chose the existing item instead of adding a fifth.
        QCOMPARE(box->count(), 4); // a typed text is no new item
    });
    doubleClickRow(2);

    QVERIFY(!driver.leftOpen());
    // The row rebuilt for HS with all three check boxes unchecked.
    QCOMPARE(rowText(2), QStringLiteral("0003  :012007000012C6"));
    QCOMPARE(Child<QComboBox>(m_window->centralWidget(), "CFG_OSC")->currentText(), "HS");
}

// Builds main around a QApplication and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this source file; the slot bodies defined after it still link.
QTEST_MAIN(EditingTest)
#include "editing_test.moc"

void EditingTest::enterOnARowOpensItsEditor()
{
    open(kCleanInhx16);
    QListView *view = listFile();
    // Focus and a current index let Return reach the view and open the editor for row index 1.
    view->setFocus();
    view->setCurrentIndex(view->model()->index(1, 0));
    ModalDriver driver([&](QWidget *editor) {
        QTest::mouseClick(Child<QPushButton>(editor, "CancelChange"), Qt::LeftButton);
    });
    // The driver is built first, so its callback is in place before Return opens the editor.
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(driver.ran());
    QCOMPARE(driver.objectName(), QStringLiteral("CorrectForm"));
}

void EditingTest::rowEditorKeepsOneLine_data()
{
    // Pasted rows go through the clipboard; typed rows send a single key event carrying the whole
    // text.
    QTest::addColumn<bool>("pasted"); // otherwise typed as one key with that text
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("kept");
    // Line ends, escape, tab and the line separator are dropped, while the other characters
    // remain. Latin-1 letters are kept; a typed line feed, carriage return, NUL or C1 control
    // leaves the field empty.
    QTest::newRow("pasted line with its CR LF")
        << true << QStringLiteral(":00000001FF\r\n") << QStringLiteral(":00000001FF");
    QTest::newRow("pasted two records") << true << QStringLiteral(":00000001FF\n:00000001FF")
                                        << QStringLiteral(":00000001FF:00000001FF");
    QTest::newRow("pasted escape and tab")
        << true << QStringLiteral(":0000\x1b[2J0001\tFF") << QStringLiteral(":0000[2J0001FF");
    QTest::newRow("pasted line separator")
        << true << QStringLiteral(":00000001FF\u2028x") << QStringLiteral(":00000001FFx");
    QTest::newRow("pasted Latin-1 letters stay")
        << true << QStringLiteral(":00\u00fc\u00ff") << QStringLiteral(":00\u00fc\u00ff");
    QTest::newRow("typed line feed") << false << QStringLiteral("\n") << QString();
    QTest::newRow("typed carriage return") << false << QStringLiteral("\r") << QString();
    QTest::newRow("typed NUL") << false << QString(QChar(0)) << QString();
    QTest::newRow("typed C1 control") << false << QStringLiteral("\u0085") << QString();
}

void EditingTest::rowEditorKeepsOneLine()
{
    QFETCH(bool, pasted);
    QFETCH(QString, entered);
    QFETCH(QString, kept);
    open(kCleanInhx16);
    ModalDriver driver([&](QWidget *editor) {
        auto *text = Child<QLineEdit>(editor, "CorrectRow");
        text->selectAll();
        // Empties the field first, so the result holds only what was entered.
        QTest::keyClick(text, Qt::Key_Delete);
        if (pasted) {
            QApplication::clipboard()->setText(entered);
            QTest::keySequence(text, QKeySequence::Paste);
        } else {
            // Key_unknown with the text means only the event text can reach the field.
            QTest::sendKeyEvent(QTest::Click, text, Qt::Key_unknown, entered, Qt::NoModifier);
        }
        // The filtering is checked in the field itself, before Return saves it.
        QCOMPARE(text->text(), kept);
        QTest::keyClick(text, Qt::Key_Return);
    });
    doubleClickRow(0);
    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen());
    QCOMPARE(rowText(0), QStringLiteral("0001  ") + kept);

    // The saved file holds as many records as the list shows.
    m_window->Save_Click();
    QFile saved(m_dir.filePath(QStringLiteral("image.hex")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QByteArray expected = kept.toLatin1() + "\r\n";
    // Starts at 1 because row 0 was replaced by the kept text.
    for (qsizetype i = 1; i < kCleanInhx16.size(); ++i)
        expected += kCleanInhx16[i].toLatin1() + "\r\n";
    QCOMPARE(saved.readAll(), expected);
}
