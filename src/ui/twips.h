// Window places and sizes are given in twips; these map them onto the screen's logical DPI.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

namespace tarnwick::ui {

int Twips(int twips); // pixels for twips at the primary screen's logical DPI
QRect TwipsRect(int left, int top, int width, int height);
QSize TwipsSize(int width, int height);
// Places a widget at a place given in twips inside its parent.
void PlaceTwips(QWidget *widget, int left, int top, int width, int height);
// The named monospaced font, or the system's fixed font where it is missing.
QFont MonospacedFont(const QString &family, qreal pointSize);
// Where the system's font is wider than the one the layout was drawn for, shrinks the widget's
// font until text fits in width pixels.
void FitFont(QWidget *widget, const QString &text, int width);
// Centres a window on its owner's outer frame.
void CentreOver(QWidget *window, const QWidget *owner);

} // namespace tarnwick::ui
