// The fixed windows under openbox: no minimise or maximise box, and a minimise request leaves the
// application in reach.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "modal_driver.h"
#include "scripted_prompter.h"
#include "ui/main_form.h"
#include "window_helpers.h"

using tarnwick::testing::Child;
using tarnwick::testing::ModalDriver;
using tarnwick::testing::ScriptedPrompter;
using tarnwick::ui::MainForm;

namespace {

// The same clean image as in the oscillator test; every row except Errors opens it.
const QStringList kCleanInhx16 = {":02000000168313034F", ":042000000001000200030004D2",
    ":012007003FF1A8", ":022100000012003497", ":00000001FF"};
// A short image, opened only for the Errors row.
const QStringList kFaultyInhx16 = {":02000000168313034E", ":00000001FF"};

// What xprop says of a window's properties.
QString XProp(WId window, const QStringList &properties)
{
    // Runs xprop with -id and the window number, followed by the wanted property names, and
    // returns its standard output. If xprop does not finish within ten seconds, or never starts, a
    // fixed message comes back instead. That message holds none of the atoms the test looks for,
    // so the checks fail and print it.
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
        QStringList{QStringLiteral("-id"), QString::number(window)} + properties);
    if (!xprop.waitForFinished(10000))
        return QStringLiteral("xprop did not finish");
    return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}

} // namespace

class FixedWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void offerNeitherMinimiseNorMaximise_data();
    void offerNeitherMinimiseNorMaximise();
    void init();
    void cleanup();

private:
    void open(const QStringList &records);
    // rowIndex counts from zero. The row is clicked, then double-clicked, at the centre of its
    // visual rectangle.
    void doubleClickRow(int rowIndex);

    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
    std::unique_ptr<MainForm> m_window;
};

// Unlike the oscillator test, init opens no image; each row opens the one it needs in the test
// itself.
void FixedWindowsTest::init()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_prompter = ScriptedPrompter();
    m_window = std::make_unique<MainForm>(m_prompter);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void FixedWindowsTest::cleanup()
{
    m_window.reset();
}

void FixedWindowsTest::open(const QStringList &records)
{
    const QString path = tarnwick::testing::WriteImage(QDir(m_dir.path()), records);
    QVERIFY(!path.isEmpty());
    m_window->openImage(path.toStdString());
}

void FixedWindowsTest::doubleClickRow(int rowIndex)
{
    auto *view = Child<QListView>(m_window.get(), "ListFile");
    const QPoint centre = view->visualRect(view->model()->index(rowIndex, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
}

void FixedWindowsTest::offerNeitherMinimiseNorMaximise_data()
{
    QTest::addColumn<QString>("window");
    // "row N" counts from one. Any other text is first tried as the object name of a QAction under
    // the main window, then as that of a push button.
    QTest::addColumn<QString>("how"); // an action, a button, or "row N" for a double click
    // A file name for a documentation picture; it is empty where no picture is wanted.
    QTest::addColumn<QString>("shot");
    QTest::newRow("row editor") << "CorrectForm"
                                << "row 1"
                                << "row-editor.png";
    QTest::newRow("configuration editor") << "ConfigForm"
                                          << "row 3"
                                          << "config-editor.png";
    QTest::newRow("Errors") << "Errors"
                            << "Viewerrors" << QString();
    QTest::newRow("About") << "Info"
                           << "About" << QString();
    QTest::newRow("Disasm") << "Disasm"
                            << "Disassembler" << QString();
    QTest::newRow("Convert") << "Convert"
                             << "Converter" << QString();
}

void FixedWindowsTest::offerNeitherMinimiseNorMaximise()
{
    QFETCH(QString, window);
    QFETCH(QString, how);
    QFETCH(QString, shot);
    open(window == QStringLiteral("Errors") ? kFaultyInhx16 : kCleanInhx16);

    QString actions, typeAndState;
    bool restored = false;
    bool ownerShown = false;
    ModalDriver driver([&](QWidget *modal) {
        QVERIFY(QTest::qWaitForWindowExposed(modal));
        QTest::qWait(300); // let openbox frame it
        // The allowed actions are read while the window is still shown normally, before the
        // minimise request.
        actions = XProp(modal->winId(), {QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
        // Pictures for the documentation, taken when asked for: the editor with its title bar;
        // the configuration editor has none and lies over the main window, so that is taken.
        const QString shotFolder = qEnvironmentVariable("TARNWICK_SCREENSHOT_DIR");
        // A picture is taken only when the environment variable names a folder and the row gives a
        // file name, which is true only of the two editor rows.
        if (!shotFolder.isEmpty() && !shot.isEmpty()) {
            const QWidget *shown = window == QStringLiteral("ConfigForm") ? m_window.get() : modal;
            const QRect frame = shown->frameGeometry();
            // grabWindow with window id 0 grabs the frame rectangle from the whole screen, so the
            // title bar is in the picture. A failed save fails the row.
            QVERIFY(QGuiApplication::primaryScreen()
                        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                        .save(shotFolder + QLatin1Char('/') + shot));
        }

        // Minimised the way a window manager's key or menu would ask for it.
        modal->showMinimized();
        QTest::qWait(300);
        // After the request, the window must stop being minimised within three seconds without any
        // help from the test.
        restored = QTest::qWaitFor([&] { return !modal->isMinimized(); }, 3000);
        // WM_STATE is read after the restore and must say Normal.
        typeAndState = XProp(modal->winId(), {QStringLiteral("WM_STATE")});
        // The main window must also have stayed visible and not minimised, so the application is
        // still in reach.
        ownerShown = !m_window->isMinimized() && m_window->isVisible();
        // Closing the modal lets the action, button click or double click below return.
        modal->close();
    });
    // For example, "row 3" gives mid(4) "3", then 3 - 1 = 2, the third row.
    if (how.startsWith(QStringLiteral("row ")))
        doubleClickRow(how.mid(4).toInt() - 1);
    else if (auto *action = m_window->findChild<QAction *>(how))
        action->trigger();
    else
        QTest::mouseClick(Child<QPushButton>(m_window.get(), qPrintable(how)), Qt::LeftButton);

    QCOMPARE(driver.objectName(), window);
    // The property header shows that xprop printed the property at all. Without this check, a
    // timeout message would pass the two absence checks below.
    QVERIFY2(
        actions.contains(QStringLiteral("_NET_WM_ALLOWED_ACTIONS(ATOM)")), qPrintable(actions));
    QVERIFY2(!actions.contains(QStringLiteral("_NET_WM_ACTION_MINIMIZE")), qPrintable(actions));
    QVERIFY2(!actions.contains(QStringLiteral("_NET_WM_ACTION_MAXIMIZE")), qPrintable(actions));
    QVERIFY(restored);
    QVERIFY2(
        typeAndState.contains(QStringLiteral("window state: Normal")), qPrintable(typeAndState));
    QVERIFY(ownerShown);
}

QTEST_MAIN(FixedWindowsTest)
#include "fixed_windows_test.moc"
