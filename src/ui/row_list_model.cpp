// The row list model.
#include "ui/row_list_model.h"

#include <QFontMetrics>

#include <algorithm>

namespace tarnwick::ui {

RowListModel::RowListModel(const std::vector<std::string> &rows, QObject *parent)
    : QAbstractListModel(parent), m_rows(rows)
{
}

int RowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    const std::string &row = m_rows[static_cast<std::size_t>(index.row())];
    return QString::fromLatin1(row.data(), static_cast<qsizetype>(row.size()));
}

void RowListModel::rowsReplaced()
{
    beginResetModel();
    m_longestRow = 0;
    for (const std::string &row : m_rows)
        m_longestRow = std::max(m_longestRow, static_cast<int>(row.size()));
    endResetModel();
}

void RowListModel::rowsChanged(int firstIndex, int lastIndex)
{
    if (firstIndex > lastIndex || lastIndex < 0)
        return;
    const int longestBefore = m_longestRow;
    for (int rowIndex = std::max(firstIndex, 0); rowIndex <= lastIndex && rowIndex < rowCount();
         ++rowIndex)
        m_longestRow = std::max(
            m_longestRow, static_cast<int>(m_rows[static_cast<std::size_t>(rowIndex)].size()));
    emit dataChanged(index(firstIndex), index(lastIndex), {Qt::DisplayRole});
    if (m_longestRow != longestBefore)
        emit layoutChanged(); // the rows' common width grew
}

QSize RowListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int shortBy = m_model.longestRow() - index.data().toString().size();
    if (shortBy > 0)
        size.rwidth() +=
            QFontMetrics(option.font).horizontalAdvance(QString(shortBy, QLatin1Char('0')));
    return size;
}

} // namespace tarnwick::ui
