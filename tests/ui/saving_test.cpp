// Window tests of saves the user must steer: the changed-on-disk question that Enter declines,
// the offer to write in place a file that cannot be replaced whole, the kept copy of an
// interrupted save offered back on opening, and devices reached through a link.
#include <QAbstractButton>
#include <QApplication>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "scripted_prompter.h"
#include "ui/main_form.h"
#include "ui/qt_prompter.h"
#include "window_helpers.h"

using tarnwick::testing::Child;
using tarnwick::testing::ScriptedPrompter;
using tarnwick::ui::MainForm;
using tarnwick::ui::QtPrompter;
namespace fs = std::filesystem;

namespace {

// kOld and kNew differ only in the case of the end record's last two digits, and kNew's second
// record is the row editImage writes, so comparing the file's bytes with each tells whether a save
// reached the file.
const std::string kOld = ":02000000168313034F\r\n:00000001FF\r\n";
const std::string kNew = ":02000000168313034F\r\n:00000001ff\r\n";
// Being a single record, this opens as one row where kOld opens as two, which is how
// keptCopyIsOfferedOnOpening tells which content the window loaded.
const std::string kTheirs = ":00000001FF\r\n"; // another program's content, or a damaged file

// Reads the whole file unchanged in binary mode; a file that cannot be opened yields an empty
// string.
std::string ReadBytes(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Truncates and writes exactly these bytes, keeping the \r\n endings; the temporary stream is
// closed at the end of the statement, so the file is complete before the next line runs.
void WriteBytes(const std::string &file, const std::string &bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

// Returns 0 when stat fails. Through a bind mount, stat reports the mounted file's inode.
ino_t InodeOf(const std::string &file)
{
    // The empty braces zero the structure before stat fills it.
    struct stat status
    {
    };
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

// How the user closes a message box.
enum class Press { Enter, Yes, No };

// A message box seen while it was open.
struct SeenBox
{
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // True only when the box has a default button and that button is its No button, so Enter would
    // decline.
    bool defaultIsNo = false;
};

// Closes every message box that opens as the user would, noting what it showed.
class BoxAnswerer
{
public:
    // A modal box runs its own event loop and blocks the code that opened it, but this timer still
    // fires inside that loop every 5 ms. The answerer must therefore exist before the action that
    // opens the box. The lambda captures this, so the object must stay where it was built.
    explicit BoxAnswerer(Press press)
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this, press] {
            // Only an active modal widget that is a QMessageBox is answered; any other modal
            // dialog is left open.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // A box can be active before it is shown; it is answered on a later tick.
            if (!box || !box->isVisible())
                return;
            // The box is recorded before it is answered, while its text and buttons can still be
            // read.
            seen.push_back({box->text(), box->icon(),
                box->defaultButton() && box->defaultButton() == box->button(QMessageBox::No)});
            // Return activates the box's default button, so Enter tests the default rather than
            // choosing one.
            if (press == Press::Enter) {
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                QAbstractButton *button =
                    box->button(press == Press::Yes ? QMessageBox::Yes : QMessageBox::No);
                // If the box has no button of the asked kind, its first button is clicked, so the
                // box still closes and the test does not hang.
                QTest::mouseClick(button ? button : box->buttons().first(), Qt::LeftButton);
            }
        });
        m_poll.start();
    }

    std::vector<SeenBox> seen;

private:
    QTimer m_poll;
};

} // namespace

class SavingTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void changedOnDiskQuestionIsDeclinedByEnter();
    void fileThatCannotBeReplacedIsOfferedInPlace_data();
    void fileThatCannotBeReplacedIsOfferedInPlace();
    void keptCopyIsOfferedOnOpening_data();
    void keptCopyIsOfferedOnOpening();
    void deviceThroughALinkIsWrittenInto_data();
    void deviceThroughALinkIsWrittenInto();

