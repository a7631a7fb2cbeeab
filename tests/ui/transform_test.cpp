// The main window's "Change format" button and I/O pin selector, driven as a user would.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "core/records/hex_text.h"
#include "sample_images.h"
#include "scripted_prompter.h"
#include "ui/main_form.h"
#include "window_helpers.h"

using tarnwick::testing::ExampleRecords;
using tarnwick::testing::ScriptedPrompter;
using tarnwick::testing::StatusText;
using tarnwick::testing::TestDataRecords;
using tarnwick::ui::MainForm;
using namespace tarnwick::port;
using namespace tarnwick::workspace;

namespace {

using RowRanges = QList<QPair<int, int>>;

// Latin-1 maps each byte of a record to one character, so the texts match the bytes exactly.
QStringList Latin1Records(const std::vector<std::string> &records)
{
    QStringList texts;
    for (const std::string &record : records)
        texts << QString::fromLatin1(record);
    return texts;
}

// These lists are built during static initialisation, before the tests start, from files read at
// that time.
const QStringList kBlinkInhx8m = Latin1Records(ExampleRecords("blink-inhx8m.hex"));
const QStringList kBlinkInhx16 = Latin1Records(ExampleRecords("blink-inhx16.hex"));
// The INHX8M image with its mask and its BSF and BCF moved from RB3 to RB5.
const QStringList kBlinkInhx8mOnRb5 = Latin1Records(TestDataRecords("blink-inhx8m-rb5.hex"));

// Numbers rows from 1 in order: the first record gets RowLabel(1) in front, matching the list's
// shown rows.
QStringList Labelled(const QStringList &records)
{
    QStringList rows;
    for (const QString &record : records)
        rows << QString::fromLatin1(tarnwick::records::RowLabel(rows.size() + 1)) + record;
    return rows;
}

// Collects the display text of column 0 in each of the model's rows, in order.
QStringList ShownRows(const QListView *list)
{
    QStringList rows;
    const QAbstractItemModel *model = list->model();
    for (int rowIndex = 0; rowIndex < model->rowCount(); ++rowIndex)
        rows << model->index(rowIndex, 0).data().toString();
    return rows;
}

// One entry per selected index; the list has one column, so that is one per selected row.
QList<int> SelectedRows(const QListView *list)
{
    QList<int> rows;
    for (const QModelIndex &index : list->selectionModel()->selectedIndexes())
        rows << index.row();
    return rows;
}

// The first and last row of every repaint the model asked for.
RowRanges Repainted(const QSignalSpy &spy)
{
    RowRanges ranges;
    for (const QList<QVariant> &arguments : spy)
        ranges << qMakePair(
            arguments.at(0).toModelIndex().row(), arguments.at(1).toModelIndex().row());
    return ranges;
}

} // namespace

class TransformTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void formatChangeConvertsAndConvertsBack();
    void formatChangeRefusesAWideInhx16Record();
    void ioPinSelectionAsksFirst_data();
    void ioPinSelectionAsksFirst();
    void ioPinSamePinAsksNothing();
    void ioPinMovesTheMaskSetWithMovwf();
    void ioPinWheelTurnAsksNothing();
    void ioPinComputedWritesAskAgain_data();
    void ioPinComputedWritesAskAgain();

private:
    // Clicks the centre of the row's rectangle on the viewport, which is the widget that receives
    // the list's mouse events.
    void clickRow(int rowIndex);

    ScriptedPrompter m_prompter;
    MainForm *m_window = nullptr;
    QListView *m_list = nullptr;
    QComboBox *m_ioPin = nullptr;
    QPushButton *m_formatChange = nullptr;
};

void TransformTest::init()
{
    // A fresh prompter before each window is built, so no queued answer or record carries over
    // from the previous test function.
    m_prompter = ScriptedPrompter();
    m_window = new MainForm(m_prompter);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_list = m_window->findChild<QListView *>("ListFile");
    m_ioPin = m_window->findChild<QComboBox *>("IO_PIN");
    m_formatChange = m_window->findChild<QPushButton *>("FormatChange");
    // The widgets are found by object name; a missing one stops the test here.
    QVERIFY(m_list && m_ioPin && m_formatChange);
}

