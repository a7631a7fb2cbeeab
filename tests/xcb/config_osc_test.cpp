// The configuration editor's oscillator box on a real window system: the text stays as typed
// when the focus leaves the box, on Enter and on a click on OK.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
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

// XT with the watchdog, the power-up timer and code protection off: configuration word 3FF1.
const QStringList kCleanInhx16 = {":02000000168313034F", ":042000000001000200030004D2",
    ":012007003FF1A8", ":022100000012003497", ":00000001FF"};

enum class Finish { ClickOk, TabThenClickOk, Enter, TabThenEnter };

} // namespace

Q_DECLARE_METATYPE(Finish)

class ConfigOscTest : public QObject
{
    Q_OBJECT

private slots:
    void typedTextIsTheSetting_data();
    void typedTextIsTheSetting();
    void init();
    void cleanup();

private:
    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
    std::unique_ptr<MainForm> m_window;
};

// Each row starts here: the test refuses any platform but xcb, gives a fresh window a fresh
// prompter, and waits until that window is active so that real key and mouse events reach it. It
// then writes the clean image into the temporary folder and opens it. An empty path fails the row
// before openImage is called.
void ConfigOscTest::init()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_prompter = ScriptedPrompter();
    m_window = std::make_unique<MainForm>(m_prompter);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    const QString path = tarnwick::testing::WriteImage(QDir(m_dir.path()), kCleanInhx16);
    QVERIFY(!path.isEmpty());
    m_window->openImage(path.toStdString());
}

// Destroying the window after each row means the next row's init builds everything anew.
void ConfigOscTest::cleanup()
{
    m_window.reset();
}

void ConfigOscTest::typedTextIsTheSetting_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Finish>("finish");
    // The expected text of the third list row once the editor has closed, compared as a whole
    // string.
    QTest::addColumn<QString>("row");

    // Only "LP", "XT", "HS" and "RC" as they stand name a mode; any other text is 00, LP.
    QTest::newRow("xt, click on OK") << "xt" << Finish::ClickOk << "0003  :012007000010C8";
    QTest::newRow("xt, Tab, click on OK")
        << "xt" << Finish::TabThenClickOk << "0003  :012007000010C8";
    QTest::newRow("xt, Enter") << "xt" << Finish::Enter << "0003  :012007000010C8";
    QTest::newRow("r, Enter") << "r" << Finish::Enter << "0003  :012007000010C8";
    QTest::newRow("h, Tab, Enter") << "h" << Finish::TabThenEnter << "0003  :012007000010C8";
    QTest::newRow("LP without its blank, Tab, click on OK")
        << "LP" << Finish::TabThenClickOk << "0003  :012007000010C8";
    // Only these two rows expect a third row that differs from the LP one shared by all the rows
    // above.
    QTest::newRow("RC, click on OK") << "RC" << Finish::ClickOk << "0003  :012007000013C5";
    QTest::newRow("HS, Tab, Enter") << "HS" << Finish::TabThenEnter << "0003  :012007000012C6";
}

// The callback given to ModalDriver receives the editor and works it as a user would. It stores
// what it saw in the captured locals, and the checks at the end read them after the double click
// below has returned.
void ConfigOscTest::typedTextIsTheSetting()
{
    QFETCH(QString, typed);
    QFETCH(Finish, finish);
    QFETCH(QString, row);

    // Filled only on the two Tab finishes; it stays empty otherwise.
    QString textAfterFocusLeft;
    // Set true only if, 50 ms after the single Enter or click, the editor is gone or hidden, so a
    // second keypress is never needed.
    bool closedByOneKeyOrClick = false;
    ModalDriver driver([&](QWidget *editor) {
        QVERIFY(QTest::qWaitForWindowActive(editor));
        auto *osc = Child<QComboBox>(editor, "CFG_OSC");
        auto *ok = Child<QPushButton>(editor, "OK");
        // Into the box by a click, as a user would, then replace its text.
        QTest::mouseClick(osc->lineEdit(), Qt::LeftButton);
        // Focus arrives by way of the window system, so the test polls for it instead of checking
        // at once.
        QTRY_COMPARE(QApplication::focusWidget(), osc);
        // Selecting all and then Delete empties the box, so the typed letters replace its old text
        // rather than joining it.
        osc->lineEdit()->selectAll();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        for (const QChar c : typed)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::qWait(50);

        if (finish == Finish::TabThenClickOk || finish == Finish::TabThenEnter) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Reading currentText only after focus has really moved shows what the box keeps once
            // it loses focus.
            QTRY_VERIFY(QApplication::focusWidget() != osc);
            textAfterFocusLeft = osc->currentText();
        }
        // The QPointer turns null if closing deletes the editor, so the check after the wait never
        // touches a freed widget.
        QPointer<QWidget> guard(editor);
        if (finish == Finish::Enter || finish == Finish::TabThenEnter)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(ok, Qt::LeftButton);
        QTest::qWait(50);
        closedByOneKeyOrClick = !guard || !guard->isVisible();
    });
    // Row 2 is the third list row, the one whose double click opens the configuration editor.
    const QModelIndex index = Child<QListView>(m_window.get(), "ListFile")->model()->index(2, 0);
    QListView *view = Child<QListView>(m_window.get(), "ListFile");
    const QPoint centre = view->visualRect(index).center();
    // A single click selects the row, then the double click opens the editor on it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);

    // The window the driver handled must be the configuration editor and no other.
    QCOMPARE(driver.objectName(), QStringLiteral("ConfigForm"));
    QVERIFY(closedByOneKeyOrClick);
    QVERIFY(!driver.leftOpen());
    // Only the Tab rows recorded the text the box held after focus left it.
    if (finish == Finish::TabThenClickOk || finish == Finish::TabThenEnter)
        QCOMPARE(textAfterFocusLeft, typed);
    // The row is read again from the model, so it shows the setting the editor wrote back.
    QCOMPARE(view->model()->index(2, 0).data().toString(), row);
}

QTEST_MAIN(ConfigOscTest)
#include "config_osc_test.moc"
