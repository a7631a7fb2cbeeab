// The memory map window: opened from View, hover names a cell, a click selects its row, it follows
// the rows.
#include <QAction>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include "scripted_prompter.h"
#include "ui/main_form.h"
#include "ui/memory_map_form.h"
#include "window_helpers.h"

using tarnwick::testing::Child;
using tarnwick::testing::Example;
using tarnwick::testing::LocalPath;
using tarnwick::testing::ScriptedPrompter;
using tarnwick::ui::MainForm;
using tarnwick::ui::MemoryMapView;

class MemoryMapTest : public QObject
{
    Q_OBJECT

private:
    // Opens the map as a user does, through View > Memory map.
    static MemoryMapView *openMap(MainForm &window)
    {
        // Triggering the action opens the map as a window found under the main window by the name
        // "MemoryMap".
        Child<QAction>(&window, "Memorymap")->trigger();
        auto *map = Child<QWidget>(&window, "MemoryMap");
        // qFatal is used because QVERIFY returns void and cannot be used in a function that
        // returns a pointer.
        if (!QTest::qWaitForWindowExposed(map))
            qFatal("the memory map did not show");
        return Child<MemoryMapView>(map, "MemoryMapView");
    }

    static QString hover(MemoryMapView *view, std::int64_t address)
    {
        // The cell's centre is used so the point lies inside the cell whatever its size.
        const QPoint point = view->cellRect(address).center();
        QTest::mouseMove(view, point);
        // A ToolTip help event, as Qt sends after a hover pause, makes the view show its tip at
        // once. The mouse move before it puts the cursor over the cell.
        QHelpEvent help(QEvent::ToolTip, point, view->mapToGlobal(point));
        QCoreApplication::sendEvent(view, &help);
        // Reads the text of the tip now shown; it is empty if the view showed none.
        return QToolTip::text();
    }

private slots:
    void hoverNamesTheCell_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("tip");
        // examples/blink-inhx8m.hex: GOTO 005 at word 000, 0000 at 001, ID words, XT config.
        QTest::newRow("program word") << 0x000 << "Address 000: word 2805, row 0001";
        QTest::newRow("second record") << 0x008 << "Address 008: word 1283, row 0002";
        // 3FF is the last program cell, and no record fills it.
        QTest::newRow("empty word") << 0x3FF << "Address 3FF: empty";
        QTest::newRow("ID word") << 0x2001 << "Address 2001: word 0002, row 0004";
        QTest::newRow("configuration") << 0x2007 << "Address 2007: word 3FF9, row 0005";
        QTest::newRow("EEPROM") << 0x2103 << "Address 2103: word 0078, row 0006";
    }
    void hoverNamesTheCell()
    {
        QFETCH(int, address);
        QFETCH(QString, tip);
        ScriptedPrompter prompter;
        MainForm window(prompter);
        window.show();
        window.openImage(LocalPath(Example("blink-inhx8m.hex")));
        MemoryMapView *view = openMap(window);
        QCOMPARE(hover(view, address), tip);
    }

    void clickSelectsTheRow()
    {
        ScriptedPrompter prompter;
        MainForm window(prompter);
        window.show();
        window.openImage(LocalPath(Example("blink-inhx8m.hex")));
        MemoryMapView *view = openMap(window);
        auto *rows = Child<QListView>(&window, "ListFile");
        QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(0x2100).center());
        // Index 5 counts from zero, so it is the sixth list line, row 0006.
        QCOMPARE(rows->currentIndex().row(), 5); // the EEPROM record, row 0006
        QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(0x009).center());
        QCOMPARE(rows->currentIndex().row(), 1);
        // An empty cell has no row to pick.
        QTest::mouseClick(view, Qt::LeftButton, {}, view->cellRect(0x300).center());
        // A click on an empty cell leaves the current row at 1, where the previous click put it.
        QCOMPARE(rows->currentIndex().row(), 1);
    }

    void followsTheRows()
    {
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("twice.hex"));
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // INHX16: words 008-009 written twice, and two words past the chip.
        file.write(
            ":02000800168330012C\r\n:0200080000000000F6\r\n:0205000000000000F9\r\n:00000001FF\r\n");
        file.close();

        ScriptedPrompter prompter;
        MainForm window(prompter);
        window.show();
        window.openImage(LocalPath(Example("blink-inhx8m.hex")));
        MemoryMapView *view = openMap(window);
        auto *outside = Child<QLabel>(&window, "WordsOutside");
        // The first image has no word outside the chip.
        QCOMPARE(outside->text(), QStringLiteral("Words outside the chip: 0"));

        // The same view pointer is used after the second open, which shows the map stays open and
        // reads the new rows.
        window.openImage(LocalPath(other)); // the map stays open and reads the new rows
        QCOMPARE(hover(view, 0x000), QStringLiteral("Address 000: empty"));
        // Row 0002 is the later of the two rows that fill 008, so its word is the one shown.
        QCOMPARE(hover(view, 0x008),
            QStringLiteral(
                "Address 008: word 0000, row 0002 (filled more than once; the last row shown)"));
        // The two words past the chip, from the third record of the second image, are counted.
        QCOMPARE(outside->text(), QStringLiteral("Words outside the chip: 2"));
    }

    // A PIC16F83 has 512 program words: words at 200-3FF stand outside it, on a hatched ground,
    // and count among the words outside the chip; another chip takes them back.
    void wordsBeyondTheChipStandOutside()
    {
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("wide.hex"));
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(":010000002800D7\r\n:02020000300030009C\r\n:0203FE0000080008ED\r\n"
                   ":00000001FF\r\n");
        file.close();

        ScriptedPrompter prompter;
        MainForm window(prompter);
        window.show();
        window.openImage(LocalPath(image));
        MemoryMapView *view = openMap(window);
        auto *outside = Child<QLabel>(&window, "WordsOutside");
        QCOMPARE(outside->text(), QStringLiteral("Words outside the chip: 0"));
        // A picture taken before the chip changes, compared with a second one, cell by cell,
        // further on.
        const QImage before = view->grab().toImage();

        // Choosing the smaller chip recounts the words outside it and redraws the cells past its
        // program memory.
        window.chooseChip(tarnwick::records::Chip::Pic16F83);
        QCOMPARE(outside->text(), QStringLiteral("Words outside the chip: 4"));
        QCOMPARE(hover(view, 0x200),
            QStringLiteral("Address 200: word 3000, row 0002 (beyond the chip's program memory)"));
        QCOMPARE(hover(view, 0x300),
            QStringLiteral("Address 300: empty (beyond the chip's program memory)"));
        // 1FF is the last word inside the PIC16F83, so its tip carries no "beyond" note.
        QCOMPARE(hover(view, 0x1FF), QStringLiteral("Address 1FF: empty"));
        // The cells past 1FF are drawn otherwise; those before are not.
        const QImage after = view->grab().toImage();
        // Only when the variable is set, the picture is saved for a person to look at; the test's
        // result does not depend on it.
        if (const QByteArray picture = qgetenv("TARNWICK_MAP_PICTURE"); !picture.isEmpty())
            after.save(QString::fromLocal8Bit(picture));
        const auto differs = [&](std::int64_t address) {
            // Grown by one pixel on each side, so a changed border around the cell also counts.
            const QRect box = view->cellRect(address).adjusted(-1, -1, 1, 1);
            for (int y = box.top(); y <= box.bottom(); ++y) {
                for (int x = box.left(); x <= box.right(); ++x) {
                    if (before.pixel(x, y) != after.pixel(x, y))
                        return true;
                }
            }
            return false;
        };
        // Cells inside the chip, at its first and last word, must look the same as before.
        QVERIFY(!differs(0x000));
        QVERIFY(!differs(0x1FF));
        // Cells past 1FF must be drawn differently, whether they hold a word (200) or are empty
        // (300).
        QVERIFY(differs(0x200));
        QVERIFY(differs(0x300));

        window.chooseChip(tarnwick::records::Chip::Pic16F84A);
        // Choosing the larger chip again gives the words back, and the count returns to 0.
        QCOMPARE(outside->text(), QStringLiteral("Words outside the chip: 0"));
    }
};

QTEST_MAIN(MemoryMapTest)
#include "memory_map_test.moc"
