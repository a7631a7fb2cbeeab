// The main window's chip: its menu, the caption under the configuration frame, the configuration
// read again and written by the chip's rules, and the choice remembered between runs.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStandardPaths>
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

// The clean INHX16 image of the worked examples with another configuration record.
QStringList ImageWithConfig(const QString &configRecord)
{
    return {QStringLiteral(":02000000168313034F"), QStringLiteral(":042000000001000200030004D2"),
        configRecord, QStringLiteral(":022100000012003497"), QStringLiteral(":00000001FF")};
}

// The items of the Chip menu that bear a tick.
QStringList TickedItems(const MainForm &window)
{
    QStringList names;
    for (QAction *item : Child<QMenu>(&window, "Chip")->actions()) {
        if (item->isChecked())
            names << item->text();
    }
    return names;
}

} // namespace

class ChipTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void choosingAChipReadsTheConfigurationAgain_data();
    void choosingAChipReadsTheConfigurationAgain();
    void theEditorWritesTheChipsWord_data();
    void theEditorWritesTheChipsWord();
    void theChipIsRememberedBetweenRuns();
    void theChipKeepsTheWindowsLayout();
    void aMixedProtectionFieldIsKept_data();
    void aMixedProtectionFieldIsKept();

private:
    void open(const QStringList &records);
    // Opens the Chip menu on the menu bar and clicks the item, as a user does with the mouse.
    void chooseFromMenu(const char *item);
    QString rowText(int rowIndex)
    {
        return Child<QListView>(m_window.get(), "ListFile")
            ->model()
            ->index(rowIndex, 0)
            .data()
            .toString();
    }
    bool ticked(const char *box) { return Child<QCheckBox>(m_window.get(), box)->isChecked(); }
    QString caption() { return Child<QLabel>(m_window.get(), "ConfigChip")->text(); }
    QStringList tickedItems() { return TickedItems(*m_window); }

    QTemporaryDir m_dir;
    ScriptedPrompter m_prompter;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<MainForm> m_window;
};

void ChipTest::initTestCase()
{
    // Whatever slips past the settings file given below stays away from the user's own.
    QStandardPaths::setTestModeEnabled(true);
}