private:
    std::string path(const char *name) const
    {
        // Uses the local 8-bit file name encoding so the path matches what the file system calls
        // take.
        return QFile::encodeName(m_dir->path()).toStdString() + "/" + name;
    }
    // The window with the real message boxes, active so its keys reach it.
    void showWindow()
    {
        // The prompter is handed the window only after the window, which is built from the
        // prompter, exists.
        m_window = std::make_unique<MainForm>(m_prompter);
        m_prompter.setOwner(m_window.get());
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    QString rowText(int rowIndex)
    {
        return Child<QListView>(m_window.get(), "ListFile")
            ->model()
            ->index(rowIndex, 0)
            .data()
            .toString();
    }
    // An edit of the second row, so a save has new bytes to write.
    void editImage()
    {
        // The row text is a label followed by the record, here the second record of kNew.
        m_window->workspace().Rows.replace(1, "0002  :00000001ff");
        // The rows are changed directly rather than through an edit, so the flag is set by hand as
        // well.
        m_window->workspace().Modified = true;
    }
    void pressCtrlS() { QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QtPrompter m_prompter;
    std::unique_ptr<MainForm> m_window;
    std::string m_mounted; // a bind mount to undo
};

void SavingTest::init()
{
    // Each test function and each data row gets a fresh directory, which is removed again in
    // cleanup.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void SavingTest::cleanup()
{
    if (m_window)
        m_window->workspace().Modified = false; // closes without the leave question
    // The window goes first, so it holds nothing open in the directory when the mount and the
    // directory are removed.
    m_window.reset();
    // A detached unmount must come before the directory is removed, because a file with something
    // mounted on it cannot be deleted.
    if (!m_mounted.empty())
        ::umount2(m_mounted.c_str(), MNT_DETACH);
    m_mounted.clear();
    m_dir.reset();
}

void SavingTest::changedOnDiskQuestionIsDeclinedByEnter()
{
    const std::string file = path("a.hex");
    WriteBytes(file, kOld);
    showWindow();
    m_window->openImage(file);
    editImage();
    // The rewrite happens after opening, so at save time the file differs from what was opened.
    WriteBytes(file, kTheirs); // another program rewrites it

    BoxAnswerer answerer(Press::Enter);
    pressCtrlS();
    QCOMPARE(answerer.seen.size(), std::size_t(1));
    QCOMPARE(answerer.seen[0].text,
        QString::fromStdString(file)
            + QStringLiteral(" has changed on disk since it was opened or saved. Overwrite it?"));
    // Enter declines only because No is the default. The file keeps the other program's bytes, and
    // the image stays unsaved.
    QVERIFY(answerer.seen[0].defaultIsNo);
    QCOMPARE(ReadBytes(file), kTheirs); // the other program's change stays
    QVERIFY(m_window->workspace().Modified);
}

void SavingTest::fileThatCannotBeReplacedIsOfferedInPlace_data()
{
    QTest::addColumn<int>("press");
    QTest::addColumn<bool>("written");
    QTest::newRow("Yes writes it in place") << int(Press::Yes) << true;
    // Enter takes the default No, so nothing is written.
    QTest::newRow("Enter leaves it") << int(Press::Enter) << false;
}

void SavingTest::fileThatCannotBeReplacedIsOfferedInPlace()
{
    QFETCH(int, press);
    QFETCH(bool, written);
    if (::geteuid() != 0)
        QSKIP("a file mounted on its own needs root");
    // A mount namespace of the test's own drops the mount even if the test dies.
    static const bool privateMounts = ::unshare(CLONE_NEWNS) == 0
        && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!privateMounts)
        QSKIP("no mount namespace of the test's own can be made here");
    const std::string source = path("source.hex");
    const std::string file = path("a.hex");
    WriteBytes(source, kOld);
    // An empty file is needed as the mount point for binding a file onto it.
    WriteBytes(file, "");
    // A bind-mounted file cannot be renamed over, which fails with EBUSY; that is the "Device or
    // resource busy" the expected box shows.
    if (::mount(source.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0)
        QSKIP(qPrintable(QStringLiteral("bind mounts are not permitted here: ")
            + QString::fromLocal8Bit(std::strerror(errno))));
    m_mounted = file;
    // This is the inode of source.hex as seen through the mount; an unchanged inode after the save
    // shows the file was written in place, not replaced.
    const ino_t inode = InodeOf(file);
    showWindow();
    m_window->openImage(file);
    editImage();

    BoxAnswerer answerer(static_cast<Press>(press));
    pressCtrlS();
    QCOMPARE(answerer.seen.size(), std::size_t(1));
    QCOMPARE(answerer.seen[0].text,
        QStringLiteral("Cannot save ") + QString::fromStdString(file)
            + QStringLiteral(
                "\nDevice or resource busy: the file cannot be replaced by a new one where it is, "
                "and a half-written file is never risked\n\nWrite it in place instead? If the "
                "program or the computer stops during the write, the file is left damaged. Its "
                "old content is kept in memory meanwhile and written back if the write fails in "
                "a way the program can see."));
    QCOMPARE(answerer.seen[0].icon, QMessageBox::Warning);
    QVERIFY(answerer.seen[0].defaultIsNo);
    QCOMPARE(ReadBytes(file), written ? kNew : kOld);
    QCOMPARE(InodeOf(file), inode); // in place, never replaced
    QCOMPARE(m_window->workspace().Modified, !written);
    // Both writes and refusals are visible in the source, proving the bytes went into the mounted
    // file itself.
    QCOMPARE(ReadBytes(source), written ? kNew : kOld); // the mounted file is the one written
}

void SavingTest::keptCopyIsOfferedOnOpening_data()
{
    QTest::addColumn<QString>("copyName");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<int>("press");
    QTest::addColumn<bool>("putBack");
    QTest::newRow("Yes puts it back") << ".a.hex.kept-Ab12Cd" << true << int(Press::Yes) << true;
    QTest::newRow("Enter leaves both")
        << ".a.hex.kept-Ab12Cd" << true << int(Press::Enter) << false;
    QTest::newRow("No leaves both") << ".a.hex.kept-Ab12Cd" << true << int(Press::No) << false;
    // What the rename path leaves is a partial new file, never the old content.
    QTest::newRow("a replacing save's leftover")
        << ".a.hex.Ab12Cd" << false << int(Press::Yes) << false;
}

void SavingTest::keptCopyIsOfferedOnOpening()
{
    QFETCH(QString, copyName);
    QFETCH(bool, offered);
    QFETCH(int, press);
    QFETCH(bool, putBack);
    const std::string file = path("a.hex");
    const std::string copy = path(copyName.toLatin1().constData());
    // The file holds the damaged result, and the copy holds the content from before that save.
    WriteBytes(file, kTheirs); // what the cut-short save left
    WriteBytes(copy, kOld);
    showWindow();

    // The question comes during opening, so the answerer is set up before openImage.
    BoxAnswerer answerer(static_cast<Press>(press));
    m_window->openImage(file); // as from the command line
    QCOMPARE(answerer.seen.size(), std::size_t(offered ? 1 : 0));
    if (offered) {
        QCOMPARE(answerer.seen[0].text,
            QString::fromStdString(file)
                + QStringLiteral(" may be damaged: a save that wrote it in place was cut short. "
                                 "The content it had before that save is kept in ")
                + QString::fromStdString(copy)
                + QStringLiteral("\n\nPut that content back? No leaves both files as they are."));
        QVERIFY(answerer.seen[0].defaultIsNo);
    }
    // Yes copies the kept content back and deletes the copy; No and Enter leave both files byte
    // for byte.
    QCOMPARE(ReadBytes(file), putBack ? kOld : kTheirs);
    QCOMPARE(fs::exists(copy), !putBack);
    if (!putBack)
        QCOMPARE(ReadBytes(copy), kOld);
    // The window shows the file as it now is.
    QCOMPARE(m_window->workspace().RowCount(), putBack ? 2 : 1);
    QCOMPARE(rowText(0),
        putBack ? QStringLiteral("0001  :02000000168313034F")
                : QStringLiteral("0001  :00000001FF"));
    QVERIFY(!m_window->workspace().Modified);
}

void SavingTest::deviceThroughALinkIsWrittenInto_data()
{
    QTest::addColumn<bool>("fifo"); // otherwise a character device made here
    QTest::newRow("named pipe with a reader") << true;
    QTest::newRow("character device") << false;
}

void SavingTest::deviceThroughALinkIsWrittenInto()
{
    QFETCH(bool, fifo);
    const std::string file = path("a.hex");
    const std::string device = path("device");
    const std::string link = path("link.hex");
    WriteBytes(file, kOld);
    // Opening a FIFO for writing blocks until a reader exists, so a non-blocking reader is opened
    // first; such an open returns at once even without a writer.
    int reader = -1;
    if (fifo) {
        QCOMPARE(::mkfifo(device.c_str(), 0600), 0);
        reader = ::open(device.c_str(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
    } else {
        if (::geteuid() != 0)
            QSKIP("making a device node needs root");
        // The same device as /dev/null, which takes every byte written to it.
        if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP(qPrintable(QStringLiteral("device nodes cannot be made here: ")
                + QString::fromLocal8Bit(std::strerror(errno))));
    }
    // The relative target "device" resolves against the link's own directory.
    fs::create_symlink("device", link);

    // This test uses the scripted prompter, not real boxes. Its save path queue answers the save
    // dialog with the link.
    ScriptedPrompter prompter;
    MainForm window(prompter);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.openImage(file);
    prompter.savePaths.push_back(link);
    // Ctrl+Shift+S must open exactly one save dialog, answered from savePaths.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(prompter.saveDialogs, 1);
    // Any failure message fails the test and shows the last text.
    QVERIFY2(prompter.failures.empty(), prompter.lastText().c_str());
    // The window keeps the link's path as its current path, not the device's.
    QCOMPARE(window.workspace().CurrentPath, link);
    QVERIFY(!window.workspace().Modified);

    // Written into, never replaced: the link still leads to the same kind of node.
    QVERIFY(fs::is_symlink(link));
    QCOMPARE(fs::read_symlink(link).string(), std::string("device"));
    QVERIFY(fifo ? fs::is_fifo(device) : fs::is_character_file(device));
    // The opened file stays unchanged, since the save went to the link.
    QCOMPARE(ReadBytes(file), kOld);
    if (fifo) {
        // The 4096-byte buffer exceeds kOld, so one read returns all that was written. The bytes
        // wait in the pipe because the reader stayed open.
        std::string received(4096, '\0');
        const ssize_t n = ::read(reader, received.data(), received.size());
        ::close(reader);
        QVERIFY(n >= 0);
        received.resize(static_cast<std::size_t>(n));
        QCOMPARE(received, kOld);
    }
}

QTEST_MAIN(SavingTest)
#include "saving_test.moc"
