// The converter window: typing, converting, refusing, pasting, clearing and closing.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "scripted_prompter.h"
#include "ui/convert_form.h"
#include "ui/main_form.h"
#include "ui/twips.h"
#include "window_helpers.h"

using tarnwick::port::Buttons;
using tarnwick::port::Icon;
using tarnwick::testing::ScriptedPrompter;
using tarnwick::testing::StatusText;
using tarnwick::ui::Convert;
using tarnwick::ui::MainForm;

namespace {

// The status line text while the converter is open. Each test expects exactly this until the
// converter closes.
const QString kOpenStatus = QStringLiteral(" Status : Hex / Vantrel conversion");
// What the status line must show after the converter closes, by any route.
const QString kIdleStatus = QStringLiteral(" Status : Idle");

// Builds an expected entry in the "icon|text" form that Harness::messages produces, here for a
// critical message.
QString Critical(const char *text)
{
    return QStringLiteral("critical|") + QString::fromLatin1(text);
}

// The same as Critical, for an information message.
QString Information(const char *text)
{
    return QStringLiteral("information|") + QString::fromLatin1(text);
}

// The main window with a converter shown over it, as the menu command opens it.
struct Harness
{
    // Declared first, so it is built before both windows that are handed it and destroyed after
    // them. Members are built in declaration order.
    ScriptedPrompter prompter;
    MainForm main{prompter};
    // Built after main, because it is handed main in its constructor.
    Convert window{prompter, main, &main};

    // Shows the main window at a fixed place and waits for it to become active. Then it shows the
    // converter and waits until that is the active window. It returns false if either wait times
    // out, and every test turns that into a failure through QVERIFY.
    bool open()
    {
        main.move(140, 90);
        main.show();
        if (!QTest::qWaitForWindowActive(&main))
            return false;
        window.show();
        // The offscreen platform leaves activation with the owner; a desktop hands it over.
        window.activateWindow();
        // qWaitFor polls the condition until it holds or its default timeout runs out.
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == &window; });
    }

    // Null when no line edit in the converter has this objectName.
    QLineEdit *box(const QString &name) { return window.findChild<QLineEdit *>(name); }
    QString focusName() const
    {
        const QWidget *focus = QApplication::focusWidget();
        // Gives an empty name when nothing has focus, so a focus check fails instead of
        // dereferencing null.
        return focus ? focus->objectName() : QString();
    }
    QString statusText() const { return StatusText(&main); }
    QColor statusColour() const
    {
        // The label's WindowText colour. It must be black both while the converter is open and
        // after it closes.
        return main.findChild<QLabel *>(QStringLiteral("StatusLine"))
            ->palette()
            .color(QPalette::WindowText);
    }

    // Every message shown, as "icon|text"; a message without a lone OK button is marked.
    QStringList messages() const
    {
        QStringList shown;
        for (const ScriptedPrompter::Question &asked : prompter.questions) {
            // Any icon other than critical or information is reported as "other".
            const QString icon = asked.icon == Icon::Critical ? QStringLiteral("critical")
                : asked.icon == Icon::Information             ? QStringLiteral("information")
                                                              : QStringLiteral("other");
            // fromLatin1 keeps each byte as one character, so a degree sign or a control character
            // in a message matches the tests' Latin-1 expectations.
            QString line = icon + QLatin1Char('|') + QString::fromLatin1(asked.text.c_str());
            // Any button set other than a lone Ok is flagged, so a question that expects a choice
            // stands out in a comparison.
            if (asked.buttons != Buttons::Ok)
                line += QStringLiteral(" [not OK]");
            shown << line;
        }
        return shown;
    }

    QStringList allBoxTexts()
    {
        // Gives 14 texts: the seven hex boxes in row order, then the seven key-code boxes. That is
        // the shape compared against QStringList(14, QString()).
        QStringList texts;
        for (const char *column : {"Hex_b", "Vantrel"}) {
            for (int rowIndex = 0; rowIndex < 7; ++rowIndex)
                texts << box(QStringLiteral("%1_%2").arg(QLatin1String(column)).arg(rowIndex))
                             ->text();
        }
        return texts;
    }
};

} // namespace

