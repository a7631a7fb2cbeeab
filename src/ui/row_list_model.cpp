// The row list model.
#include "ui/row_list_model.h"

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
    endResetModel();
}

void RowListModel::rowsChanged(int firstIndex, int lastIndex)
{
    if (firstIndex > lastIndex || lastIndex < 0)
        return;
    emit dataChanged(index(firstIndex), index(lastIndex), {Qt::DisplayRole});
}

} // namespace tarnwick::ui
