#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

namespace corvane {

// How a KeyedList finds the identity of its elements.
template<class T>
struct ListKey;

// An immutable list that successive store states share, for the long lists of the client
// (a channel's timeline, a server's members).
//
// A store keeps its previous state alive while listeners run, so a plain implicitly shared
// list would be copied whole by every action that touches it. Here the elements sit in
// chunks of `ChunkSize` held by shared pointers, each element at a fixed position on one line
// of positions, and a list value is a view of a stretch of that line. Growing a view at either
// end writes into free room next to it that no other view sees, so appending an element or
// putting a page before the list costs what is added, whatever the length. Replacing one
// element copies one chunk and the chunk table; inserting elsewhere rebuilds. Elements never
// move once written, so references stay valid while a list value lives.
//
// An index from key to position is shared the same way and makes lookups by key O(1). Its
// entries are never changed once written: a view grows in place only with keys the index does
// not hold yet (or, at the end, holds for an element of the view), and rebuilds otherwise.
// Everything runs on the interface thread; the sharing is not safe across threads.
template<class T>
class KeyedList
{
public:
    static constexpr qsizetype ChunkSize = 64;

    KeyedList() = default;

    static KeyedList fromList(const QList<T> &items)
    {
        KeyedList list;
        list.rebuildFrom(items.begin(), items.end(), items.size());
        return list;
    }

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    const T &at(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < m_size);
        return m_data->element(m_start + i);
    }
    const T &operator[](qsizetype i) const { return at(i); }
    const T &first() const { return at(0); }
    const T &last() const { return at(m_size - 1); }

    qsizetype indexOf(const QString &key) const
    {
        if (!m_data)
            return -1;
        const auto it = m_data->index->positions.constFind(key);
        if (it == m_data->index->positions.cend() || !covers(*it) ||
            ListKey<T>::of(m_data->element(*it)) != key)
            return -1;
        return *it - m_start;
    }
    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    const T *find(const QString &key) const
    {
        const qsizetype i = indexOf(key);
        return i < 0 ? nullptr : &at(i);
    }

    KeyedList appended(T item) const
    {
        KeyedList next = *this;
        if (!next.appendInPlace(item)) {
            next = copied();
            next.appendInPlace(std::move(item));
        }
        return next;
    }

    // The list with the element at i replaced. A replacement with another key rebuilds the
    // index, one with the same key shares it.
    KeyedList replacedAt(qsizetype i, T item) const
    {
        Q_ASSERT(i >= 0 && i < m_size);
        if (ListKey<T>::of(item) != ListKey<T>::of(at(i))) {
            QList<T> items = toList();
            items[i] = std::move(item);
            return fromList(items);
        }
        // The new table holds the chunks of this view only; the one with the element is copied.
        const qsizetype firstChunk = (m_start - m_data->base) / ChunkSize;
        const qsizetype lastChunk = (m_start + m_size - 1 - m_data->base) / ChunkSize;
        auto data = std::make_shared<Data>();
        data->base = m_data->base + firstChunk * ChunkSize;
        data->chunks.assign(m_data->chunks.begin() + firstChunk,
                            m_data->chunks.begin() + lastChunk + 1);
        data->index = m_data->index;
        const qsizetype at = m_start + i;
        const qsizetype c = (at - data->base) / ChunkSize;
        const qsizetype chunkStart = data->base + c * ChunkSize;
        const Chunk &old = *data->chunks[std::size_t(c)];
        // Only the slots of this view: the rest of the chunk is room the new table may grow into.
        auto chunk = std::make_shared<Chunk>();
        chunk->lo = chunk->hi = int(std::max(m_start - chunkStart, qsizetype(old.lo)));
        const int hi = int(std::min(m_start + m_size - chunkStart, qsizetype(old.hi)));
        for (int slot = chunk->lo; slot < hi; ++slot) {
            new (chunk->cells + slot)
                T(slot == at - chunkStart ? std::move(item) : old.cells[slot]);
            chunk->hi = slot + 1;
        }
        data->chunks[std::size_t(c)] = std::move(chunk);
        KeyedList next;
        next.m_data = std::move(data);
        next.m_start = m_start;
        next.m_size = m_size;
        return next;
    }

    KeyedList removedAt(qsizetype i) const
    {
        QList<T> items = toList();
        items.removeAt(i);
        return fromList(items);
    }

    // The older elements before this list. In place when this view starts where its line does
    // and none of their keys is known yet (a page of older messages): O(older), whatever the
    // length of the list. Otherwise rebuilt in one pass, each element copied once.
    KeyedList prepended(const QList<T> &older) const
    {
        if (older.isEmpty())
            return *this;
        if (m_size > 0 && ownsFront() && keysUnknown(older)) {
            KeyedList next = *this;
            for (auto it = older.crbegin(); it != older.crend(); ++it)
                next.prependInPlace(*it);
            return next;
        }
        KeyedList list;
        list.reserveFor(older.size() + m_size);
        for (const T &item : older)
            list.appendInPlace(item);
        for (const T &item : *this)
            list.appendInPlace(item);
        return list;
    }

    QList<T> toList() const
    {
        QList<T> items;
        items.reserve(m_size);
        for (const T &item : *this)
            items.append(item);
        return items;
    }

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = qsizetype;
        using pointer = const T *;
        using reference = const T &;

