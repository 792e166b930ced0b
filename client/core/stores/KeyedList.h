#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <iterator>
#include <memory>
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
// chunks of `ChunkSize` held by shared pointers, and a list value is a view of a prefix of
// its chunks: appending to the newest view writes into the free room of the shared last
// chunk, which older views do not see, so an append costs O(1) whatever the length.
// Replacing one element copies one chunk and the chunk table; inserting elsewhere rebuilds.
// Elements never move once written, so references stay valid while a list value lives.
//
// An index from key to first position is shared the same way and makes lookups by key O(1).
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
        return m_data->chunks[std::size_t(i / ChunkSize)]->items[std::size_t(i % ChunkSize)];
    }
    const T &operator[](qsizetype i) const { return at(i); }
    const T &first() const { return at(0); }
    const T &last() const { return at(m_size - 1); }

    qsizetype indexOf(const QString &key) const
    {
        if (!m_data)
            return -1;
        const auto it = m_data->index->positions.constFind(key);
        if (it == m_data->index->positions.cend() || *it >= m_size ||
            ListKey<T>::of(at(*it)) != key)
            return -1;
        return *it;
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
        if (!ownsEnd())
            next = copied();
        next.appendInPlace(std::move(item));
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
        auto data = std::make_shared<Data>();
        const std::size_t chunkCount = std::size_t((m_size + ChunkSize - 1) / ChunkSize);
        data->chunks.assign(m_data->chunks.begin(), m_data->chunks.begin() + chunkCount);
        const std::size_t c = std::size_t(i / ChunkSize);
        const qsizetype chunkStart = qsizetype(c) * ChunkSize;
        const qsizetype visible = std::min(ChunkSize, m_size - chunkStart);
        auto chunk = std::make_shared<Chunk>();
        chunk->items.reserve(ChunkSize);
        chunk->items.assign(m_data->chunks[c]->items.begin(),
                            m_data->chunks[c]->items.begin() + visible);
        chunk->items[std::size_t(i - chunkStart)] = std::move(item);
        data->chunks[c] = std::move(chunk);
        // Keys keep their positions, so the index is shared. Only the newest list may extend
        // it; when that is this one, the new list takes the right over.
        data->index = m_data->index;
        if (ownsEnd())
            data->index->owner = data->id;
        KeyedList next;
        next.m_data = std::move(data);
        next.m_size = m_size;
        return next;
    }

    KeyedList removedAt(qsizetype i) const
    {
        QList<T> items = toList();
        items.removeAt(i);
        return fromList(items);
    }

    // Rebuilt in one pass, each element copied once: a page of older messages goes before a
    // long timeline without building the whole list three times.
    KeyedList prepended(const QList<T> &older) const
    {
        KeyedList list;
        list.m_data = newData();
        const qsizetype count = older.size() + m_size;
        list.m_data->chunks.reserve(std::size_t((count + ChunkSize - 1) / ChunkSize) + 1);
        list.m_data->index->positions.reserve(count);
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
        return m_data == other.m_data && m_size == other.m_size;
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
    struct Chunk
    {
        std::vector<T> items; // capacity ChunkSize, so appends never move elements
    };
    struct Index
    {
        QHash<QString, qsizetype> positions; // key to first position along one line of appends
        quint64 owner = 0;                   // the Data that may add to it
    };
    struct Data
    {
        Data()
            : id(nextId())
        {}
        static quint64 nextId()
        {
            static std::atomic<quint64> counter{0};
            return ++counter;
        }
        const quint64 id;
        std::vector<std::shared_ptr<Chunk>> chunks;
        std::shared_ptr<Index> index;
    };

    // Whether this list is the newest view of its chunks and index, so appending may write
    // into them without older views seeing it.
    bool ownsEnd() const
    {
        if (!m_data || m_data->index->owner != m_data->id)
            return false;
        const std::size_t c = std::size_t(m_size / ChunkSize);
        const std::size_t offset = std::size_t(m_size % ChunkSize);
        if (offset == 0)
            return m_data->chunks.size() == c;
        return m_data->chunks.size() == c + 1 && m_data->chunks[c]->items.size() == offset;
    }

    KeyedList copied() const
    {
        KeyedList list;
        list.rebuildFrom(begin(), end(), m_size);
        return list;
    }

    template<class It>
    void rebuildFrom(It first, It last, qsizetype count)
    {
        m_data = newData();
        m_size = 0;
        m_data->chunks.reserve(std::size_t((count + ChunkSize - 1) / ChunkSize) + 1);
        m_data->index->positions.reserve(count);
        for (; first != last; ++first)
            appendInPlace(*first);
    }

    void appendInPlace(T item)
    {
        if (!m_data)
            m_data = newData();
        const std::size_t c = std::size_t(m_size / ChunkSize);
        if (m_size % ChunkSize == 0) {
            auto chunk = std::make_shared<Chunk>();
            chunk->items.reserve(ChunkSize);
            m_data->chunks.push_back(std::move(chunk));
        }
        const QString key = ListKey<T>::of(item);
        if (!m_data->index->positions.contains(key))
            m_data->index->positions.insert(key, m_size);
        m_data->chunks[c]->items.push_back(std::move(item));
        ++m_size;
    }

    static std::shared_ptr<Data> newData()
    {
        auto data = std::make_shared<Data>();
        data->index = std::make_shared<Index>();
        data->index->owner = data->id;
        return data;
    }

    std::shared_ptr<Data> m_data;
    qsizetype m_size = 0;
};

} // namespace corvane
