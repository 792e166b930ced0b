/*
 * Puts a server's categories and channels in display order and works out moves among them. It
 * keeps no state: each call builds its lists afresh from the layout it is given, and a move
 * returns a changed copy. Moving takes the item out of its ordered list, inserts it at the target
 * slot and writes fresh positions back from the lists. stepTarget counts slots the way
 * moveLayoutItem expects, so its result can be passed on with the same layout and locale.
 */
#include "servers/channels/ChannelLayout.h"

#include "l10n/Formatting.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace corvane::servers {

namespace {

using Kind = LayoutItem::Kind;

// Position decides first, then the collation of the ids, then their plain comparison. The last
// step keeps two different ids from ever comparing equal, even where the collation ranks them the
// same, so the order is fixed.
bool before(int positionA, const QString &idA, int positionB, const QString &idB,
            const QString &locale)
{
    if (positionA != positionB)
        return positionA < positionB;
    const int collated = l10n::compareText(idA, idB, locale);
    return collated != 0 ? collated < 0 : idA < idB;
}

QSet<QString> categoryIds(const ChannelLayout &layout)
{
    QSet<QString> ids;
    for (const ChannelCategory &category : layout.categories)
        ids.insert(category.id);
    return ids;
}

// A channel naming a category that is not there shows at the top level rather than nowhere.
std::optional<QString> homeOf(const Channel &channel, const QSet<QString> &categories)
{
    // The category id has to be both set and known. This one rule feeds the top level and the
    // category lists, so a channel lands in exactly one of them.
    if (channel.categoryId && categories.contains(*channel.categoryId))
        return channel.categoryId;
    return std::nullopt;
}

int indexOf(const QList<LayoutItem> &items, const LayoutItem &item)
{
    return int(items.indexOf(item));
}

int indexOf(const QList<QString> &ids, const QString &id)
{
    return int(ids.indexOf(id));
}

} // namespace

QList<LayoutItem> orderedTopLevel(const ChannelLayout &layout, const QString &locale)
{
    struct Entry
    {
        LayoutItem item;
        int position;
    };
    const QSet<QString> categories = categoryIds(layout);
    QList<Entry> entries;
    entries.reserve(layout.categories.size() + layout.channels.size());
    for (const ChannelCategory &category : layout.categories)
        entries.append({{Kind::Category, category.id}, category.position});
    for (const Channel &channel : layout.channels) {
        if (!homeOf(channel, categories))
            entries.append({{Kind::Channel, channel.id}, channel.position});
    }
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        return before(a.position, a.item.id, b.position, b.item.id, locale);
    });
    QList<LayoutItem> items;
    items.reserve(entries.size());
    for (const Entry &entry : entries)
        items.append(entry.item);
    return items;
}

QList<Channel> orderedChannelsIn(const ChannelLayout &layout,
                                 const std::optional<QString> &categoryId, const QString &locale)
{
    const QSet<QString> categories = categoryIds(layout);
    QList<Channel> channels;
    for (const Channel &channel : layout.channels) {
        // Compares optionals: with no categoryId given, this picks the channels without a home,
        // including those whose category is unknown.
        if (homeOf(channel, categories) == categoryId)
            channels.append(channel);
    }
    std::stable_sort(channels.begin(), channels.end(), [&](const Channel &a, const Channel &b) {
        return before(a.position, a.id, b.position, b.id, locale);
    });
    return channels;
}