void TransformTest::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void TransformTest::clickRow(int rowIndex)
{
    const QRect rect = m_list->visualRect(m_list->model()->index(rowIndex, 0));
    QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, rect.center());
}

void TransformTest::formatChangeConvertsAndConvertsBack()
{
    m_window->openImage(TARNWICK_EXAMPLES_DIR "/blink-inhx8m.hex");
    QCOMPARE(ShownRows(m_list), Labelled(kBlinkInhx8m));
    QVERIFY(m_formatChange->isEnabled());
    clickRow(3);
    QCOMPARE(m_window->workspace().SelectedRow, 3);
    QSignalSpy repaints(m_list->model(), &QAbstractItemModel::dataChanged);

    // The INHX8M image becomes INHX16 with one repaint over rows 0 to 5. The selection moves from
    // row 3 to row 0, and nothing is asked. A second click converts back.
    QTest::mouseClick(m_formatChange, Qt::LeftButton);

    QCOMPARE(ShownRows(m_list), Labelled(kBlinkInhx16));
    QCOMPARE(Repainted(repaints), (RowRanges{{0, 5}}));
    QCOMPARE(m_window->findChild<QLineEdit *>("Format")->text(), QStringLiteral("INHX16"));
    const QLabel *status = m_window->findChild<QLabel *>("StatusLine");
    QCOMPARE(status->text(), QStringLiteral(" Status : Idle"));
    QCOMPARE(status->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(m_window->workspace().Modified);
    QCOMPARE(m_list->currentIndex().row(), 0);
    QCOMPARE(SelectedRows(m_list), QList<int>{0});
    QVERIFY(m_prompter.questions.empty());

    QTest::mouseClick(m_formatChange, Qt::LeftButton);
    QCOMPARE(ShownRows(m_list), Labelled(kBlinkInhx8m));
    QCOMPARE(m_window->findChild<QLineEdit *>("Format")->text(), QStringLiteral("INHX8M"));
}

void TransformTest::formatChangeRefusesAWideInhx16Record()
{
    // 128 words of 0000 at address 0100: the checksum is 100 - 80 - 01 = 7F.
    const QByteArray wide = ":80010000" + QByteArray(512, '0') + "7F";
    // The wide record becomes row 0002 between a data record and the end record.
    const QByteArray image = ":02000000168313034F\r\n" + wide + "\r\n:00000001FF\r\n";
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("wide.hex"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(image);
    file.close();
    m_window->openImage(file.fileName().toStdString());
    QVERIFY(m_window->workspace().Clean());
    QVERIFY(m_formatChange->isEnabled());
    clickRow(1);
    const QStringList before = ShownRows(m_list);

    // The refusal is a single critical Ok message naming row 0002, and rows, format, status,
    // selection and the modified flag all stay as before.
    QTest::mouseClick(m_formatChange, Qt::LeftButton);

    QCOMPARE(m_prompter.questions.size(), std::size_t(1));
    QCOMPARE(m_prompter.questions[0].text,
        std::string("Row 0002: a count of 80 hex words or more cannot be converted to INHX8M"));
    QCOMPARE(m_prompter.questions[0].icon, Icon::Critical);
    QCOMPARE(m_prompter.questions[0].buttons, Buttons::Ok);
    QCOMPARE(ShownRows(m_list), before);
    QCOMPARE(m_window->findChild<QLineEdit *>("Format")->text(), QStringLiteral("INHX16"));
    QCOMPARE(StatusText(m_window), QStringLiteral(" Status : Idle"));
    QVERIFY(!m_window->workspace().Modified);
    QCOMPARE(SelectedRows(m_list), QList<int>{1});
}

void TransformTest::ioPinSelectionAsksFirst_data()
{
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<int>("pin");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<RowRanges>("repainted");

    // Each key press picks the next item, as a user stepping down the list.
    QTest::newRow("yes twice") << QList<Answer>{Answer::Yes, Answer::Yes}
                               << QStringList{"Change I/O pin from RB3 to RB4",
                                      "Change I/O pin from RB4 to RB5"}
                               << 5 << Labelled(kBlinkInhx8mOnRb5) << RowRanges{{0, 1}, {0, 1}};
    QTest::newRow("no, then no") << QList<Answer>{Answer::No, Answer::No}
                                 << QStringList{"Change I/O pin from RB3 to RB4",
                                        "Change I/O pin from RB3 to RB4"}
                                 << 3 << Labelled(kBlinkInhx8m) << RowRanges{};
}

void TransformTest::ioPinSelectionAsksFirst()
{
    QFETCH(QList<Answer>, answers);
    QFETCH(QStringList, questions);
    QFETCH(int, pin);
    QFETCH(QStringList, rows);
    QFETCH(RowRanges, repainted);

    m_window->openImage(TARNWICK_EXAMPLES_DIR "/blink-inhx8m.hex");
    QCOMPARE(m_ioPin->currentIndex(), 3);
    QVERIFY(m_ioPin->isEnabled());
    for (Answer answer : answers)
        m_prompter.answers.push_back(answer);
    QList<bool> enabledWhileAsking;
    // Records whether the pin box is enabled at each question; it must be disabled while asking
    // and enabled again afterwards.
    m_prompter.whileAsking = [&](const ScriptedPrompter::Question &) {
        enabledWhileAsking << m_ioPin->isEnabled();
    };
    QSignalSpy repaints(m_list->model(), &QAbstractItemModel::dataChanged);

    // One Down key per queued answer, so each key press meets exactly one question.
    for (qsizetype i = 0; i < answers.size(); ++i)
        QTest::keyClick(m_ioPin, Qt::Key_Down);

    QStringList asked;
    for (const auto &question : m_prompter.questions) {
        asked << QString::fromStdString(question.text);
        QCOMPARE(question.buttons, Buttons::YesNo);
        QCOMPARE(question.icon, Icon::None);
    }
    QCOMPARE(asked, questions);
    QCOMPARE(enabledWhileAsking, QList<bool>(answers.size(), false));
    QVERIFY(m_ioPin->isEnabled());
    QCOMPARE(m_ioPin->currentIndex(), pin);
    QCOMPARE(m_window->workspace().IoPin, pin);
    QCOMPARE(ShownRows(m_list), rows);
    QCOMPARE(Repainted(repaints), repainted);
    QCOMPARE(m_window->workspace().Modified, pin != 3);
    QCOMPARE(StatusText(m_window), QStringLiteral(" Status : Idle"));
    if (pin != 3)
        QCOMPARE(SelectedRows(m_list), QList<int>{0});
}

void TransformTest::ioPinSamePinAsksNothing()
{
    m_window->openImage(TARNWICK_EXAMPLES_DIR "/blink-inhx8m.hex");
    // Emitting activated directly stands for a user choice; index 3 is already current, so nothing
    // is asked.
    emit m_ioPin->activated(3); // the user picks the item already shown
    QVERIFY(m_prompter.questions.empty());
    QCOMPARE(ShownRows(m_list), Labelled(kBlinkInhx8m));
    QVERIFY(!m_window->workspace().Modified);
    QVERIFY(m_ioPin->isEnabled());
}

void TransformTest::ioPinMovesTheMaskSetWithMovwf()
{
    // gpasm's build of MOVLW F7, MOVWF TRISB from bank 1, then BSF and BCF PORTB,3. Stepping
    // down to RB4 and on to RB5 moves the mask of whichever pin is in force at each step.
    m_window->openImage(TARNWICK_TEST_DATA_DIR "/gpasm/movwf-trisb-inhx8m.hex");
    QCOMPARE(m_ioPin->currentIndex(), 3);
    m_prompter.answers = {Answer::Yes, Answer::Yes};
    QTest::keyClick(m_ioPin, Qt::Key_Down);
    QTest::keyClick(m_ioPin, Qt::Key_Down);

    QCOMPARE(m_prompter.questions.size(), std::size_t(2));
    QCOMPARE(m_ioPin->currentIndex(), 5);
    const QStringList moved = {":020000000528D1", ":0800080009008316DF308600B9",
        ":10001000831286160E2086120E200928FF308C00CF", ":0C0020008D008D0B11288C0B102808009F",
        ":02400E00F93F78", ":00000001FF"};
    QCOMPARE(ShownRows(m_list), Labelled(moved));
}

void TransformTest::ioPinWheelTurnAsksNothing()
{
    // A wheel turn over the box, either way, is no choice of a pin.
    m_window->openImage(TARNWICK_EXAMPLES_DIR "/blink-inhx8m.hex");
    QVERIFY(m_ioPin->isEnabled());
    QCOMPARE(m_ioPin->currentIndex(), 3);
    // Each step is one wheel notch of 120, turning up, down and up. sendEvent delivers it at once,
    // before the checks below.
    for (const int delta : {-120, 120, -120}) {
        const QPointF inside(m_ioPin->width() / 2.0, m_ioPin->height() / 2.0);
        QWheelEvent wheel(inside, m_ioPin->mapToGlobal(inside), QPoint(), QPoint(0, delta),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_ioPin, &wheel);
    }
    QVERIFY(m_prompter.questions.empty());
    QCOMPARE(m_ioPin->currentIndex(), 3);
    QCOMPARE(ShownRows(m_list), Labelled(kBlinkInhx8m));
    QVERIFY(!m_window->workspace().Modified);
    QCOMPARE(m_window->workspace().IoPin, 3);
}

void TransformTest::ioPinComputedWritesAskAgain_data()
{
    QTest::addColumn<Answer>("second");
    QTest::newRow("no keeps the image") << Answer::No;
    QTest::newRow("yes moves anyway") << Answer::Yes;
}

void TransformTest::ioPinComputedWritesAskAgain()
{
    // gpasm's build of a program writing port B from a table with MOVWF PORTB at 000C.
    QFETCH(Answer, second);
    m_window->openImage(TARNWICK_TEST_DATA_DIR "/gpasm/pin-table-inhx8m.hex");
    QCOMPARE(m_ioPin->currentIndex(), 3);
    const QStringList before = ShownRows(m_list);
    m_prompter.answers = {Answer::Yes, second};
    // Setting the index and emitting activated jumps straight from 3 to 5, so the first question
    // names RB3 to RB5 rather than stepping.
    m_ioPin->setCurrentIndex(5);
    emit m_ioPin->activated(5);

    QCOMPARE(m_prompter.questions.size(), std::size_t(2));
    QCOMPARE(m_prompter.questions[0].text, std::string("Change I/O pin from RB3 to RB5"));
    QCOMPARE(m_prompter.questions[1].text,
        std::string("Port B is also written from computed values at 000C: the pin may not move "
                    "everywhere. Move anyway?"));
    QCOMPARE(m_prompter.questions[1].buttons, Buttons::YesNo);
    QVERIFY(m_ioPin->isEnabled());
    // No to the second question drops the move: the box returns to RB3 and the image stays as it
    // was.
    if (second == Answer::No) {
        QCOMPARE(ShownRows(m_list), before);
        QCOMPARE(m_ioPin->currentIndex(), 3);
        QVERIFY(!m_window->workspace().Modified);
    } else {
        QVERIFY(ShownRows(m_list) != before);
        QCOMPARE(m_ioPin->currentIndex(), 5);
        QCOMPARE(m_window->workspace().IoPin, 5);
        QVERIFY(m_window->workspace().Modified);
    }
}

QTEST_MAIN(TransformTest)
#include "transform_test.moc"
