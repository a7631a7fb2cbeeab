// Desktop habits of the main window: shortcuts, dropped files, keyboard use and accessible names.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <fstream>
#include <map>
#include <memory>

#include "scripted_prompter.h"
#include "ui/errors_form.h"
#include "ui/info_form.h"
#include "ui/main_form.h"
#include "window_helpers.h"

using tarnwick::testing::Example;
using tarnwick::testing::LocalPath;
using tarnwick::testing::ScriptedPrompter;
using tarnwick::ui::MainForm;
using namespace tarnwick::port;
using namespace tarnwick::workspace;

namespace {

QAction *Action(MainForm &window, const char *name)
{
    auto *action = window.findChild<QAction *>(QString::fromLatin1(name));
    if (!action)
        qFatal("no action %s", name);
    return action;
}

// What a file manager hands over when files are dragged from it.
std::unique_ptr<QMimeData> Files(const QList<QUrl> &urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

// Drags data over the control named `over` and drops it there, as the window system delivers
// it: to the window, which picks the widget that takes the drop. Returns whether the drop
// was taken.
bool DropOn(MainForm &window, const char *over, const QMimeData &data)
{
    // Drop position in the window's own coordinates, because the events below are delivered to the
    // window rather than to a widget.
    QPoint where;
    // Passing the window's own object name selects the frame case.
    if (window.objectName() == QLatin1String(over)) {
        where = window.centralWidget()->mapTo(&window, QPoint(4, 4)); // outside every control
    } else {
        // Any other name is looked up among all descendants and resolved to the centre of that
        // control. A name that is not found aborts the run.
        QWidget *target = window.findChild<QWidget *>(QString::fromLatin1(over));
        if (!target)
            qFatal("no control %s", over);
        where = target->mapTo(&window, target->rect().center());
    }
    // Sending to the QWindow rather than the widget lets Qt route each event to the widget under
    // `where`. The window must already be shown, or it has no handle.
    QWindow *handle = window.windowHandle();
    // Offers both copy and move with the left button held and no keyboard modifiers.
    QDragEnterEvent enter(where, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(handle, &enter);
    // A refused enter ends the drag with a leave event and sends no drop, so the widget is left
    // without a pending drag. The helper then reports false.
    if (!enter.isAccepted()) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(handle, &leave);
        return false;
    }
    // The drop lands on the same point that accepted the enter.
    QDropEvent drop(where, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(handle, &drop);
    // The file opens once the drop is over.
    QCoreApplication::sendPostedEvents(&window);
    return drop.isAccepted();
}

QString RowText(MainForm &window, int rowIndex)
{
    // An out-of-range row gives an invalid index, whose data converts to an empty string.
    auto *list = window.findChild<QListView *>(QStringLiteral("ListFile"));
    return list->model()->index(rowIndex, 0).data().toString();
}

int ShownRows(MainForm &window)
{
    return window.findChild<QListView *>(QStringLiteral("ListFile"))->model()->rowCount();
}

// The name a screen reader announces for a widget. On Linux a combo box's own name is its
// text; readers announce the label that points to it.
QString AnnouncedName(QWidget *widget)
{
    // With no accessible interface the result is empty, which makes every name check on that
    // widget fail.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    if (!accessible)
        return {};
    if (accessible->role() == QAccessible::ComboBox) {
        const auto labels = accessible->relations(QAccessible::Label);
        // Each relation is a pair of the related interface and its relation flags. The name comes
        // from the first label's interface, and a combo box with no buddy label gives an empty
        // name.
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    }
    return accessible->text(QAccessible::Name);
}

} // namespace

// Each test builds its own ScriptedPrompter and MainForm on the stack, so nothing is carried from
// one test to the next.
class DesktopTest : public QObject
{
    Q_OBJECT

private:
    // A shown, active main window, so that its shortcuts are live.
    static void showActive(MainForm &window)
    {
        window.show();
        // Window-context shortcuts fire only in the active window, so showing the window alone is
        // not enough.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

private slots:
    void shortcutsTriggerTheirCommand_data()
    {
        // Each row pairs an action's object name with the key sequence it must carry.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Open") << "Open" << QKeySequence(QStringLiteral("Ctrl+O"));
        QTest::newRow("Save") << "Save" << QKeySequence(QStringLiteral("Ctrl+S"));
        // The Save As command's action is named "Saveas".
        QTest::newRow("Save As") << "Saveas" << QKeySequence(QStringLiteral("Ctrl+Shift+S"));
        QTest::newRow("Exit") << "Exit" << QKeySequence(QStringLiteral("Ctrl+Q"));
    }

    void shortcutsTriggerTheirCommand()
    {
        QFETCH(QString, action);
        QFETCH(QKeySequence, keys);
        ScriptedPrompter prompter;
        MainForm window(prompter);
        showActive(window);
        // First checks that the action carries the expected shortcut property.
        QCOMPARE(Action(window, action.toLatin1().constData())->shortcut(), keys);

        // Every command is spied on, not just the one under test, so a key press that reaches the
        // wrong command is caught.
        std::map<QString, std::unique_ptr<QSignalSpy>> spies;
        for (const char *name : {"Open", "Save", "Saveas", "Exit"})
            spies[QString::fromLatin1(name)] =
                std::make_unique<QSignalSpy>(Action(window, name), &QAction::triggered);
        // keys[0] is the first chord of the sequence. For Ctrl+Shift+S the key is S and the
        // modifiers are Ctrl and Shift together.
        QTest::keyClick(&window, keys[0].key(), keys[0].keyboardModifiers());
        for (const auto &[name, spy] : spies) {
            // Only the spy for the row's own action may have fired, and exactly once.
            QCOMPARE(spy->count(), name == action ? 1 : 0);
        }
    }

    void ctrlOOpensThroughTheDialog()
    {
        ScriptedPrompter prompter;
        MainForm window(prompter);
        showActive(window);
        // The queued path is what the scripted open dialog returns.
        prompter.openPaths.push_back(LocalPath(Example("blink-inhx16.hex")));
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(prompter.openDialogs, 1);
        // The small example shows as seven rows; the last row's text is compared below.
        QCOMPARE(ShownRows(window), 7);
        QCOMPARE(RowText(window, 6), QStringLiteral("0007  :00000001FF"));
    }

    void ctrlSSavesAndCtrlShiftSAsksForAName()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("image.hex"));
        // The temporary stream is flushed and closed at the end of this statement, before the
        // window reads the file. The line is written with a bare LF.
        std::ofstream(LocalPath(file), std::ios::binary) << ":00000001FF\n";
        ScriptedPrompter prompter;
        MainForm window(prompter);
        showActive(window);
        window.openImage(LocalPath(file));
        // The flag is set directly so that Save has unsaved work to write.
        window.workspace().Modified = true;

        // With a current path, Ctrl+S saves in place and opens no save dialog.
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(prompter.saveDialogs, 0);
        QVERIFY(!window.workspace().Modified);
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved file ends its line with CR LF, although it was written with LF, so the save
        // rewrites the rows rather than copying the file.
        QCOMPARE(saved.readAll(), QByteArray(":00000001FF\r\n"));

        const QString copy = dir.filePath(QStringLiteral("copy.hex"));
        // The path the scripted save dialog will hand back for Save As.
        prompter.savePaths.push_back(LocalPath(copy));
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(prompter.saveDialogs, 1);
        QVERIFY(QFile::exists(copy));
        // After Save As the workspace works on the copy.
        QCOMPARE(window.workspace().CurrentPath, LocalPath(copy));
    }

    void ctrlQLeavesThroughTheSaveQuestion()
    {
        ScriptedPrompter prompter;
        MainForm window(prompter);
        showActive(window);
        window.openImage(LocalPath(Example("blink-inhx8m.hex")));
        window.workspace().Modified = true;
        // The expected question text is built from the workspace's file name.
        const std::string question = "Save correction to " + window.workspace().FileName;

        // Cancel on the save question must keep the window open.
        prompter.answers.push_back(Answer::Cancel);
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(prompter.questions.size(), size_t(1));
        QCOMPARE(prompter.lastText(), question);
        QCOMPARE(prompter.questions.back().buttons, Buttons::YesNoCancel);
        QVERIFY(window.isVisible());

        // No leaves without saving, so the second Ctrl+Q closes the window.
        prompter.answers.push_back(Answer::No);
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(prompter.questions.size(), size_t(2));
        // Closing hides the window; the stack object stays alive until the end of the test.
        QVERIFY(!window.isVisible());
    }

    void droppedFileOpens_data()
    {
        QTest::addColumn<QString>("over");
        // Over the row list, over a display box (which would take text) and over the frame.
        QTest::newRow("row list") << "ListFile";
        QTest::newRow("display box") << "FileName";
        // The window's own object name makes DropOn use the frame case.
        QTest::newRow("window") << "MainForm";
    }

    void droppedFileOpens()
    {
        QFETCH(QString, over);
        ScriptedPrompter prompter;
        MainForm window(prompter);
        // Drops need only a shown window, not an active one.
        window.show();
        const QString image = Example("faulty-inhx8m.hex");
        // The temporary mime data lives until the end of the full expression, which covers the
        // whole DropOn call.
        QVERIFY(DropOn(window, over.toLatin1().constData(), *Files({QUrl::fromLocalFile(image)})));
        QCOMPARE(prompter.openDialogs, 0);
        // The workspace is unmodified, so no save question may appear.
        QVERIFY(prompter.questions.empty());
        QCOMPARE(window.workspace().CurrentPath, LocalPath(image));
        QCOMPARE(ShownRows(window), 6);
        QCOMPARE(RowText(window, 2), QStringLiteral("0003  0A002000FF308C008C0B1228080042"));
        // The faulty example enables the View errors button.
        QVERIFY(window.findChild<QPushButton *>(QStringLiteral("Viewerrors"))->isEnabled());
    }

    void droppedFileAsksTheSaveQuestionFirst()
    {
        ScriptedPrompter prompter;
        MainForm window(prompter);
        window.show();
        window.openImage(LocalPath(Example("blink-inhx8m.hex")));
        window.workspace().Modified = true;
        const std::string question = "Save correction to " + window.workspace().FileName;
        // One mime object is reused for both drops below.
        const auto dropped = Files({QUrl::fromLocalFile(Example("faulty-inhx8m.hex"))});

        prompter.answers.push_back(Answer::Cancel);
        // The drop is still reported as taken after Cancel; only the open is abandoned.
        QVERIFY(DropOn(window, "ListFile", *dropped));
        QCOMPARE(prompter.lastText(), question);
        QCOMPARE(ShownRows(window), 7); // kept, and still unsaved
        QVERIFY(window.workspace().Modified);

        // No discards the change and opens the dropped file.
        prompter.answers.push_back(Answer::No);
        QVERIFY(DropOn(window, "ListFile", *dropped));
        QCOMPARE(prompter.questions.size(), size_t(2));
        QCOMPARE(prompter.lastText(), question);
        QCOMPARE(ShownRows(window), 6);
        QCOMPARE(window.workspace().CurrentPath, LocalPath(Example("faulty-inhx8m.hex")));
        // The newly opened image starts unmodified.
        QVERIFY(!window.workspace().Modified);
    }

    void onlyLocalFilesAreTaken_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<bool>("taken");
        // A remote-only list and an empty list are refused. A list with a local file after a
        // remote one is taken.
        QTest::newRow("web address")
            << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.hex"))} << false;
        QTest::newRow("no address") << QList<QUrl>{} << false;
        QTest::newRow("local after remote")
            << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.hex")),
                   QUrl::fromLocalFile(Example("blink-inhx16.hex"))}
            << true;
    }

    void onlyLocalFilesAreTaken()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(bool, taken);
        ScriptedPrompter prompter;
        MainForm window(prompter);
        window.show();
        QCOMPARE(DropOn(window, "ListFile", *Files(urls)), taken);
        // Seven rows come from blink-inhx16 when the drop is taken; otherwise the list stays
        // empty.
        QCOMPARE(ShownRows(window), taken ? 7 : 0);
        QVERIFY(prompter.questions.empty());
    }

    void noDropWhileADialogIsOpen()
    {
        ScriptedPrompter prompter;
        MainForm window(prompter);
        window.show();
        window.openImage(LocalPath(Example("faulty-inhx8m.hex")));
        bool taken = true;
        // The zero timer fires inside the event loop of the modal errors window opened by the
        // click below. That click returns only after errors->close().
        QTimer::singleShot(0, [&] {
            QWidget *errors = QApplication::activeModalWidget();
            QVERIFY(errors);
            // A drop while the modal window is up must be refused.
            taken = DropOn(
                window, "ListFile", *Files({QUrl::fromLocalFile(Example("blink-inhx16.hex"))}));
            errors->close();
        });
        window.findChild<QPushButton *>(QStringLiteral("Viewerrors"))->click();
        QVERIFY(!taken);
        // The faulty image's six rows are unchanged.
        QCOMPARE(ShownRows(window), 6);
    }

    void errorsWindowWorksFromTheKeyboard()
    {
        ScriptedPrompter prompter;
        MainForm window(prompter);
        showActive(window);
        window.openImage(LocalPath(Example("faulty-inhx8m.hex")));
        auto *list = window.findChild<QListView *>(QStringLiteral("ListFile"));
        // Opening an image leaves the focus on the row list, and Tab must move it to View errors.
        QCOMPARE(QApplication::focusWidget(), list);
        QTest::keyClick(list, Qt::Key_Tab);
        auto *viewErrors = window.findChild<QPushButton *>(QStringLiteral("Viewerrors"));
        QCOMPARE(QApplication::focusWidget(), viewErrors);

        QString shown;
        bool closedByEnter = false;
        // Runs inside the modal errors window opened by the Space key below.
        QTimer::singleShot(0, [&] {
            QWidget *errors = QApplication::activeModalWidget();
            QVERIFY(errors);
            shown = errors->findChild<QPlainTextEdit *>(QStringLiteral("TextError"))->toPlainText();
            // The guard closes the window on every exit from the lambda, including a failed
            // check's early return. This ensures the modal loop always ends and the test never
            // hangs.
            auto closeOnFailure = qScopeGuard([errors] { errors->close(); });
            QVERIFY(QTest::qWaitForWindowActive(errors));
            QCoreApplication::processEvents(); // hands the focus over to the new window
            // The report takes the focus first; Enter still reaches the Exit button.
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("TextError"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Read before the guard's close runs, so it records whether Enter alone closed the
            // window.
            closedByEnter = !errors->isVisible();
        });
        // Space on the focused button clicks it. keyClick returns only once the modal window has
        // closed.
        QTest::keyClick(viewErrors, Qt::Key_Space);
        QVERIFY(shown.startsWith(QStringLiteral("Row 0002  Crc must be 88")));
        QVERIFY(closedByEnter);
    }

    void controlsHaveAccessibleNames_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        // Columns: the window key, the control's object name and the expected name.
        const char *const rows[][3] = {
            {"MainForm", "FileName", "File Name"},
            {"MainForm", "Format", "Format"},
            {"MainForm", "LastProgLoc", "Last program location"},
            {"MainForm", "LastDataLoc", "Last data location"},
            {"MainForm", "IDWords", "ID Words"},
            {"MainForm", "IO_PIN", "I / O pin on RB"},
            {"MainForm", "CFG_CP", "CP, code protection"},
            {"MainForm", "CFG_PWRT", "PWRT, power-up timer"},
            {"MainForm", "CFG_WDT", "WDT, watchdog timer"},
            {"MainForm", "CFG_OSC", "OSC, oscillator"},
            {"MainForm", "ok", "OK"},
            {"MainForm", "ListFile", "Rows of the image"},
            {"MainForm", "StatusLine", "Status"},
            {"MainForm", "Viewerrors", "View errors"},
            {"MainForm", "FormatChange", "Change format"},
            {"Errors", "TextError", "Error report"},
            {"Errors", "CloseError", "Exit"},
            {"Info", "Command1", "OK"},
        };
        for (const auto &row : rows) {
            // Row names join the first two columns, for example "MainForm FileName".
            QTest::addRow("%s %s", row[0], row[1])
                << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1])
                << QString::fromLatin1(row[2]);
        }
    }

    void controlsHaveAccessibleNames()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, name);
        ScriptedPrompter prompter;
        MainForm main(prompter);
        // Locals are destroyed in reverse order, so `about` and `errors` go before `main` and
        // leave their parent on destruction. This way `main` never deletes them a second time.
        tarnwick::ui::ErrorsForm errors("Row 0001  EOF expected                 \r\n", &main);
        tarnwick::ui::InfoForm about(&main);
        const std::map<QString, QWidget *> windows = {{QStringLiteral("MainForm"), &main},
            {QStringLiteral("Errors"), &errors}, {QStringLiteral("Info"), &about}};
        // at() throws for an unknown window key, and findChild searches all descendants by object
        // name.
        QWidget *widget = windows.at(window)->findChild<QWidget *>(control);
        QVERIFY(widget);
        QCOMPARE(widget->accessibleName(), name);
        // Checks the property and also what the accessibility layer reports. For combo boxes the
        // latter comes from a buddy label.
        QCOMPARE(AnnouncedName(widget), name);
    }

    void iconIsDrawnForTheScreensPixels()
    {
        // On a screen scaled by two, a 32-pixel icon needs 64 device pixels to stay sharp.
        const QPixmap icon = tarnwick::ui::ProgramIcon(32, 2.0);
        QCOMPARE(icon.size(), QSize(64, 64));
        QCOMPARE(icon.devicePixelRatio(), 2.0);
        QCOMPARE(icon.deviceIndependentSize(), QSizeF(32, 32));
    }

    // Catches a control added later without a name for screen readers.
    void everyNamedControlHasAnAccessibleName()
    {
        ScriptedPrompter prompter;
        MainForm main(prompter);
        tarnwick::ui::ErrorsForm errors("", &main);
        tarnwick::ui::InfoForm about(&main);
        for (QWidget *window : {static_cast<QWidget *>(&main), static_cast<QWidget *>(&errors),
                 static_cast<QWidget *>(&about)}) {
            // findChildren is recursive, so nested controls are checked too.
            for (QWidget *widget : window->findChildren<QWidget *>()) {
                const QString name = widget->objectName();
                // Unnamed widgets and Qt's own "qt_" helper widgets are skipped.
                if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
                    continue;
                // The failure message is the control's object name.
                QVERIFY2(!AnnouncedName(widget).isEmpty(), qPrintable(name));
            }
        }
        // The About box's icons are pictures; each still needs a name.
        for (QLabel *label : about.findChildren<QLabel *>()) {
            // A label with no text is treated as a picture.
            if (label->text().isEmpty())
                QCOMPARE(AnnouncedName(label), QStringLiteral("Tarnwick icon"));
        }
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot in declaration order. The moc
// include is needed because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