class ConvertTest : public QObject
{
    Q_OBJECT

private slots:
    void opensEmptyCentredWithExitFocused();
    void tabOrderRunsExitClearHexThenKeyCodes();
    void convertsTheRow_data();
    void convertsTheRow();
    void filterRefusesTypedCharacters_data();
    void filterRefusesTypedCharacters();
    void editingAndControlKeys();
    void closingSetsTheStatusIdle_data();
    void closingSetsTheStatusIdle();
    void clearEmptiesEveryBox_data();
    void clearEmptiesEveryBox();
    void pasteOnlyInsertsWhatTheFilterPasses_data();
    void pasteOnlyInsertsWhatTheFilterPasses();
    void menuOpensTheConverterModally();
};

void ConvertTest::opensEmptyCentredWithExitFocused()
{
    Harness h;
    QVERIFY(h.open());
    QCOMPARE(h.window.windowTitle(), QStringLiteral("Tarnwick - Hex <-> Vantrel"));
    // The converter has no close button on its title bar, so it can only be closed through Exit or
    // Esc.
    QVERIFY(!(h.window.windowFlags() & Qt::WindowCloseButtonHint));
    // The expected size is given in twips and turned into pixels by TwipsSize.
    QCOMPARE(h.window.size(), tarnwick::ui::TwipsSize(3870, 4065));
    QCOMPARE(h.focusName(), QStringLiteral("Exit"));
    QCOMPARE(h.statusText(), kOpenStatus);
    QCOMPARE(h.statusColour(), QColor(Qt::black));
    QCOMPARE(h.allBoxTexts(), QStringList(14, QString()));
    QVERIFY(h.messages().isEmpty());

    const QPoint mainCentre = h.main.frameGeometry().center();
    const QPoint centre = h.window.frameGeometry().center();
    // The two centres may differ by rounding. A Manhattan distance of up to two pixels is allowed,
    // and the failure message shows both points.
    QVERIFY2((mainCentre - centre).manhattanLength() <= 2,
        qPrintable(QStringLiteral("centre %1,%2 over %3,%4")
                       .arg(centre.x())
                       .arg(centre.y())
                       .arg(mainCentre.x())
                       .arg(mainCentre.y())));

    // For each row: the hex box takes 2 characters, the key-code box takes 4, and the row's "Index
    // n" label appears twice.
    for (int rowIndex = 0; rowIndex < 7; ++rowIndex) {
        QCOMPARE(h.box(QStringLiteral("Hex_b_%1").arg(rowIndex))->maxLength(), 2);
        QCOMPARE(h.box(QStringLiteral("Vantrel_%1").arg(rowIndex))->maxLength(), 4);
        int labels = 0;
        for (const QLabel *label : h.window.findChildren<QLabel *>())
            labels += label->text() == QStringLiteral("Index %1").arg(rowIndex);
        QCOMPARE(labels, 2); // one beside each column
    }
    const auto *clear = h.window.findChild<QPushButton *>(QStringLiteral("Clear_Box"));
    const auto *exit = h.window.findChild<QPushButton *>(QStringLiteral("Exit"));
    QCOMPARE(clear->text(), QStringLiteral("Clear"));
    QCOMPARE(clear->toolTip(), QStringLiteral("Clear all values"));
    QCOMPARE(exit->text(), QStringLiteral("Exit"));
    // The trailing blank in Exit's tool tip is part of the expected text.
    QCOMPARE(exit->toolTip(), QStringLiteral("Exit "));
}

