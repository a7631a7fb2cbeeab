// The main window's desktop habits: standard shortcuts, names for screen readers, dropped files.
#include "ui/main_form.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "core/workspace/open_save.h"

namespace tarnwick::ui {

namespace {

struct Shortcut
{
    const char *action;
    QKeyCombination keys;
};

// Written out rather than taken from QKeySequence's standard keys, which leave Save As and
// Quit unbound on some desktops.
constexpr Shortcut kShortcuts[] = {
    {"Open", Qt::CTRL | Qt::Key_O}, {"Save", Qt::CTRL | Qt::Key_S},
    {"Saveas", Qt::CTRL | Qt::SHIFT | Qt::Key_S},
    {"Exit", Qt::CTRL | Qt::Key_Q}, // the same question as the menu: it closes the window
};

struct AccessibleName
{
    const char *control;
    const char *caption; // of the label beside it, or nullptr
    const char *name;
};

// The captions the window shows beside each control, spelt out where the caption is an
// abbreviation. Combo boxes are announced by their label on Linux, so it gets the name too.
constexpr AccessibleName kAccessibleNames[] = {
    {"FileName", "File Name", "File Name"},
    {"Format", "Format", "Format"},
    {"LastProgLoc", "Last program location", "Last program location"},
    {"LastDataLoc", "Last data location", "Last data location"},
    {"IDWords", "ID Words", "ID Words"},
    {"IO_PIN", "I / O pin on RB", "I / O pin on RB"},
    {"CFG_CP", "CP", "CP, code protection"},
    {"CFG_PWRT", "PWRT", "PWRT, power-up timer"},
    {"CFG_WDT", "WDT", "WDT, watchdog timer"},
    {"CFG_OSC", "OSC", "OSC, oscillator"},
    {"ok", nullptr, "OK"},
    {"ListFile", nullptr, "Rows of the image"},
    {"StatusLine", nullptr, "Status"},
    {"Viewerrors", nullptr, "View errors"},
    {"FormatChange", nullptr, "Change format"},
    {"ConfigFrame", nullptr, "Configuration word"},
};

// The first local file among the dragged items, or an empty text.
QString DroppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

} // namespace

void MainForm::setUpDesktop()
{
    for (const Shortcut &shortcut : kShortcuts) {
        if (auto *action = findChild<QAction *>(QString::fromLatin1(shortcut.action)))
            action->setShortcut(QKeySequence(shortcut.keys));
    }
    const QList<QLabel *> labels = findChildren<QLabel *>();
    for (const AccessibleName &entry : kAccessibleNames) {
        auto *control = findChild<QWidget *>(QString::fromLatin1(entry.control));
        if (!control)
            continue;
        const QString name = QString::fromLatin1(entry.name);
        control->setAccessibleName(name);
        for (QLabel *label : labels) {
            if (entry.caption && label->text() == QLatin1String(entry.caption)) {
                label->setBuddy(control);
                label->setAccessibleName(name);
            }
        }
    }
    for (QMenu *menu : findChildren<QMenu *>())
        menu->setAccessibleName(QString(menu->title()).remove(QLatin1Char('&')));

    // Controls that turn a file down pass it on to the window, which opens it.
    setAcceptDrops(true);
}

void MainForm::dragEnterEvent(QDragEnterEvent *event)
{
    // While a modal window is open the workspace must not change.
    if (QApplication::activeModalWidget() || DroppedFile(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MainForm::dropEvent(QDropEvent *event)
{
    const QString file = DroppedFile(event->mimeData());
    if (file.isEmpty() || QApplication::activeModalWidget()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Questions wait until the drop is over, so the program the file came from is not kept
    // waiting for its answer.
    const std::string path = QFile::encodeName(file).toStdString();
    QMetaObject::invokeMethod(
        this, [this, path] { openDroppedImage(path); }, Qt::QueuedConnection);
}

void MainForm::openDroppedImage(const std::string &path)
{
    showOpening(workspace::OpenDropped(m_ws, m_frontEnd, path));
}

} // namespace tarnwick::ui
