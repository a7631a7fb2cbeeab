// The disassembly listing model.
#include "ui/listing_model.h"

#include <algorithm>
#include <limits>

namespace tarnwick::ui {

ListingModel::ListingModel(const workspace::Workspace &ws, QObject *parent)
    : QAbstractListModel(parent), m_lines(ws)
{
}

int ListingModel::rowCount(const QModelIndex &parent) const
{
    // A view counts rows in int; lines past that are beyond any list a user scrolls.
    return parent.isValid()
        ? 0
        : static_cast<int>(std::min<std::size_t>(m_lines.size(), std::numeric_limits<int>::max()));
}

QVariant ListingModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    m_lines.lineAt(static_cast<std::size_t>(index.row()), m_line);
    return QString::fromLatin1(m_line.data(), static_cast<qsizetype>(m_line.size()));
}

} // namespace tarnwick::ui