void ChipTest::init()
{
    QFile::remove(m_dir.filePath(QStringLiteral("settings.ini")));
    m_settings = std::make_unique<QSettings>(
        m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    m_prompter = ScriptedPrompter();
    m_window = std::make_unique<MainForm>(m_prompter);
    m_window->rememberChipIn(m_settings.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void ChipTest::cleanup()
{
    m_window.reset();
    m_settings.reset();
}

void ChipTest::open(const QStringList &records)
{
    const QString path = tarnwick::testing::WriteImage(QDir(m_dir.path()), records);
    QVERIFY(!path.isEmpty());
    m_window->openImage(path.toStdString());
}

void ChipTest::chooseFromMenu(const char *item)
{
    tarnwick::testing::ChooseFromMenu(*m_window, "Chip", item);
}

void ChipTest::choosingAChipReadsTheConfigurationAgain_data()
{
    QTest::addColumn<QString>("configRecord");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<bool>("pwrt");
    QTest::addColumn<bool>("cp");
    QTest::addColumn<QString>("expectedCaption");
    // 3FF1: a PIC16F84A source's XT with the power-up timer on, nothing protected.
    QTest::newRow("PIC16F84A") << ":012007003FF1A8"
                               << "PIC16F84A" << true << false << "PIC16F84A";
    QTest::newRow("PIC16F84") << ":012007003FF1A8"
                              << "PIC16F84" << true << false << "PIC16F84";
    QTest::newRow("PIC16C84") << ":012007003FF1A8"
                              << "PIC16C84" << false << false << "PIC16C84";
    // 0011: bits 13-5 clear but bit 4 set, neither protected nor open on a PIC16F84A.
    QTest::newRow("mixed protection") << ":012007000011C7"
                                      << "PIC16F84A" << true << true << "PIC16F84A, CP mixed";
}

void ChipTest::choosingAChipReadsTheConfigurationAgain()
{
    QFETCH(QString, configRecord);
    QFETCH(QString, chip);
    QFETCH(bool, pwrt);
    QFETCH(bool, cp);
    QFETCH(QString, expectedCaption);
    open(ImageWithConfig(configRecord));
    // Opened with the default chip, the PIC16C84, where bit 3 clear is the power-up timer off.
    QCOMPARE(caption(), QStringLiteral("PIC16C84"));
    QCOMPARE(tickedItems(), QStringList{QStringLiteral("PIC16C84")});
    QVERIFY(!ticked("CFG_PWRT"));

    chooseFromMenu(qPrintable(chip));
    QCOMPARE(ticked("CFG_PWRT"), pwrt);
    QCOMPARE(ticked("CFG_CP"), cp);
    QVERIFY(!ticked("CFG_WDT"));
    QCOMPARE(Child<QComboBox>(m_window.get(), "CFG_OSC")->currentText(), QStringLiteral("XT"));
    QCOMPARE(caption(), expectedCaption);
    QCOMPARE(tickedItems(), QStringList{chip});
    QCOMPARE(rowText(2), QStringLiteral("0003  ") + configRecord);
    QVERIFY(!m_window->workspace().Modified);
    QVERIFY(Child<QWidget>(m_window.get(), "FormatChange")->isEnabled());
}

void ChipTest::theEditorWritesTheChipsWord_data()
{
    QTest::addColumn<QString>("configRecord");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("written");
    // The words gpasm writes from p16f84a.inc for the settings the boxes end with, all XT with
    // the watchdog off: _PWRTE_ON & _CP_OFF 3FF1, _PWRTE_OFF & _CP_OFF 3FF9, _PWRTE_ON & _CP_ON
    // 0001.
    QTest::newRow("power-up timer ticked")
        << ":012007003FF9A0" << QStringList{"CFG_PWRT"} << ":012007003FF1A8";
    QTest::newRow("power-up timer cleared")
        << ":012007003FF1A8" << QStringList{"CFG_PWRT"} << ":012007003FF9A0";
    QTest::newRow("code protection ticked")
        << ":012007003FF1A8" << QStringList{"CFG_CP"} << ":012007000001D7";
    QTest::newRow("unchanged") << ":012007003FF1A8" << QStringList{} << ":012007003FF1A8";
}

void ChipTest::theEditorWritesTheChipsWord()
{
    QFETCH(QString, configRecord);
    QFETCH(QStringList, clicks);
    QFETCH(QString, written);
    chooseFromMenu("PIC16F84A");
    open(ImageWithConfig(configRecord));

    ModalDriver driver([&](QWidget *editor) {
        for (const QString &name : clicks)
            QTest::mouseClick(Child<QCheckBox>(editor, qPrintable(name)), Qt::LeftButton);
        QTest::mouseClick(Child<QWidget>(editor, "OK"), Qt::LeftButton);
    });
    auto *view = Child<QListView>(m_window.get(), "ListFile");
    const QModelIndex index = view->model()->index(2, 0);
    const QPoint centre = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);

    QVERIFY(driver.ran());
    QVERIFY(!driver.leftOpen());
    QCOMPARE(driver.objectName(), QStringLiteral("ConfigForm"));
    QCOMPARE(rowText(2), QStringLiteral("0003  ") + written);
    QVERIFY(m_window->workspace().Facts.faults.empty());
    QCOMPARE(ticked("CFG_PWRT"), written != QLatin1String(":012007003FF9A0"));
    QCOMPARE(ticked("CFG_CP"), written == QLatin1String(":012007000001D7"));
}

void ChipTest::theChipIsRememberedBetweenRuns()
{
    chooseFromMenu("PIC16F84");
    m_window.reset();
    m_settings->sync();

    QSettings again(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QCOMPARE(again.value(QStringLiteral("Chip")).toString(), QStringLiteral("PIC16F84"));
    ScriptedPrompter prompter;
    MainForm next(prompter);
    QCOMPARE(TickedItems(next), QStringList{QStringLiteral("PIC16C84")});
    next.rememberChipIn(&again);
    QCOMPARE(TickedItems(next), QStringList{QStringLiteral("PIC16F84")});
    QCOMPARE(Child<QLabel>(&next, "ConfigChip")->text(), QStringLiteral("PIC16F84"));

    // A name this program does not know leaves the default.
    again.setValue(QStringLiteral("Chip"), QStringLiteral("PIC16F877"));
    MainForm other(prompter);
    other.rememberChipIn(&again);
    QCOMPARE(TickedItems(other), QStringList{QStringLiteral("PIC16C84")});
}

void ChipTest::theChipKeepsTheWindowsLayout()
{
    // The menus the window has always had keep their order; the chip's comes before About.
    QStringList captions;
    for (const QAction *menu : m_window->menuBar()->actions())
        captions << menu->text();
    QCOMPARE(captions,
        QStringList({"&File", "&Converter", "&Disassembler", "&View", "C&hip", "&About", "&Exit"}));

    open(ImageWithConfig(QStringLiteral(":012007000011C7")));
    chooseFromMenu("PIC16F84A");
    auto *label = Child<QLabel>(m_window.get(), "ConfigChip");
    QCOMPARE(label->text(), QStringLiteral("PIC16F84A, CP mixed"));
    QVERIFY(label->isVisible());
    // The whole caption is readable in its place.
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    QWidget *client = m_window->centralWidget();
    QVERIFY(client->rect().contains(label->geometry()));
    for (QWidget *control : client->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (control == label || !control->isVisible())
            continue;
        // The information area's frame holds it; nothing else may lie under it.
        const auto *frame = qobject_cast<QFrame *>(control);
        if (frame && frame->frameShape() == QFrame::Box
            && control->geometry().contains(label->geometry()))
            continue;
        QVERIFY2(!control->geometry().intersects(label->geometry()),
            qPrintable(control->objectName() + QStringLiteral(" lies under the chip caption")));
    }
}

QTEST_MAIN(ChipTest)
void ChipTest::aMixedProtectionFieldIsKept_data()
{
    // 3F75 (XT, watchdog on, power-up timer on, bits 13-4 disagreeing) read by the
    // PIC16F84A rules. The editor's CP box starts partially checked; a click makes it ticked,
    // the next clear, and only then are all of bits 13-4 written alike.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("written");
    QTest::newRow("watchdog cleared: only bit 2 differs")
        << QStringList{"CFG_WDT"} << ":012007003F7128";
    QTest::newRow("unchanged") << QStringList{} << ":012007003F7524";
    QTest::newRow("CP clicked once: protected") << QStringList{"CFG_CP"} << ":012007000005D3";
    QTest::newRow("CP clicked twice: open") << QStringList{"CFG_CP", "CFG_CP"} << ":012007003FF5A4";
    QTest::newRow("CP clicked three times: protected, never partial again")
        << QStringList{"CFG_CP", "CFG_CP", "CFG_CP"} << ":012007000005D3";
}

void ChipTest::aMixedProtectionFieldIsKept()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, written);
    chooseFromMenu("PIC16F84A");
    const QStringList image = ImageWithConfig(QStringLiteral(":012007003F7524"));
    open(image);
    QCOMPARE(Child<QCheckBox>(m_window.get(), "CFG_CP")->checkState(), Qt::PartiallyChecked);
    QCOMPARE(caption(), QStringLiteral("PIC16F84A, CP mixed"));

    Qt::CheckState shownInEditor = Qt::Unchecked;
    ModalDriver driver([&](QWidget *editor) {
        auto *cp = Child<QCheckBox>(editor, "CFG_CP");
        shownInEditor = cp->checkState();
        for (const QString &name : clicks)
            QTest::mouseClick(Child<QCheckBox>(editor, qPrintable(name)), Qt::LeftButton);
        QTest::mouseClick(Child<QWidget>(editor, "OK"), Qt::LeftButton);
    });
    auto *view = Child<QListView>(m_window.get(), "ListFile");
    const QPoint centre = view->visualRect(view->model()->index(2, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
    QVERIFY(driver.ran());
    QCOMPARE(shownInEditor, Qt::PartiallyChecked);
    QCOMPARE(rowText(2), QStringLiteral("0003  ") + written);

    // Saved, the file differs from the one opened in the configuration record alone.
    m_window->Save_Click();
    QFile file(m_dir.filePath(QStringLiteral("image.hex")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList expected = image;
    expected[2] = written;
    QCOMPARE(QString::fromLatin1(file.readAll()), expected.join(QStringLiteral("\r\n")) + "\r\n");
}

#include "chip_test.moc"
