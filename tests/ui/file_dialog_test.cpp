// The open dialog lists hex files in any letter case, and only existing files.
#include <QAbstractItemView>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/qt_prompter.h"

class FileDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // Names that differ only in the letter case of ".hex" must all pass the hex filter. The text
    // file and the file without an extension may appear only under All Files.
    void hexFilterIgnoresLetterCase()
    {
        QTemporaryDir dir;
        for (const char *name : {"A.HEX", "b.hex", "c.Hex", "d.txt", "noextension"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            // Opening for writing creates each file empty; the dialog lists files by name, so no
            // content is needed.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QFileDialog dialog;
        // Passing false sets the dialog up for opening. The save setup, with true, is checked in
        // saveDialogAcceptsNewNames.
        tarnwick::ui::SetUpFileDialog(
            dialog, false, dir.filePath(QStringLiteral("b.hex")).toStdString());
        QCOMPARE(dialog.nameFilters(),
            QStringList({QStringLiteral("Hex Files (*.hex)"), QStringLiteral("All Files (*)")}));
        QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);
        dialog.show();

        // The list is found by the object name Qt's widget-based dialog gives it; a null result
        // fails the test here instead of crashing in the lambda.
        auto *list = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
        QVERIFY(list);
        const auto shown = [&] {
            QStringList names;
            const QModelIndex root = list->rootIndex();
            for (int row = 0; row < list->model()->rowCount(root); ++row)
                names << list->model()->index(row, 0, root).data().toString();
            // Sorting removes any dependence on the model's row order, so only the set of names is
            // compared.
            names.sort();
            return names;
        };
        // QTRY_COMPARE retries while the dialog's file model fills in, so an early check that sees
        // an empty list does not fail the test.
        QTRY_COMPARE(shown(),
            QStringList(
                {QStringLiteral("A.HEX"), QStringLiteral("b.hex"), QStringLiteral("c.Hex")}));

        dialog.selectNameFilter(QStringLiteral("All Files (*)"));
        // All five files of the folder: the three hex files plus d.txt and noextension.
        QTRY_COMPARE(shown().size(), 5);
    }

    void saveDialogAcceptsNewNames()
    {
        QFileDialog dialog;
        tarnwick::ui::SetUpFileDialog(dialog, true, "/tmp/image.hex");
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
        QCOMPARE(dialog.nameFilters(), QStringList({QStringLiteral("*.hex")}));
    }
};

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