        const_iterator() = default;
        const_iterator(const KeyedList *list, qsizetype i)
            : m_list(list)
            , m_i(i)
        {}
        const T &operator*() const { return m_list->at(m_i); }
        const T *operator->() const { return &m_list->at(m_i); }
        const_iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_i;
            return old;
        }
        bool operator==(const const_iterator &other) const { return m_i == other.m_i; }

    private:
        const KeyedList *m_list = nullptr;
        qsizetype m_i = 0;
    };

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_size); }

    // True when both are views of the same elements, without comparing them.
    bool sharesWith(const KeyedList &other) const
    {
        return m_data == other.m_data && m_start == other.m_start && m_size == other.m_size;
    }

    friend bool operator==(const KeyedList &a, const KeyedList &b)
    {
        if (a.sharesWith(b))
            return true;
        if (a.m_size != b.m_size)
            return false;
        for (qsizetype i = 0; i < a.m_size; ++i) {
            if (!(a.at(i) == b.at(i)))
                return false;
        }
        return true;
    }

private:
    // ChunkSize slots of raw room; [lo, hi) hold elements. A chunk made for appending starts
    // empty at slot 0, one made for putting elements before the list at its last slot.
    struct Chunk
    {
        Chunk()
            : cells(static_cast<T *>(
                  ::operator new(sizeof(T) * ChunkSize, std::align_val_t(alignof(T)))))
        {}
        ~Chunk()
        {
            for (int i = lo; i < hi; ++i)
                cells[i].~T();
            ::operator delete(cells, std::align_val_t(alignof(T)));
        }
        Chunk(const Chunk &) = delete;
        Chunk &operator=(const Chunk &) = delete;

        T *cells;
        int lo = 0;
        int hi = 0;
    };
    struct Index
    {
        QHash<QString, qsizetype> positions; // key to position on the line, never rewritten
    };
    // A table of chunks along the line of positions: position `base` is chunks[0]'s slot 0.
    struct Data
    {
        std::vector<std::shared_ptr<Chunk>> chunks;
        qsizetype base = 0;
        std::shared_ptr<Index> index = std::make_shared<Index>();

        const T &element(qsizetype position) const
        {
            const qsizetype offset = position - base;
            return chunks[std::size_t(offset / ChunkSize)]->cells[offset % ChunkSize];
        }
    };

    bool covers(qsizetype position) const
    {
        return position >= m_start && position < m_start + m_size;
    }

    // Whether the room right after this view is free in its table and its chunk.
    bool ownsEnd() const
    {
        const qsizetype offset = m_start + m_size - m_data->base;
        const std::size_t c = std::size_t(offset / ChunkSize);
        const int slot = int(offset % ChunkSize);
        if (slot == 0)
            return m_data->chunks.size() == c;
        return m_data->chunks.size() == c + 1 && m_data->chunks[c]->hi == slot;
    }

    // Whether the room right before this view is free in its table and its chunk.
    bool ownsFront() const
    {
        const qsizetype offset = m_start - m_data->base;
        return offset < ChunkSize && m_data->chunks.front()->lo == int(offset);
    }

    bool keysUnknown(const QList<T> &items) const
    {
        QSet<QString> keys;
        for (const T &item : items) {
            const QString &key = ListKey<T>::of(item);
            if (m_data->index->positions.contains(key) || keys.contains(key))
                return false;
            keys.insert(key);
        }
        return true;
    }

    KeyedList copied() const
    {
        KeyedList list;
        list.rebuildFrom(begin(), end(), m_size);
        return list;
    }

    void reserveFor(qsizetype count)
    {
        m_data = std::make_shared<Data>();
        m_start = 0;
        m_size = 0;
        m_data->chunks.reserve(std::size_t((count + ChunkSize - 1) / ChunkSize) + 1);
        m_data->index->positions.reserve(count);
    }

    template<class It>
    void rebuildFrom(It first, It last, qsizetype count)
    {
        reserveFor(count);
        for (; first != last; ++first)
            appendInPlace(*first);
    }

    // False, touching nothing, when the room after the view is taken or the key is known
    // elsewhere on the line.
    bool appendInPlace(T item)
    {
        if (!m_data)
            reserveFor(0);
        if (!ownsEnd())
            return false;
        const qsizetype position = m_start + m_size;
        const QString key = ListKey<T>::of(item);
        const auto known = m_data->index->positions.constFind(key);
        // A key known here must be this view's own, at the place the index says.
        if (known != m_data->index->positions.cend() &&
            (!covers(*known) || ListKey<T>::of(m_data->element(*known)) != key))
            return false;
        const qsizetype offset = position - m_data->base;
        if (offset % ChunkSize == 0)
            m_data->chunks.push_back(std::make_shared<Chunk>());
        Chunk &chunk = *m_data->chunks[std::size_t(offset / ChunkSize)];
        new (chunk.cells + chunk.hi) T(std::move(item));
        ++chunk.hi;
        if (known == m_data->index->positions.cend())
            m_data->index->positions.insert(key, position);
        ++m_size;
        return true;
    }

    // Only after ownsFront() and keysUnknown() said yes.
    void prependInPlace(const T &item)
    {
        if (m_start == m_data->base) {
            auto chunk = std::make_shared<Chunk>();
            chunk->lo = chunk->hi = int(ChunkSize);
            m_data->chunks.insert(m_data->chunks.begin(), std::move(chunk));
            m_data->base -= ChunkSize;
        }
        Chunk &chunk = *m_data->chunks.front();
        new (chunk.cells + chunk.lo - 1) T(item);
        --chunk.lo;
        --m_start;
        ++m_size;
        m_data->index->positions.insert(ListKey<T>::of(item), m_start);
    }

    std::shared_ptr<Data> m_data;
    qsizetype m_start = 0; // position of the first element on the line
    qsizetype m_size = 0;
};

} // namespace corvane
