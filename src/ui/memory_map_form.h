// The memory map window: the chip's memory drawn cell by cell from the rows, following each change.
#pragma once

#include <QWidget>

#include <functional>

#include "core/workspace/memory_map.h"
#include "core/workspace/workspace.h"

class QLabel;

namespace tarnwick::ui {

// The cells, drawn with QPainter; hovering names a cell, clicking one picks its row.
class MemoryMapView : public QWidget
{
    Q_OBJECT

public:
    explicit MemoryMapView(QWidget *parent = nullptr);

    void setMap(const workspace::MemoryMap &map);
    // Where the cell of a word address is drawn; empty when the map has no such cell.
    QRect cellRect(std::int64_t address) const;
    // The word address under a point, -1 for none.
    std::int64_t addressAt(QPoint point) const;
    // The tooltip of a word address: its address, word and row, or that it is empty.
    QString cellText(std::int64_t address) const;

    QSize sizeHint() const override;
    // Frames the cell of a word address; -1 frames none.
    void setSelectedAddress(std::int64_t address);
    std::int64_t selectedAddress() const { return m_selected; }

signals:
    void rowPicked(int rowNumber);
    void addressPicked(std::int64_t address);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    workspace::MemoryMap m_map;
    std::int64_t m_selected = -1;
};

class MemoryMapForm : public QWidget
{
    Q_OBJECT

public:
    // rowPicked selects a row of the main window; the form reads ws again on each refresh().
    MemoryMapForm(const workspace::Workspace &ws, std::function<void(int rowNumber)> rowPicked,
        QWidget *owner);

    void refresh();
    MemoryMapView *view() const { return m_view; }
    // A cell clicked also names its word address, for the program view.
    void setAddressPicked(std::function<void(std::int64_t address)> addressPicked);
    void selectAddress(std::int64_t address) { m_view->setSelectedAddress(address); }

private:
    const workspace::Workspace &m_ws;
    MemoryMapView *m_view = nullptr;
    QLabel *m_outside = nullptr;
};

} // namespace tarnwick::ui
