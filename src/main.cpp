// The window program: tarnwick [IMAGE]
#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/info_form.h"
#include "ui/main_form.h"
#include "ui/qt_prompter.h"

namespace {

bool HasDisplay()
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

int main(int argc, char *argv[])
{
    if (!HasDisplay()) {
        std::fprintf(stderr,
            "tarnwick: no display found (DISPLAY is not set); run it on a desktop, "
            "or under a virtual one: xvfb-run tarnwick [IMAGE]\n");
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tarnwick")); // its entry and icon
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(tarnwick::ui::ProgramIcon(size));
    QApplication::setWindowIcon(icon);

    // Made first, so it outlives the window that keeps the chip in it.
    QSettings settings(QStringLiteral("Tarnwick"), QStringLiteral("Tarnwick"));
    tarnwick::ui::QtPrompter prompter;
    tarnwick::ui::MainForm window(prompter);
    prompter.setOwner(&window);
    window.rememberChipIn(&settings);
    // The window opens where it was left, or at its drawn size centred on the screen.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!window.restoreGeometrySetting() && screen) {
        window.adjustSize();
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
    window.show();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        // The full path, as the open dialog would give it.
        window.openImage(QFileInfo(arguments.at(1)).absoluteFilePath().toLocal8Bit().toStdString());
    return app.exec();
}
