// The main window's room: extra size goes to the row list and the status line, and the window's
// size and place are kept between runs.
#include "ui/main_form.h"

#include <algorithm>

#include <QByteArray>

#include "ui/settings.h"

namespace tarnwick::ui {

namespace {

const QString kGeometryKey = QStringLiteral("MainForm/geometry");

} // namespace

void MainForm::layOutRoom()
{
    const QSize drawn = m_client->minimumSize();
    const int extraWidth = std::max(0, m_client->width() - drawn.width());
    const int extraHeight = std::max(0, m_client->height() - drawn.height());
    for (const Growth &growth : m_growth) {
        QRect place = growth.base;
        if (growth.wider)
            place.setWidth(place.width() + extraWidth);
        if (growth.taller)
            place.setHeight(place.height() + extraHeight);
        place.translate(growth.right ? extraWidth : 0, growth.down ? extraHeight : 0);
        growth.widget->setGeometry(place);
    }
}

void MainForm::saveGeometrySetting() const
{
    OpenSettings()->setValue(kGeometryKey, saveGeometry());
}

bool MainForm::restoreGeometrySetting()
{
    const QByteArray saved = OpenSettings()->value(kGeometryKey).toByteArray();
    return !saved.isEmpty() && restoreGeometry(saved);
}

} // namespace tarnwick::ui