void ConvertTest::tabOrderRunsExitClearHexThenKeyCodes()
{
    Harness h;
    QVERIFY(h.open());
    // The expected Tab order: both buttons first, then every hex box, then every key-code box.
    QStringList expected = {QStringLiteral("Exit"), QStringLiteral("Clear_Box")};
    for (const char *column : {"Hex_b", "Vantrel"}) {
        for (int rowIndex = 0; rowIndex < 7; ++rowIndex)
            expected << QStringLiteral("%1_%2").arg(QLatin1String(column)).arg(rowIndex);
    }
    QStringList chain;
    QWidget *widget = h.window.findChild<QWidget *>(QStringLiteral("Exit"));
    // Walks the focus chain once round from Exit, keeping only the widgets that take focus by Tab,
    // so labels are skipped. The loop stops when it comes back to Exit.
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget->objectName() != QStringLiteral("Exit"));
    QCOMPARE(chain, expected);

    // Tab leaves the buttons as usual; in a box it converts instead.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The converter opens with focus on Exit, so one Tab reaches Clear and the next reaches the
    // first hex box.
    QCOMPARE(h.focusName(), QStringLiteral("Clear_Box"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(h.focusName(), QStringLiteral("Hex_b_0"));
}

void ConvertTest::convertsTheRow_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("otherText");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QStringList>("messages");

    const QString deg = QString::fromLatin1("\xB0");
    // A full hex key and Enter fill the key-code box on the same row, and focus moves to the next
    // row's hex box.
    QTest::newRow("hex key on Enter") << "Hex_b_2"
                                      << "5A" << int(Qt::Key_Return) << "5A"
                                      << "Vantrel_2"
                                      << "6312"
                                      << "Hex_b_3" << QStringList();
    // Tab converts just as Enter does, and from row 6 focus wraps round to row 0. Lower-case
    // digits stay as typed in the box.
    QTest::newRow("lower case on Tab, last row wraps") << "Hex_b_6"
                                                       << "a5" << int(Qt::Key_Tab) << "a5"
                                                       << "Vantrel_6"
                                                       << "3626"
                                                       << "Hex_b_0" << QStringList();
    QTest::newRow("keypad Enter") << "Hex_b_0"
                                  << "FF" << int(Qt::Key_Enter) << "FF"
                                  << "Vantrel_0"
                                  << "8830"
                                  << "Hex_b_1" << QStringList();
    // A refusal leaves the other box empty and focus where it was, with exactly one critical
    // message.
    QTest::newRow("empty hex key")
        << "Hex_b_0"
        << "" << int(Qt::Key_Return) << ""
        << "Vantrel_0"
        << ""
        << "Hex_b_0" << QStringList{Critical("Hex key must be of 2 digit")};
    // A single digit is not padded with a zero. It is refused just like an empty box.
    QTest::newRow("one digit is not filled up")
        << "Hex_b_1"
        << "5" << int(Qt::Key_Tab) << "5"
        << "Vantrel_1"
        << ""
        << "Hex_b_1" << QStringList{Critical("Hex key must be of 2 digit")};
    // Converting from a key-code box fills the hex box, and focus wraps from row 6 to the first
    // key-code box.
    QTest::newRow("key code") << "Vantrel_6"
                              << "8836" << int(Qt::Key_Return) << "8836"
                              << "Hex_b_6"
                              << "FF"
                              << "Vantrel_0" << QStringList();
    // The fourth digit must be the row's index. In row 3, the typed 1107 becomes 1103, with an
    // information message rather than a refusal, and the conversion still fills the hex box with
    // 00.
    QTest::newRow("row digit corrected")
        << "Vantrel_3"
        << "1107" << int(Qt::Key_Return) << "1103"
        << "Hex_b_3"
        << "00"
        << "Vantrel_4"
        << QStringList{Information("4\xB0 digit must be the index : setted as request")};
    // Three digits are refused on Tab just as on Enter, and the short text stays in the box.
    QTest::newRow("short key code")
        << "Vantrel_4"
        << "112" << int(Qt::Key_Tab) << "112"
        << "Hex_b_4"
        << ""
        << "Vantrel_4" << QStringList{Critical("Vantrel key must be of 4 digit")};
    // Each digit's own limits are the key-code checks' table; this row is the refusal on Enter.
    QTest::newRow("first failing digit wins")
        << "Vantrel_0"
        << "A9A9" << int(Qt::Key_Return) << "A9A9"
        << "Hex_b_0"
        << ""
        << "Vantrel_0" << QStringList{Critical("1\xB0 digit must be between 1 and 8")};
}

// Each row types into one box and presses its key. It then checks the messages, both boxes, focus,
// and that the status line is untouched.
void ConvertTest::convertsTheRow()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, boxText);
    QFETCH(QString, other);
    QFETCH(QString, otherText);
    QFETCH(QString, focus);
    QFETCH(QStringList, messages);

    Harness h;
    QVERIFY(h.open());
    QLineEdit *edit = h.box(box);
    edit->setFocus();
    QTest::keyClicks(edit, typed);
    // The data column holds the key as an int, so it is cast back to Qt::Key.
    QTest::keyClick(edit, Qt::Key(key));
    QCOMPARE(h.messages(), messages);
    QCOMPARE(edit->text(), boxText);
    QCOMPARE(h.box(other)->text(), otherText);
    QCOMPARE(h.focusName(), focus);
    QCOMPARE(h.statusText(), kOpenStatus); // no refusal touches the status line
}

