// The main window: controls, enabled states, status line, Errors window and the file commands.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fstream>
#include <sstream>

#include "core/workspace/verify.h"
#include "scripted_prompter.h"
#include "ui/main_form.h"
#include "ui/row_list_model.h"
#include "window_helpers.h"

using tarnwick::testing::Child;
using tarnwick::testing::ScriptedPrompter;
using tarnwick::testing::StatusText;
using tarnwick::ui::MainForm;
using namespace tarnwick::port;
using namespace tarnwick::workspace;

class MainFormTest : public QObject
{
    Q_OBJECT

private:
    static QString text(QWidget &window, const char *name)
    {
        // Looks up the line edit by object name through Child and returns its current text.
        return Child<QLineEdit>(&window, name)->text();
    }
    static std::string example(const char *name)
    {
        // For example, example("faulty-inhx8m.hex") gives the examples folder path, a slash and
        // that name; the folder comes from TARNWICK_EXAMPLES_DIR, defined outside this file.
        return std::string(TARNWICK_EXAMPLES_DIR) + "/" + name;
    }

private slots:
    void startUpShowsAnEmptyIdleWindow()
    {
        ScriptedPrompter prompter;
        MainForm window(prompter);
        // Shown as "Tarnwick"; the desktop puts its mark for unsaved changes at the placeholder.
        QCOMPARE(window.windowTitle(), QStringLiteral("Tarnwick[*]"));
        QVERIFY(!window.isWindowModified());
        QCOMPARE(StatusText(&window), QStringLiteral(" Status : Idle"));
        // Each display field starts empty and disabled until an image has been opened and
        // verified.
        for (const char *name : {"FileName", "Format", "LastProgLoc", "LastDataLoc", "IDWords"}) {
            QVERIFY(text(window, name).isEmpty());
            QVERIFY(!Child<QLineEdit>(&window, name)->isEnabled());
        }
        QVERIFY(!Child<QPushButton>(&window, "Viewerrors")->isEnabled());
        QVERIFY(!Child<QPushButton>(&window, "FormatChange")->isEnabled());
        QVERIFY(!Child<QComboBox>(&window, "IO_PIN")->isEnabled());
        // The comparison is exact, so the trailing space after "01" is part of what is checked.
        QCOMPARE(Child<QComboBox>(&window, "IO_PIN")->itemText(1), QStringLiteral("01 "));
        QCOMPARE(Child<QPushButton>(&window, "FormatChange")->toolTip(),
            QStringLiteral(" INHX8M <--> INHX16"));
        QCOMPARE(Child<QListView>(&window, "ListFile")->toolTip(),
            QStringLiteral("Double click to edit"));
        // The workspace starts with IoPin 8 even while the combo box that sets it is disabled.
        QCOMPARE(window.workspace().IoPin, 8);
        // Checked first so that a missing action fails cleanly instead of dereferencing null on
        // the next line.
        QVERIFY(window.findChild<QAction *>(QStringLiteral("Saveas")));
        QCOMPARE(window.findChild<QAction *>(QStringLiteral("Saveas"))->text(),
            QStringLiteral("Save As .."));
    }

    void displaysFollowVerification_data()
    {
        // Each row names an example image and gives its expected Format, LastProgLoc and IDWords
        // texts, whether verification reports faults, and the IO_PIN index that should be chosen.
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("lastProgram");
        QTest::addColumn<QString>("idWords");
        QTest::addColumn<bool>("faulty");
        QTest::addColumn<int>("pin");
        QTest::newRow("INHX8M") << "blink-inhx8m.hex"
                                << "INHX8M"
                                << "0014"
                                << "0001 0002 0003 0004 " << false << 3;
        // Unlike the INHX8M row, the ID words here have no trailing space; the exact comparison
        // keeps that difference part of the expectation.
        QTest::newRow("INHX16") << "blink-inhx16.hex"
                                << "INHX16"
                                << "0014"
                                << "0001 0002 0003 0004" << false << 3;
        // Row 3 lost its ":", so its type field reads 0F: no data record, so no program record;
        // the last program record is row 2.
        QTest::newRow("faulty") << "faulty-inhx8m.hex"
                                << "INHX8M"
                                << "000F"
                                << "0001 0002 0003 0004 " << true << 3;
    }