std::optional<ChannelLayout> moveLayoutItem(const ChannelLayout &layout, const LayoutItem &item,
                                            const DropTarget &target, const QString &locale)
{
    // Slots refer to the displayed order, not to the order of the layout's own lists, so the move
    // has to start from the sorted lists.
    QList<LayoutItem> top = orderedTopLevel(layout, locale);
    QHash<QString, QList<QString>> lists; // category id to its channel ids in order
    for (const ChannelCategory &category : layout.categories) {
        QList<QString> ids;
        for (const Channel &channel : orderedChannelsIn(layout, category.id, locale))
            ids.append(channel.id);
        // Inserted even when the list is empty, so that an empty category still counts as an
        // existing target below.
        lists.insert(category.id, ids);
    }

    // Out of where it is.
    std::optional<QString> fromCategory;
    int fromIndex = indexOf(top, item);
    if (fromIndex >= 0) {
        top.removeAt(fromIndex);
    } else {
        // Categories live at the top level alone, so one not found there does not exist. A channel
        // may still be inside a category.
        if (item.kind == Kind::Category)
            return std::nullopt;
        for (auto it = lists.begin(); it != lists.end(); ++it) {
            fromIndex = indexOf(it.value(), item.id);
            if (fromIndex >= 0) {
                fromCategory = it.key();
                it.value().removeAt(fromIndex);
                break;
            }
        }
        if (fromIndex < 0)
            return std::nullopt;
    }

    // Into where it goes.
    if (target.isTopLevel()) {
        int index = target.index;
        // Taking the item out shifts later slots down by one, which matters only within the same
        // list. With [A, B, C], moving A to slot 2 removes index 0, turns 2 into 1 and gives [B,
        // A, C]. An item coming out of a category leaves the top level unshifted.
        if (!fromCategory && fromIndex < index)
            --index;
        // A slot outside the list goes to the nearest end instead of failing; the size is the one
        // after removal.
        top.insert(std::clamp(index, 0, int(top.size())), item);
    } else {
        if (item.kind == Kind::Category || !lists.contains(*target.categoryId))
            return std::nullopt;
        QList<QString> &list = lists[*target.categoryId];
        int index = target.index;
        // The same shift for a move inside one category. An item from the top level has no
        // fromCategory, so the comparison fails and the slot stays as it is.
        if (fromCategory == target.categoryId && fromIndex < index)
            --index;
        list.insert(std::clamp(index, 0, int(list.size())), item.id);
    }

    // Every list numbered from 0 again.
    QHash<QString, int> categoryPositions;
    // Gathers the new home and position of each channel first, so the copy can be updated in one
    // pass without changing the order of its lists.
    QHash<QString, std::pair<std::optional<QString>, int>> channelPlaces;
    for (int i = 0; i < int(top.size()); ++i) {
        if (top.at(i).kind == Kind::Category)
            categoryPositions.insert(top.at(i).id, i);
        else
            channelPlaces.insert(top.at(i).id, {std::nullopt, i});
    }
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        for (int i = 0; i < int(it.value().size()); ++i)
            channelPlaces.insert(it.value().at(i), {it.key(), i});
    }
    ChannelLayout moved = layout;
    for (ChannelCategory &category : moved.categories)
        category.position = categoryPositions.value(category.id, category.position);
    for (Channel &channel : moved.channels) {
        const auto place = channelPlaces.constFind(channel.id);
        if (place == channelPlaces.cend())
            continue;
        // The home is written along with the position, so a channel shown at the top level because
        // its category is unknown loses that stale id with any successful move.
        channel.categoryId = place->first;
        channel.position = place->second;
    }
    return moved;
}

std::optional<DropTarget> stepTarget(const ChannelLayout &layout, const LayoutItem &item, int step,
                                     const QString &locale)
{
    const QList<LayoutItem> top = orderedTopLevel(layout, locale);
    const int n = int(top.size());
    const int at = indexOf(top, item);
    // The sign alone counts: -3 still moves one step up, and 0 is treated as down.
    const bool up = step < 0;
    if (at >= 0) {
        // Also keeps the neighbour's index below within the list. With a single row, both
        // directions end here.
        if (up ? at == 0 : at == n - 1)
            return std::nullopt;
        const LayoutItem &neighbour = top.at(up ? at - 1 : at + 1);
        // A channel meeting a category goes into it, next to where it came from.
        if (item.kind == Kind::Channel && neighbour.kind == Kind::Category) {
            const int size = int(orderedChannelsIn(layout, neighbour.id, locale).size());
            // Going up enters the category above after its last channel; going down enters the one
            // below before its first.
            return DropTarget{neighbour.id, up ? size : 0};
        }
        // Down needs at + 2 because slots are counted before removal: from index 1 the target is
        // 3, which the move lowers to 2. Going up needs no such allowance.
        return DropTarget{std::nullopt, up ? at - 1 : at + 2};
    }
    if (item.kind == Kind::Category)
        return std::nullopt;
    // The position c of the category in the top level is needed as well as the channel's index,
    // since stepping out lands right before slot c or right after it.
    for (int c = 0; c < n; ++c) {
        if (top.at(c).kind != Kind::Category)
            continue;
        QList<QString> ids;
        for (const Channel &channel : orderedChannelsIn(layout, top.at(c).id, locale))
            ids.append(channel.id);
        const int i = indexOf(ids, item.id);
        if (i < 0)
            continue;
        // Past either end of its category the channel steps out to the top level.
        if (up)
            return i > 0 ? DropTarget{top.at(c).id, i - 1} : DropTarget{std::nullopt, c};
        // With [a, b, c], moving a down gives slot 2, which becomes index 1 after removal. The
        // last channel gets c + 1 at the top level, and that slot is not lowered, because the
        // channel comes from another list.
        return i < int(ids.size()) - 1 ? DropTarget{top.at(c).id, i + 2}
                                       : DropTarget{std::nullopt, c + 1};
    }
    return std::nullopt;
}

} // namespace corvane::servers
