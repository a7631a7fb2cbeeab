// Small helpers the window tests share: controls by name, the status line, text and paths.
#pragma once

#include <string>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtTest>

namespace tarnwick::testing {

// The control with this objectName; a missing one ends the test program with its name.
template <typename T> T *Child(const QObject *parent, const char *name)
{
    auto *widget = parent->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Opens the menu on the window's menu bar and clicks its item, as a user does with the mouse.
inline void ChooseFromMenu(QMainWindow &window, const char *menuName, const char *item)
{
    QMenuBar *bar = window.menuBar();
    auto *menu = Child<QMenu>(&window, menuName);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
    QAction *action = nullptr;
    for (QAction *candidate : menu->actions()) {
        if (candidate->text() == QLatin1String(item))
            action = candidate;
    }
    QVERIFY2(action, item);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    QTRY_VERIFY(!menu->isVisible());
}

// What the main window's status line shows now.
inline QString StatusText(const QWidget *mainWindow)
{
    return Child<QLabel>(mainWindow, "StatusLine")->text();
}

// Record text as the window shows it: one character per byte.
inline QString Latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A file name as the core takes it: the bytes the system uses.
inline std::string LocalPath(const QString &path)
{
    return path.toLocal8Bit().toStdString();
}

// A sample image under examples/.
inline QString Example(const char *name)
{
    return QStringLiteral(TARNWICK_EXAMPLES_DIR "/") + QString::fromLatin1(name);
}

// Writes records as image.hex in folder, each with CR LF; the file's path, or "" when it cannot
// be written.
inline QString WriteImage(const QDir &folder, const QStringList &records)
{
    const QString path = folder.filePath(QStringLiteral("image.hex"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    for (const QString &record : records)
        file.write(record.toLatin1() + "\r\n");
    return path;
}

} // namespace tarnwick::testing