    void displaysFollowVerification()
    {
        QFETCH(QString, image);
        ScriptedPrompter prompter;
        MainForm window(prompter);
        // example takes a const char*, and the example file names are plain ASCII, so toLatin1
        // keeps them intact.
        window.openImage(example(image.toLatin1().constData()));
        QTEST(text(window, "Format"), "format");
        QTEST(text(window, "LastProgLoc"), "lastProgram");
        // All three images end their data at 2103, so this check is shared instead of being a
        // column.
        QCOMPARE(text(window, "LastDataLoc"), QStringLiteral("2103"));
        QTEST(text(window, "IDWords"), "idWords");
        QCOMPARE(Child<QComboBox>(&window, "CFG_OSC")->currentText(), QStringLiteral("XT"));
        QVERIFY(Child<QCheckBox>(&window, "CFG_PWRT")->isChecked());
        QVERIFY(!Child<QCheckBox>(&window, "CFG_WDT")->isChecked());
        QVERIFY(!Child<QCheckBox>(&window, "CFG_CP")->isChecked());
        QFETCH(bool, faulty);
        QFETCH(int, pin);
        // Viewerrors is enabled only for a faulty image, and FormatChange and IO_PIN only for a
        // sound one, so each row checks one state of the pair.
        QCOMPARE(Child<QPushButton>(&window, "Viewerrors")->isEnabled(), faulty);
        QCOMPARE(Child<QPushButton>(&window, "FormatChange")->isEnabled(), !faulty);
        QCOMPARE(Child<QComboBox>(&window, "IO_PIN")->isEnabled(), !faulty);
        QCOMPARE(Child<QComboBox>(&window, "IO_PIN")->currentIndex(), pin);
        QCOMPARE(StatusText(&window), QStringLiteral(" Status : Idle"));
        auto *list = Child<QListView>(&window, "ListFile");
        // The list shows one line per workspace row.
        QCOMPARE(list->model()->rowCount(), window.workspace().RowCount());
        // Each line starts with the 1-based row number in four digits and two spaces, then the
        // record's colon, e.g. "0001  :".
        QCOMPARE(list->model()->index(0, 0).data().toString().left(7), QStringLiteral("0001  :"));
    }

    void missingImageOnTheCommandLineLeavesAnEmptyWindow()
    {
        ScriptedPrompter prompter;
        MainForm window(prompter);
        // The failure is reported through the prompter and not thrown. Exactly one Critical
        // question is recorded, and its text names the path.
        window.openImage("/no/such/folder/image.hex");
        QCOMPARE(prompter.questions.size(), std::size_t(1));
        QCOMPARE(prompter.questions[0].icon, Icon::Critical);
        QVERIFY(prompter.lastText().find("/no/such/folder/image.hex") != std::string::npos);
        // Nothing of the failed open is kept: no rows, an empty file name and the status back at
        // Idle.
        QCOMPARE(window.workspace().RowCount(), 0);
        QVERIFY(text(window, "FileName").isEmpty());
        QCOMPARE(StatusText(&window), QStringLiteral(" Status : Idle"));
    }