// The filter checks each character as it is typed. A refused character leaves the box unchanged
// and raises one critical message naming it between angle brackets.
void ConvertTest::filterRefusesTypedCharacters_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("G after a digit")
        << "Hex_b_0"
        << "5G"
        << "5" << QStringList{Critical("<G> is not a valid hex digit")};
    QTest::newRow("lower-case g") << "Hex_b_3"
                                  << "g"
                                  << "" << QStringList{Critical("<g> is not a valid hex digit")};
    // Only the blank is refused, so the letters on either side end up next to each other.
    QTest::newRow("blank") << "Hex_b_1"
                           << "A B"
                           << "AB" << QStringList{Critical("< > is not a valid hex digit")};
    QTest::newRow("degree sign") << "Hex_b_1" << QString::fromLatin1("\xB0") << ""
                                 << QStringList{Critical("<\xB0> is not a valid hex digit")};
    // The key-code boxes use the same hex-digit filter, so letters pass while typing; the digit
    // checks come only when converting.
    QTest::newRow("letters pass in a key-code box") << "Vantrel_1"
                                                    << "AbC"
                                                    << "AbC" << QStringList();
    QTest::newRow("minus in a key-code box")
        << "Vantrel_5"
        << "1-2"
        << "12" << QStringList{Critical("<-> is not a valid hex digit")};
    // Each refused keystroke raises its own message, in the order typed.
    QTest::newRow("two refusals, two messages")
        << "Vantrel_0"
        << "x1y"
        << "1"
        << QStringList{
               Critical("<x> is not a valid hex digit"), Critical("<y> is not a valid hex digit")};
    // The box's maxLength of 2 drops the third character silently, with no message.
    QTest::newRow("full box takes no more") << "Hex_b_2"
                                            << "ABC"
                                            << "AB" << QStringList();
}

void ConvertTest::filterRefusesTypedCharacters()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(QStringList, messages);

    Harness h;
    QVERIFY(h.open());
    QLineEdit *edit = h.box(box);
    edit->setFocus();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), expected);
    QCOMPARE(h.messages(), messages);
    // Focus stays in the box through every refusal.
    QCOMPARE(h.focusName(), box);
}

// Backspace, Home, Delete, End and Left edit as usual without any message. After that, a control
// character is refused and the finished code converts.
void ConvertTest::editingAndControlKeys()
{
    Harness h;
    QVERIFY(h.open());
    QLineEdit *edit = h.box(QStringLiteral("Vantrel_2"));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("362"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("36"));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QStringLiteral("6"));
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClicks(edit, QStringLiteral("3"));
    QCOMPARE(edit->text(), QStringLiteral("36"));
    QVERIFY(h.messages().isEmpty());

    // Ctrl with a letter types a control character, which the filter refuses.
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("36"));
    // Ctrl+B types byte 2, which appears as it is between the angle brackets.
    QCOMPARE(h.messages(), QStringList{Critical("<\x02> is not a valid hex digit")});

    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, QStringLiteral("22"));
    // The finished text 3622 in row 2 converts to A5, and focus moves to the next row's key-code
    // box.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(h.box(QStringLiteral("Hex_b_2"))->text(), QStringLiteral("A5"));
    QCOMPARE(h.focusName(), QStringLiteral("Vantrel_3"));
}

void ConvertTest::closingSetsTheStatusIdle_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key"); // 0: a mouse click

    // Esc closes the converter from any control; Exit closes it by a click, Enter or Space.
    QTest::newRow("Esc in a box") << "Hex_b_3" << int(Qt::Key_Escape);
    QTest::newRow("Esc on Exit") << "Exit" << int(Qt::Key_Escape);
    QTest::newRow("Esc on Clear") << "Clear_Box" << int(Qt::Key_Escape);
    QTest::newRow("Exit clicked") << "Exit" << 0;
    QTest::newRow("Enter on Exit") << "Exit" << int(Qt::Key_Return);
    QTest::newRow("Space on Exit") << "Exit" << int(Qt::Key_Space);
}

