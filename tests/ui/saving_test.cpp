// Window tests of saves the user must steer: the changed-on-disk question that Enter declines.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fstream>
#include <memory>
#include <sstream>

#include "ui/main_form.h"
#include "ui/qt_prompter.h"
#include "window_helpers.h"

using tarnwick::ui::MainForm;
using tarnwick::ui::QtPrompter;

namespace {

const std::string kOld = ":02000000168313034F\r\n:00000001FF\r\n";
const std::string kTheirs = ":00000001FF\r\n"; // another program's content, or a damaged file

std::string ReadBytes(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string &file, const std::string &bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

// How the user closes a message box.
enum class Press { Enter, Yes, No };

// A message box seen while it was open.
struct SeenBox
{
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool defaultIsNo = false;
};

// Closes every message box that opens as the user would, noting what it showed.
class BoxAnswerer
{
public:
    explicit BoxAnswerer(Press press)
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this, press] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            seen.push_back({box->text(), box->icon(),
                box->defaultButton() && box->defaultButton() == box->button(QMessageBox::No)});
            if (press == Press::Enter) {
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                QAbstractButton *button =
                    box->button(press == Press::Yes ? QMessageBox::Yes : QMessageBox::No);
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

private:
    std::string path(const char *name) const
    {
        return QFile::encodeName(m_dir->path()).toStdString() + "/" + name;
    }
    // The window with the real message boxes, active so its keys reach it.
    void showWindow()
    {
        m_window = std::make_unique<MainForm>(m_prompter);
        m_prompter.setOwner(m_window.get());
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    // An edit of the second row, so a save has new bytes to write.
    void editImage()
    {
        m_window->workspace().Rows.replace(1, "0002  :00000001ff");
        m_window->workspace().Modified = true;
    }
    void pressCtrlS() { QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QtPrompter m_prompter;
    std::unique_ptr<MainForm> m_window;
};

void SavingTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void SavingTest::cleanup()
{
    if (m_window)
        m_window->workspace().Modified = false; // closes without the leave question
    m_window.reset();
    m_dir.reset();
}

void SavingTest::changedOnDiskQuestionIsDeclinedByEnter()
{
    const std::string file = path("a.hex");
    WriteBytes(file, kOld);
    showWindow();
    m_window->openImage(file);
    editImage();
    WriteBytes(file, kTheirs); // another program rewrites it

    BoxAnswerer answerer(Press::Enter);
    pressCtrlS();
    QCOMPARE(answerer.seen.size(), std::size_t(1));
    QCOMPARE(answerer.seen[0].text,
        QString::fromStdString(file)
            + QStringLiteral(" has changed on disk since it was opened or saved. Overwrite it?"));
    QVERIFY(answerer.seen[0].defaultIsNo);
    QCOMPARE(ReadBytes(file), kTheirs); // the other program's change stays
    QVERIFY(m_window->workspace().Modified);
}

QTEST_MAIN(SavingTest)
#include "saving_test.moc"
