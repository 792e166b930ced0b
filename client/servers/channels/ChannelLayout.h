#pragma once

#include "records/ServerRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::servers {

// One server's categories and channels as the tree orders them and the service saves them.
struct ChannelLayout
{
    QList<ChannelCategory> categories;
    QList<Channel> channels;

    friend bool operator==(const ChannelLayout &, const ChannelLayout &) = default;
};

// Something the tree can move.
struct LayoutItem
{
    enum class Kind
    {
        Category,
        Channel
    };
    Kind kind = Kind::Channel;
    QString id;

    friend bool operator==(const LayoutItem &, const LayoutItem &) = default;
};

// Where a dragged item lands: slot `index` of the top level, or of one category's channels.
// The slot is counted in the list as it is before the dragged item leaves it (0 before the
// first row, n after the last of n rows).
struct DropTarget
{
    std::optional<QString> categoryId; // none: the top level
    int index = 0;

    bool isTopLevel() const { return !categoryId.has_value(); }
    friend bool operator==(const DropTarget &, const DropTarget &) = default;
};

// An entry of the top level: a category, or a channel that belongs to none.
struct TopLevelEntry
{
    LayoutItem item;
    int position = 0;
};

// Categories and uncategorised channels share one position space; ties go by id under the
// collation of `locale`, so the order never depends on the order the service listed them in.
QList<LayoutItem> orderedTopLevel(const ChannelLayout &layout, const QString &locale);
// The channels of one category (or, for none, the uncategorised ones) in their order.
QList<Channel> orderedChannelsIn(const ChannelLayout &layout,
                                 const std::optional<QString> &categoryId, const QString &locale);

// The whole layout after moving `item` to `target`, every list renumbered from 0; none when
// the item or the target's list does not exist, or a category would go inside one.
std::optional<ChannelLayout> moveLayoutItem(const ChannelLayout &layout, const LayoutItem &item,
                                            const DropTarget &target, const QString &locale);

// The slot one step up or down from where `item` is, for moving it without a mouse: within its
// list, into the neighbouring category when a channel meets one at the top level, and out of
// its category past either end. None at the ends of the tree.
std::optional<DropTarget> stepTarget(const ChannelLayout &layout, const LayoutItem &item, int step,
                                     const QString &locale);

} // namespace corvane::servers
