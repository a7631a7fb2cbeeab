// Window tests of file names: shown as the file system spells them, in the File Name box and in
// every message, as plain text; the bytes go to the system unchanged.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include "ui/main_form.h"
#include "ui/qt_prompter.h"
#include "window_helpers.h"

using tarnwick::testing::Child;
using tarnwick::ui::MainForm;
using tarnwick::ui::QtPrompter;

namespace {

const std::string kImage = ":02000000168313034F\r\n:00000001FF\r\n";

// A message box seen while it was open.
struct SeenBox
{
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

// Answers every message box that opens with the given button, noting what it showed.
class BoxAnswerer
{
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer)
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen.push_back({box->text(), box->textFormat()});
            QAbstractButton *button = box->button(answer);
            QTest::mouseClick(button ? button : box->buttons().first(), Qt::LeftButton);
        });
        m_poll.start();
    }

    std::vector<SeenBox> seen;

private:
    QTimer m_poll;
};

} // namespace

class FileNameTest : public QObject
{
    Q_OBJECT

private slots:
    void namesShowAsTheFileSystemSpellsThem_data();
    void namesShowAsTheFileSystemSpellsThem();
};

void FileNameTest::namesShowAsTheFileSystemSpellsThem_data()
{
    QTest::addColumn<QByteArray>("name"); // the bytes of the file's name
    QTest::addColumn<QString>("shown");
    QTest::newRow("UTF-8") << QByteArray("pr\xC3\xBC"
                                         "fung.hex")
                           << QStringLiteral(u"pr\u00fcfung.hex");
    // Not UTF-8: the byte the system cannot decode shows as the replacement character.
    QTest::newRow("not UTF-8") << QByteArray("pr\xFC"
                                             "fung.hex")
                               << QStringLiteral(u"pr\ufffdfung.hex");
    QTest::newRow("markup") << QByteArray("<h1>BIG</h1>.hex") << QStringLiteral("<h1>BIG</h1>.hex");
}

void FileNameTest::namesShowAsTheFileSystemSpellsThem()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));              // names relative to it are shown whole
    QVERIFY(QDir().mkpath(QStringLiteral("<h1>BIG<"))); // "</h1>.hex" needs the folder "<h1>BIG<"
    const std::string path = name.toStdString();
    std::ofstream(path, std::ios::binary) << kImage;

    QtPrompter prompter;
    auto window = std::make_unique<MainForm>(prompter);
    prompter.setOwner(window.get());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->openImage(path); // as the program does with a name from its command line
    QCOMPARE(window->workspace().RowCount(), 2);
    QCOMPARE(window->workspace().CurrentPath, path);
    QCOMPARE(Child<QLineEdit>(window->centralWidget(), "FileName")->text(), shown);

    // Another program rewrites the file; the save asks first, and No keeps its file.
    window->workspace().Modified = true;
    std::ofstream(path, std::ios::binary) << ":00000001FF\r\n";
    {
        BoxAnswerer answerer(QMessageBox::No);
        window->Save_Click();
        QCOMPARE(answerer.seen.size(), std::size_t(1));
        QCOMPARE(answerer.seen[0].text,
            shown
                + QStringLiteral(
                    " has changed on disk since it was opened or saved. Overwrite it?"));
        QCOMPARE(answerer.seen[0].format, Qt::PlainText);
    }
    QVERIFY(window->workspace().Modified);

    // The leave question, then a failure naming the file: the folder is gone.
    {
        BoxAnswerer answerer(QMessageBox::Yes);
        // By its bytes: Qt cannot spell a name that is not UTF-8 back to the system.
        std::error_code error;
        std::filesystem::remove_all(QFile::encodeName(dir.path()).toStdString(), error);
        QVERIFY(!error);
        QVERIFY(!window->close()); // Yes saves, the save fails, so the window stays
        QCOMPARE(answerer.seen.size(), std::size_t(2));
        QCOMPARE(answerer.seen[0].text, QStringLiteral("Save correction to ") + shown);
        QCOMPARE(answerer.seen[1].text,
            QStringLiteral("Cannot save ") + shown + QStringLiteral("\nNo such file or directory"));
        for (const SeenBox &box : answerer.seen)
            QCOMPARE(box.format, Qt::PlainText);
    }
    window->workspace().Modified = false;
}

QTEST_MAIN(FileNameTest)
#include "file_name_test.moc"
