// The About box and the program icon.
#include "ui/info_form.h"

#include <string>

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "tarnwick/version.h"
#include "ui/fixed_window.h"
#include "ui/twips.h"

namespace tarnwick::ui {

QPixmap ProgramIcon(int size, qreal devicePixelRatio)
{
    // A chip with pins on two sides and a pulse on its face: the program's own mark.
    const int pixels = qRound(size * devicePixelRatio);
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawing uses a 32 by 32 grid that the scale stretches to fill the pixmap, a factor of 1.5
    // for 48 pixels.
    painter.scale(pixels / 32.0, pixels / 32.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xB0, 0xB0, 0xB0));
    // There are five pins on each side, 4.5 apart, with their tops at 6, 10.5, 15, 19.5 and 24.
    for (int pin = 0; pin < 5; ++pin) {
        painter.drawRect(QRectF(3, 6 + pin * 4.5, 4, 2));
        painter.drawRect(QRectF(25, 6 + pin * 4.5, 4, 2));
    }
    painter.setBrush(QColor(0x20, 0x2A, 0x38));
    // The body is drawn after the pins, so it lies over them.
    painter.drawRoundedRect(QRectF(7, 3, 18, 26), 2, 2);
    painter.setPen(QPen(QColor(0x3C, 0xC8, 0xF0), 1.6));
    painter.drawPolyline(
        QPolygonF({{9, 18}, {12, 18}, {12, 12}, {16, 12}, {16, 20}, {20, 20}, {20, 14}, {23, 14}}));
    painter.end();
    // With the ratio set, the pixmap's logical size comes back to size.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

InfoForm::InfoForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Info"));
    MakeFixedWindow(this);
    setWindowTitle(QStringLiteral("Tarnwick - About ..."));
    setFixedSize(TwipsSize(3780, 2565));

    // The same icon is placed twice, at left 240 and at left 3060.
    for (int left : {240, 3060}) {
        auto *icon = new QLabel(this);
        icon->setPixmap(ProgramIcon(Twips(480), devicePixelRatioF()));
        icon->setAccessibleName(QStringLiteral("Tarnwick icon"));
        PlaceTwips(icon, left, 240, 480, 480);
    }
    QFont serif(QStringLiteral("Times New Roman"));
    serif.setStyleHint(QFont::Serif);
    serif.setPointSize(12);
    // serif is captured by reference, which holds because line is called only inside the
    // constructor.
    auto line = [this, &serif](const char *text, int top) {
        auto *label = new QLabel(QString::fromLatin1(text), this);
        label->setFont(serif);
        label->setAlignment(Qt::AlignCenter);
        PlaceTwips(label, 840, top, 2100, 360);
    };
    line("TARNWICK  ", 240);
    // The temporary string lives to the end of the full expression, so c_str stays valid while
    // fromLatin1 copies it into the label's text.
    line((std::string("VERSION  ") + kVersion).c_str(), 720);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    // As the default button, OK is pressed by Enter.
    ok->setDefault(true);
    ok->setAccessibleName(QStringLiteral("OK"));
    PlaceTwips(ok, 1260, 1800, 1260, 375);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void InfoForm::showEvent(QShowEvent *event)
{
    // The box is centred on every show, over the owner's position at that moment.
    CentreOver(this, parentWidget());
    QDialog::showEvent(event);
}

} // namespace tarnwick::ui
