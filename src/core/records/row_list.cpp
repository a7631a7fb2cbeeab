// The row list in one buffer.
#include "core/records/row_list.h"

#include <algorithm>

namespace tarnwick::records {

RowList::RowList(std::initializer_list<std::string_view> rows)
{
    for (std::string_view row : rows)
        push_back(row);
}

RowList::RowList(const std::vector<std::string> &rows)
{
    for (const std::string &row : rows)
        push_back(row);
}

void RowList::reserve(std::size_t rows, std::size_t characters)
{
    m_ends.reserve(rows);
    m_text.reserve(characters);
}

void RowList::push_back(std::string_view row)
{
    m_text.append(row);
    // Each row's end is the buffer size after it, so an empty row's end equals the one before.
    m_ends.push_back(m_text.size());
}

void RowList::push_back(std::string_view first, std::string_view second)
{
    m_text.append(first).append(second);
    m_ends.push_back(m_text.size());
}

void RowList::replace(std::size_t index, std::string_view row)
{
    const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
    const std::size_t oldSize = m_ends[index] - begin;
    // May reallocate m_text, so views from operator[] and spans from characters() become invalid.
    m_text.replace(begin, oldSize, row);
    if (row.size() == oldSize)
        return;
    // Unsigned arithmetic wraps, so one addition moves the ends either way.
    const std::size_t shift = row.size() - oldSize;
    // Starts at index, because this row's own end moves too.
    for (auto end = m_ends.begin() + static_cast<std::ptrdiff_t>(index); end != m_ends.end(); ++end)
        *end += shift;
}

void RowList::clear()
{
    m_text.clear();
    m_ends.clear();
}

std::vector<std::string> RowList::strings() const
{
    return std::vector<std::string>(begin(), end());
}

bool operator==(const RowList &rows, const std::vector<std::string> &strings)
{
    // Rows and strings must be equal in number and text, row by row.
    return std::equal(rows.begin(), rows.end(), strings.begin(), strings.end());
}

} // namespace tarnwick::records