    void longRowsScrollToTheirEnd()
    {
        QTemporaryDir dir;
        const std::string file = (dir.path() + QStringLiteral("/wide.hex")).toStdString();
        // The record is 9 + 508 + 2 = 519 characters long, far wider than the list.
        const std::string wide = ":7F000000" + std::string(508, '0') + "81";
        std::ofstream(file, std::ios::binary) << ":00000001FF\n" << wide << "\n:00000001FF\n";
        ScriptedPrompter prompter;
        MainForm window(prompter);
        window.show();
        window.openImage(file);
        auto *list = Child<QListView>(&window, "ListFile");
        const QModelIndex shortRow = list->model()->index(0, 0);
        // The six extra characters are the row prefix (four digits and two spaces), so the width
        // is measured for 519 + 6 = 525 zeros in the list's font.
        const int wideText =
            QFontMetrics(list->font())
                .horizontalAdvance(QString(static_cast<int>(wide.size()) + 6, QLatin1Char('0')));
        // The size hint of the short first row must already be as wide as the wide row, so every
        // row reports the width of the longest.
        QVERIFY(list->sizeHintForIndex(shortRow).width() >= wideText);
        // The scroll range is set once the view lays out its items, which happens later in the
        // event loop, hence the retry.
        QTRY_VERIFY(list->horizontalScrollBar()->maximum() > 0);
    }

    void longRowPaintsAsTheWholeRowWould_data()
    {
        // For example, 500 with a range maximum of 4000 scrolls to 4000 * 500 / 1000 = 2000.
        QTest::addColumn<int>("scrolledTo"); // per mille of the horizontal scroll range
        QTest::newRow("start") << 0;
        QTest::newRow("middle") << 500;
        QTest::newRow("end") << 1000;
    }

    // A row too long to paint whole is painted only where it is in view; the pixels must be
    // those of the whole row, wherever the list is scrolled.
    void longRowPaintsAsTheWholeRowWould()
    {
        QFETCH(int, scrolledTo);
        QTemporaryDir dir;
        const std::string file = (dir.path() + QStringLiteral("/long.hex")).toStdString();
        std::string data;
        // Grows 16 characters at a time; 375 rounds give exactly 6000 characters.
        while (data.size() < 6000)
            data += "0123456789ABCDEF";
        std::ofstream(file, std::ios::binary) << ":FF000000" << data << "00\n:00000001FF\n";
        ScriptedPrompter prompter;
        MainForm window(prompter);
        window.show();
        // Waiting for exposure makes grab paint the viewport as it is actually laid out on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.openImage(file);
        auto *list = Child<QListView>(&window, "ListFile");
        QTRY_VERIFY(list->horizontalScrollBar()->maximum() > 0);
        QScrollBar *bar = list->horizontalScrollBar();
        // Multiplying before dividing keeps integer precision: at 1000 the bar sits at its
        // maximum.
        bar->setValue(bar->maximum() * scrolledTo / 1000);
        const QImage inPart = list->viewport()->grab().toImage();

        // The same sizes, every row painted whole.
        class WholeRows : public tarnwick::ui::RowListDelegate
        {
        public:
            using RowListDelegate::RowListDelegate;
            void paint(QPainter *painter, const QStyleOptionViewItem &option,
                const QModelIndex &index) const override
            {
                // Calls QStyledItemDelegate::paint directly, skipping RowListDelegate's partial
                // painting. The inherited size hints stay, so row sizes match the first grab.
                QStyledItemDelegate::paint(painter, option, index);
            }
        };
        auto *model = qobject_cast<tarnwick::ui::RowListModel *>(list->model());
        QVERIFY(model);
        // The list is made the delegate's parent, so the delegate is deleted with the list;
        // setItemDelegate itself does not take ownership.
        list->setItemDelegate(new WholeRows(*model, list));
        // Set again so both grabs use the same offset even if changing the delegate moved the bar.
        bar->setValue(bar->maximum() * scrolledTo / 1000);
        const QImage whole = list->viewport()->grab().toImage();
        // The two images must match pixel for pixel.
        QCOMPARE(inPart, whole);
    }

