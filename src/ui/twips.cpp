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

int Twips(int twips)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

QRect TwipsRect(int left, int top, int width, int height)
{
    return {Twips(left), Twips(top), Twips(width), Twips(height)};
}

QSize TwipsSize(int width, int height)
{
    return {Twips(width), Twips(height)};
}

void PlaceTwips(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(TwipsRect(left, top, width, height));
}

QFont MonospacedFont(const QString &family, qreal pointSize)
{
    QFont font(family);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(pointSize);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(pointSize);
    }
    return font;
}

void FitFont(QWidget *widget, const QString &text, int width)
{
    QFont font = widget->font();
    while (QFontMetrics(font).horizontalAdvance(text) > width && font.pointSizeF() > 6)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    widget->setFont(font);
}

void CentreOver(QWidget *window, const QWidget *owner)
{
    if (!owner)
        return;
    window->adjustSize();
    const QRect outer = owner->frameGeometry();
    const QSize size = window->frameGeometry().size();
    window->move(outer.left() + (outer.width() - size.width()) / 2,
        outer.top() + (outer.height() - size.height()) / 2);
}

} // namespace tarnwick::ui
