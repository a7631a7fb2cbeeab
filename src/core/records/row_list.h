// The row list: every row's text one after another in one buffer.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::records {

// Rows as the list shows them (a label, then the record text), kept in one buffer with the
// end of each: opening an image makes a few allocations for all its rows instead of one per
// row, and a copy of the list (an undo step) is two copies of memory.
class RowList
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const RowList *rows, std::size_t index) : m_rows(rows), m_index(index) { }
        const std::string_view operator*() const { return (*m_rows)[m_index]; }
        const std::string_view operator[](difference_type offset) const
        {
            return (*m_rows)[m_index + static_cast<std::size_t>(offset)];
        }
        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        const_iterator &operator--()
        {
            --m_index;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator before = *this;
            --m_index;
            return before;
        }
        const_iterator &operator+=(difference_type offset)
        {
            m_index += static_cast<std::size_t>(offset);
            return *this;
        }
        const_iterator &operator-=(difference_type offset)
        {
            m_index -= static_cast<std::size_t>(offset);
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type offset)
        {
            return it += offset;
        }
        friend const_iterator operator+(difference_type offset, const_iterator it)
        {
            return it += offset;
        }
        friend const_iterator operator-(const_iterator it, difference_type offset)
        {
            return it -= offset;
        }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b)
        {
            return static_cast<difference_type>(a.m_index)
                - static_cast<difference_type>(b.m_index);
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b)
        {
            return a.m_index == b.m_index;
        }
        friend auto operator<=>(const const_iterator &a, const const_iterator &b)
        {
            return a.m_index <=> b.m_index;
        }

    private:
        const RowList *m_rows = nullptr;
        std::size_t m_index = 0;
    };
    using value_type = std::string_view;
    using iterator = const_iterator;

    RowList() = default;
    RowList(std::initializer_list<std::string_view> rows);
    explicit RowList(const std::vector<std::string> &rows);

    std::size_t size() const { return m_ends.size(); }
    bool empty() const { return m_ends.empty(); }
    // Characters of every row together: what the rows hold in memory, give or take the ends.
    std::size_t textSize() const { return m_text.size(); }
    // Const, so that assigning to a row fails to compile instead of changing a copy.
    const std::string_view operator[](std::size_t index) const
    {
        const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
        return std::string_view(m_text).substr(begin, m_ends[index] - begin);
    }
    // A row's characters to rewrite where they stand; its length stays.
    std::span<char> characters(std::size_t index)
    {
        const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
        return std::span<char>(m_text.data() + begin, m_ends[index] - begin);
    }
    const std::string_view front() const { return (*this)[0]; }
    const std::string_view back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // Room for rows holding characters in all, so that appending them copies nothing.
    void reserve(std::size_t rows, std::size_t characters);
    void push_back(std::string_view row);
    // Appends a row made of two parts (a label and a record), as one row.
    void push_back(std::string_view first, std::string_view second);
    // Puts text in place of the row; the rows after it move when its length changes.
    void replace(std::size_t index, std::string_view row);
    void clear();

    std::vector<std::string> strings() const;

    bool operator==(const RowList &) const = default;
    friend bool operator==(const RowList &rows, const std::vector<std::string> &strings);

private:
    std::string m_text;              // every row, one after another
    std::vector<std::size_t> m_ends; // where each row ends in m_text
};

} // namespace tarnwick::records
