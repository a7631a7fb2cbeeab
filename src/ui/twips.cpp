// Twips to pixels, and centring a window on its owner.
#include "ui/twips.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace tarnwick::ui {

// Converts at 1440 twips to the inch against the primary screen's logical DPI, with 96 when no
// screen is known. At 96 DPI, 1440 twips give 96 pixels and 15 twips give 1. lround rounds halves
// away from zero, so 7 twips (0.47 px) give 0 and 8 twips (0.53 px) give 1.
int Twips(int twips)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

QRect TwipsRect(int left, int top, int width, int height)
{
    // Each value is rounded on its own, so the right edge can differ from rounding left plus
    // width. At 96 DPI, left 8 and width 8 give 1 + 1 = 2 pixels, while 16 twips give 1.
    return {Twips(left), Twips(top), Twips(width), Twips(height)};
}

QSize TwipsSize(int width, int height)
{
    return {Twips(width), Twips(height)};
}

void PlaceTwips(QWidget *widget, int left, int top, int width, int height)
{
    // For a child widget, setGeometry takes the rectangle in its parent's coordinates.
    widget->setGeometry(TwipsRect(left, top, width, height));
}

QFont MonospacedFont(const QString &family, qreal pointSize)
{
    QFont font(family);
    // The TypeWriter hint lets the font matcher pick a fixed-pitch substitute when the family is
    // absent. QFontInfo then reports on the font actually matched, not the one asked for.
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(pointSize);
    if (!QFontInfo(font).fixedPitch()) {
        // systemFont returns a font with its own size, so the size is set again. The asked-for
        // family is dropped here.
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(pointSize);
    }
    return font;
}

void FitFont(QWidget *widget, const QString &text, int width)
{
    QFont font = widget->font();
    // Shrinks by half a point per pass while the text is too wide. It stops once the size is 6 or
    // less, so the text may still overflow at that floor: 10 pt takes at most 8 passes. A font
    // sized in pixels reports a point size of -1, so the loop does not run.
    while (QFontMetrics(font).horizontalAdvance(text) > width && font.pointSizeF() > 6)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    widget->setFont(font);
}

void CentreOver(QWidget *window, const QWidget *owner)
{
    if (!owner)
        return;
    // adjustSize comes first, so the size used below is the layout's preferred one rather than a
    // stale one.
    window->adjustSize();
    const QRect outer = owner->frameGeometry();
    QSize size = window->frameGeometry().size();
    QPoint frameToClient;
    // A frame geometry equal to the client size means no frame is known yet. A frameless window is
    // exempt, because for it the two are meant to be equal.
    if (size == window->size() && !window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        // Until it is first mapped a window has no frame, and a move places its client area;
        // expect a frame like its owner's.
        size += outer.size() - owner->geometry().size();
        // The owner's frame margins are added to the estimated size. The move is then shifted by
        // the owner's top-left margin, so the client area lands where it would sit inside a frame
        // like the owner's.
        frameToClient = owner->geometry().topLeft() - outer.topLeft();
    }
    // Integer division halves the spare width and height. An owner 800 wide at x = 100 with a
    // window 400 wide gives x = 100 + 200 = 300. A window wider than its owner gets a negative
    // offset and overhangs both sides equally.
    window->move(QPoint(outer.left() + (outer.width() - size.width()) / 2,
                     outer.top() + (outer.height() - size.height()) / 2)
        + frameToClient);
}

} // namespace tarnwick::ui