void ConvertTest::closingSetsTheStatusIdle()
{
    QFETCH(QString, target);
    QFETCH(int, key);

    Harness h;
    QVERIFY(h.open());
    QCOMPARE(h.statusText(), kOpenStatus);
    auto *widget = h.window.findChild<QWidget *>(target);
    widget->setFocus();
    if (key == 0)
        QTest::mouseClick(widget, Qt::LeftButton);
    else
        QTest::keyClick(widget, Qt::Key(key));
    QVERIFY(!h.window.isVisible());
    // Every route closes the converter as a rejected dialog and resets the status to idle in
    // black, with no message.
    QCOMPARE(h.window.result(), int(QDialog::Rejected));
    QCOMPARE(h.statusText(), kIdleStatus);
    QCOMPARE(h.statusColour(), QColor(Qt::black));
    QVERIFY(h.messages().isEmpty());
}

void ConvertTest::clearEmptiesEveryBox_data()
{
    QTest::addColumn<int>("key"); // 0: a mouse click

    QTest::newRow("clicked") << 0;
    QTest::newRow("Enter on Clear") << int(Qt::Key_Return);
}

void ConvertTest::clearEmptiesEveryBox()
{
    QFETCH(int, key);

    Harness h;
    QVERIFY(h.open());
    // Fills three rows through conversion first, so Clear has converted text in both columns to
    // empty.
    for (const auto &[name, text] :
        {std::pair{"Hex_b_0", "A5"}, std::pair{"Hex_b_6", "01"}, std::pair{"Vantrel_3", "3623"}}) {
        QLineEdit *edit = h.box(QLatin1String(name));
        edit->setFocus();
        QTest::keyClicks(edit, QLatin1String(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Sent straight to the box with no Enter, so this text stays unconverted.
    QTest::keyClicks(h.box(QStringLiteral("Vantrel_5")), QStringLiteral("12"));
    // Shows the conversions ran: A5 in row 0 gave 3620, and 3623 in row 3 gave A5.
    QCOMPARE(h.box(QStringLiteral("Vantrel_0"))->text(), QStringLiteral("3620"));
    QCOMPARE(h.box(QStringLiteral("Hex_b_3"))->text(), QStringLiteral("A5"));

    // No button is a default, so Enter in a box could never reach one.
    for (const QPushButton *button : h.window.findChildren<QPushButton *>())
        QVERIFY(!button->isDefault());
    auto *clear = h.window.findChild<QPushButton *>(QStringLiteral("Clear_Box"));
    if (key == 0) {
        QTest::mouseClick(clear, Qt::LeftButton);
    } else {
        clear->setFocus();
        QTest::keyClick(clear, Qt::Key(key));
    }
    // Clear empties all 14 boxes but leaves the converter open and the status unchanged.
    QCOMPARE(h.allBoxTexts(), QStringList(14, QString()));
    QVERIFY(h.window.isVisible());
    QCOMPARE(h.statusText(), kOpenStatus);
    QVERIFY(h.messages().isEmpty());
}

// Three routes are checked: Ctrl+V, the Paste entry of the box's context menu, and a direct insert
// call.
void ConvertTest::pasteOnlyInsertsWhatTheFilterPasses_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("shortcut drops a letter")
        << "shortcut"
        << "Hex_b_0"
        << ""
        << "G1"
        << "1" << QStringList{Critical("<G> is not a valid hex digit")};
    // Both blanks are dropped, but one paste raises only one message.
    QTest::newRow("shortcut drops blanks")
        << "shortcut"
        << "Vantrel_2"
        << ""
        << " 36 23"
        << "3623" << QStringList{Critical("< > is not a valid hex digit")};
    QTest::newRow("shortcut, clean text") << "shortcut"
                                          << "Hex_b_4"
                                          << ""
                                          << "a5"
                                          << "a5" << QStringList();
    // When every pasted character is refused, the box keeps its earlier text, and only the first
    // refused character is reported.
    QTest::newRow("shortcut, refused only")
        << "shortcut"
        << "Hex_b_4"
        << "7"
        << "xyz"
        << "7" << QStringList{Critical("<x> is not a valid hex digit")};
    // The box's maxLength cuts the pasted text to four characters, with no message.
    QTest::newRow("shortcut, box limit") << "shortcut"
                                         << "Vantrel_1"
                                         << ""
                                         << "1234567"
                                         << "1234" << QStringList();
    QTest::newRow("context menu drops a letter")
        << "menu"
        << "Hex_b_5"
        << ""
        << "zA5"
        << "A5" << QStringList{Critical("<z> is not a valid hex digit")};
    QTest::newRow("context menu appends") << "menu"
                                          << "Vantrel_6"
                                          << "88"
                                          << "36"
                                          << "8836" << QStringList();
    // A direct insert is filtered as well but refuses without a message: the x is dropped
    // silently.
    QTest::newRow("any other insertion is filtered too") << "insert"
                                                         << "Hex_b_2"
                                                         << ""
                                                         << "x9"
                                                         << "9" << QStringList();
}

void ConvertTest::pasteOnlyInsertsWhatTheFilterPasses()
{
    QFETCH(QString, route);
    QFETCH(QString, box);
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    QFETCH(QStringList, messages);

    Harness h;
    QVERIFY(h.open());
    QLineEdit *edit = h.box(box);
    edit->setFocus();
    QTest::keyClicks(edit, before);
    // The clipboard is set after `before` is typed, so the paste lands at the cursor, after that
    // text.
    QGuiApplication::clipboard()->setText(pasted);
    if (route == QLatin1String("shortcut")) {
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else if (route == QLatin1String("menu")) {
        const QPoint inside(4, 4);
        // Sends a context-menu event directly, so the line edit's own menu opens as the active
        // popup without a real right click.
        QContextMenuEvent request(QContextMenuEvent::Mouse, inside, edit->mapToGlobal(inside));
        QApplication::sendEvent(edit, &request);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction *paste = nullptr;
        for (QAction *action : menu->actions()) {
            // Matched by prefix, since the action text may carry more after the caption.
            if (action->text().startsWith(QLatin1String("&Paste")))
                paste = action;
        }
        QVERIFY(paste);
        QVERIFY(paste->isEnabled());
        paste->trigger();
        menu->close();
    } else {
        edit->insert(pasted);
    }
    QCOMPARE(edit->text(), expected);
    QCOMPARE(h.messages(), messages);
}

// Opens the converter through the menu action on a bare main window. It checks that the converter
// runs modal, is owned by main, and leaves the status idle when closed.
void ConvertTest::menuOpensTheConverterModally()
{
    ScriptedPrompter prompter;
    MainForm main(prompter);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    QStringList captions;
    for (const QAction *action : main.menuBar()->actions())
        captions << action->text();
    const qsizetype file = captions.indexOf(QStringLiteral("&File"));
    QVERIFY(file >= 0);
    // The Converter menu must come right after File, with About somewhere further along.
    QCOMPARE(captions.value(file + 1), QStringLiteral("&Converter"));
    QVERIFY(captions.indexOf(QStringLiteral("&About")) > file + 1);

    auto *converter = main.findChild<QAction *>(QStringLiteral("Converter"));
    QVERIFY(converter);
    QString seenTitle, seenStatus;
    bool seenModal = false, seenOwner = false;
    // trigger blocks until the converter closes, so a zero timer fires inside the dialog's own
    // event loop. It records what it sees and presses Esc to end that loop.
    QTimer::singleShot(0, &main, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // Without a modal widget nothing is recorded, so the seen values keep their defaults and
        // the checks after trigger fail.
        if (!modal)
            return;
        seenTitle = modal->windowTitle();
        seenModal = modal->isModal();
        seenOwner = modal->parentWidget() == &main;
        seenStatus = StatusText(&main);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    converter->trigger(); // returns when the converter closes
    QCOMPARE(seenTitle, QStringLiteral("Tarnwick - Hex <-> Vantrel"));
    QVERIFY(seenModal);
    QVERIFY(seenOwner);
    QCOMPARE(seenStatus, kOpenStatus);
    // Checked after trigger returns: the status is back to idle, and no question was asked at any
    // point.
    QCOMPARE(StatusText(&main), kIdleStatus);
    QVERIFY(prompter.questions.empty());
}

QTEST_MAIN(ConvertTest)
#include "convert_test.moc"
