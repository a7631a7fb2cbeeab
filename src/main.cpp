// The window program: tarnwick [--help] [--version] [IMAGE]
#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ui/command_line.h"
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
    using tarnwick::ui::CommandLine;
    // Help and version need no display; the window system's own options (-platform and the
    // like) are taken out of argv by QApplication before the command line is read.
    const bool display = HasDisplay();
    std::unique_ptr<QCoreApplication> app = display
        ? std::make_unique<QApplication>(argc, argv)
        : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));

    const CommandLine line = tarnwick::ui::ParseCommandLine(argc, argv);
    switch (line.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        std::fputs(line.text.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Error:
        std::fputs(line.text.toLocal8Bit().constData(), stderr);
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    if (!display) {
        std::fprintf(stderr,
            "tarnwick: no display found (DISPLAY is not set); run it on a desktop, "
            "or under a virtual one: xvfb-run tarnwick [IMAGE]\n");
        return 1;
    }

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
    if (line.image)
        window.openImage(*line.image);
    return app->exec();
}