    void errorsWindowShowsTheReport()
    {
        ScriptedPrompter prompter;
        MainForm window(prompter);
        window.show();
        window.openImage(example("faulty-inhx8m.hex"));
        QString shown;
        QString caption;
        // The Errors window is modal, so the click below blocks in its event loop. This zero-delay
        // timer runs inside that loop, reads the window and closes it, which lets click return.
        QTimer::singleShot(0, [&] {
            QWidget *errors = QApplication::activeModalWidget();
            QVERIFY(errors);
            caption = errors->windowTitle();
            shown = errors->findChild<QPlainTextEdit *>(QStringLiteral("TextError"))->toPlainText();
            errors->findChild<QPushButton *>(QStringLiteral("CloseError"))->click();
        });
        Child<QPushButton>(&window, "Viewerrors")->click();
        QCOMPARE(caption, QStringLiteral("Tarnwick - Errors"));
        QString expected = QString::fromStdString(
            tarnwick::workspace::ErrorLogText(window.workspace().Facts.faults));
        // The report ends lines with CRLF, while the text box gives plain LF. chop(1) drops the
        // report's last character, which the text box does not return.
        expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        expected.chop(1);
        QCOMPARE(shown, expected);
        // The first entry reported is the checksum of row 0002.
        QVERIFY(shown.startsWith(QStringLiteral("Row 0002  Crc must be 88")));
    }

    void statusLineIsPaintedBlueWhileWorking()
    {
        ScriptedPrompter prompter;
        MainForm window(prompter);
        QStringList seen;
        QList<QColor> colours;
        auto *status = Child<QLabel>(&window, "StatusLine");
        // The window hands each event on once it has rendered it.
        prompter.onStatusChanged = [&] {
            // The prompter calls back after each status change has been rendered, so the text and
            // colour captured are what was on screen.
            seen << status->text();
            colours << status->palette().color(QPalette::WindowText);
        };
        window.openImage(example("blink-inhx16.hex"));
        QCOMPARE(seen,
            QStringList({QStringLiteral(" Status : Opening file"),
                QStringLiteral(" Status : Verifiing file"), QStringLiteral(" Status : Idle")}));
        // Blue while opening, black once Idle. The middle colour, colours.at(1), is not checked.
        QCOMPARE(colours.at(0), QColor(Qt::blue));
        QCOMPARE(colours.at(2), QColor(Qt::black));
    }

    void fileCommandsGoThroughThePrompter()
    {
        QTemporaryDir dir;
        const std::string file = (dir.path() + QStringLiteral("/image.hex")).toStdString();
        std::ofstream(file, std::ios::binary) << ":00000001FF\n";
        ScriptedPrompter prompter;
        MainForm window(prompter);
        // Queued so the scripted prompter returns this path when Open asks for a file, in place of
        // a dialog.
        prompter.openPaths.push_back(file);
        window.findChild<QAction *>(QStringLiteral("Open"))->trigger();
        // Paths longer than 42 characters are shown as their first 20 characters, "....", and
        // their last 20: 44 characters whatever the length.
        QCOMPARE(text(window, "FileName"),
            QString::fromStdString(file).size() > 42 ? QString::fromStdString(
                file.substr(0, 20) + "...." + file.substr(file.size() - 20))
                                                     : QString::fromStdString(file));
        QCOMPARE(window.workspace().RowCount(), 1);

        const std::string copy = (dir.path() + QStringLiteral("/copy.hex")).toStdString();
        prompter.savePaths.push_back(copy);
        window.findChild<QAction *>(QStringLiteral("Saveas"))->trigger();
        QCOMPARE(text(window, "FileName"), QString::fromStdString(copy));
        std::ifstream in(copy, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // The file was written with an LF ending, but Save As writes CRLF.
        QCOMPARE(QString::fromStdString(bytes.str()), QStringLiteral(":00000001FF\r\n"));

        // Closing with unsaved changes asks, and Cancel keeps the window open.
        window.show();
        window.workspace().Modified = true;
        // Cancel answers the question about unsaved changes, so the Exit action leaves the window
        // visible.
        prompter.answers.push_back(Answer::Cancel);
        window.findChild<QAction *>(QStringLiteral("Exit"))->trigger();
        QVERIFY(window.isVisible());
        QCOMPARE(QString::fromStdString(prompter.lastText()),
            QStringLiteral("Save correction to ") + QString::fromStdString(copy));
        // No discards the changes, so close succeeds without saving.
        prompter.answers.push_back(Answer::No);
        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
