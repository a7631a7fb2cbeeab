// A list model over the workspace rows: the view reads them in place, nothing is copied.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QIcon>
#include <QStyledItemDelegate>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/row_list.h"

namespace tarnwick::ui {

class RowListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit RowListModel(const records::RowList &rows, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void rowsReplaced();                             // the whole list changed (a file was opened)
    void rowsChanged(int firstIndex, int lastIndex); // rows rewritten in place

    // The rows the error report names, by list index, with their messages: a faulty row gets a
    // tinted background, a warning sign and its messages as tooltip.
    void setFaults(const std::map<int, std::vector<std::string>> &faults);

    // Characters in the longest row, so the list can scroll to the end of any row.
    int longestRow() const { return m_longestRow; }
    // The row's text in place, so a painter can take the part in view without copying it whole.
    std::string_view rowText(int rowIndex) const
    {
        return m_rows[static_cast<std::size_t>(rowIndex)];
    }

private:
    const records::RowList &m_rows;
    int m_longestRow = 0;
    QHash<int, QString> m_faults; // tooltip text by list index
    QIcon m_faultIcon, m_cleanIcon;
};

// Sizes every row as wide as the longest one: the list asks only one row for its size, and a
// record's end (its checksum) must be reachable by scrolling rather than cut off. The list's
// font is fixed-pitch, so widths are counted in characters and a row of a megabyte is neither
// measured nor laid out whole: only the characters in view are painted.
class RowListDelegate : public QStyledItemDelegate
{
public:
    RowListDelegate(const RowListModel &model, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

private:
    const RowListModel &m_model;
};

} // namespace tarnwick::ui
