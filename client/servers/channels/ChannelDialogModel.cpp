#include "servers/channels/ChannelDialogModel.h"

#include "api/Catalogue.h"
#include "async/Async.h"
#include "l10n/LocaleController.h"
#include "servers/channels/ChannelTreeModel.h"
#include "servers/channels/ChannelTreePanel.h"
#include "stores/Stores.h"

#include <limits>

namespace corvane::servers {

namespace {

// Far behind everything, until the move puts the new item where it was asked for.
constexpr int kProvisionalPosition = std::numeric_limits<int>::max();

template<typename T>
void removeById(QList<T> &list, const QString &id)
{
    list.removeIf([&](const T &each) { return each.id == id; });
}

} // namespace

ChannelDialogModel::ChannelDialogModel(Stores &stores, api::Catalogue &catalogue,
                                       l10n::LocaleController &locale, ChannelTreePanel &panel)
    : QObject(&panel)
    , m_stores(stores)
    , m_catalogue(catalogue)
    , m_locale(locale)
    , m_panel(panel)
{
    connect(&m_locale, &l10n::LocaleController::languageChanged, this,
            &ChannelDialogModel::changed);
}

bool ChannelDialogModel::showsTopic() const
{
    return m_mode == QLatin1String("createChannel") || m_mode == QLatin1String("editChannel");
}

QString ChannelDialogModel::kickerKey() const
{
    return forCategory() ? QStringLiteral("channelSidebar.modal.categoryKicker")
                         : QStringLiteral("channelSidebar.modal.channelKicker");
}

QString ChannelDialogModel::titleKey() const
{
    if (m_mode == QLatin1String("createChannel"))
        return QStringLiteral("channelSidebar.modal.createChannelTitle");
    if (m_mode == QLatin1String("createCategory"))
        return QStringLiteral("channelSidebar.modal.createCategoryTitle");
    if (isDelete())
        return QStringLiteral("channelSidebar.modal.deleteTitle");
    return QStringLiteral("common.settings");
}

QString ChannelDialogModel::body() const
{
    if (m_mode == QLatin1String("createCategory"))
        return m_locale.t(QStringLiteral("channelSidebar.modal.createCategoryBody"));
    if (m_mode == QLatin1String("createChannel")) {
        if (m_target.categoryId)
            return m_locale.t(QStringLiteral("channelSidebar.modal.createChannelInCategoryBody"),
                              {{QStringLiteral("name"), m_categoryName}});
        return m_locale.t(QStringLiteral("channelSidebar.modal.createChannelBody"));
    }
    if (m_mode == QLatin1String("editChannel"))
        return m_locale.t(QStringLiteral("channelSidebar.modal.editBodyChannel"));
    if (m_mode == QLatin1String("editCategory"))
        return m_locale.t(QStringLiteral("channelSidebar.modal.editBodyCategory"));
    if (m_mode == QLatin1String("deleteChannel"))
        return m_locale.t(QStringLiteral("channelSidebar.modal.deleteBodyChannel"));
    if (m_mode == QLatin1String("deleteCategory"))
        return m_locale.t(QStringLiteral("channelSidebar.modal.deleteBodyCategory"));
    return {};
}

QString ChannelDialogModel::namePlaceholderKey() const
{
    return forCategory() ? QStringLiteral("channelSidebar.modal.categoryNamePlaceholder")
                         : QStringLiteral("channelSidebar.modal.channelNamePlaceholder");
}

QString ChannelDialogModel::confirmKey() const
{
    if (isDelete())
        return m_busy ? QStringLiteral("common.processing") : QStringLiteral("common.delete");
    if (m_mode.startsWith(QLatin1String("create")))
        return m_busy ? QStringLiteral("common.creating") : QStringLiteral("common.create");
    return QStringLiteral("common.save");
}

void ChannelDialogModel::setName(const QString &name)
{
    const QString limited = name.left(maxNameLength);
    if (limited == m_name)
        return;
    m_name = limited;
    emit changed();
}

void ChannelDialogModel::setTopic(const QString &topic)
{
    const QString limited = topic.left(maxTopicLength);
    if (limited == m_topic)
        return;
    m_topic = limited;
    emit changed();
}

QString ChannelDialogModel::topicCounter() const
{
    return QStringLiteral("%1/%2").arg(m_topic.trimmed().size()).arg(maxTopicLength);
}

void ChannelDialogModel::setType(const QString &type)
{
    if (type == m_type || (type != QLatin1String("text") && type != QLatin1String("voice")))
        return;
    m_type = type;
    emit changed();
}

bool ChannelDialogModel::canSubmit() const
{
    return isOpen() && !m_busy && (isDelete() || !m_name.trimmed().isEmpty());
}

void ChannelDialogModel::open(const QString &mode)
{
    m_mode = mode;
    m_serverId = m_panel.serverId();
    m_busy = false;
    emit changed();
}

void ChannelDialogModel::openCreate(bool category, const DropTarget &target,
                                    const QString &inCategoryName)
{
    m_target = target;
    m_categoryName = inCategoryName;
    m_itemId.clear();
    m_itemName.clear();
    m_name.clear();
    m_topic.clear();
    m_type = QStringLiteral("text");
    open(category ? QStringLiteral("createCategory") : QStringLiteral("createChannel"));
}

void ChannelDialogModel::openEdit(const LayoutItem &item)
{
    const ChannelLayout layout = m_panel.tree()->layout();
    m_itemId = item.id;
    m_topic.clear();
    if (item.kind == LayoutItem::Kind::Category) {
        for (const ChannelCategory &category : layout.categories) {
            if (category.id == item.id)
                m_name = category.name;
        }
        open(QStringLiteral("editCategory"));
        return;
    }
    for (const Channel &channel : layout.channels) {
        if (channel.id == item.id) {
            m_name = channel.name;
            m_topic = channel.topic.value_or(QString()).left(maxTopicLength);
        }
    }
    open(QStringLiteral("editChannel"));
}

void ChannelDialogModel::openDelete(const LayoutItem &item)
{
    const ChannelLayout layout = m_panel.tree()->layout();
    m_itemId = item.id;
    m_itemName.clear();
    for (const ChannelCategory &category : layout.categories) {
        if (category.id == item.id)
            m_itemName = category.name;
    }
    for (const Channel &channel : layout.channels) {
        if (channel.id == item.id)
            m_itemName = channel.name;
    }
    open(item.kind == LayoutItem::Kind::Category ? QStringLiteral("deleteCategory")
                                                 : QStringLiteral("deleteChannel"));
}

void ChannelDialogModel::cancel()
{
    if (m_mode.isEmpty())
        return;
    m_mode.clear();
    m_busy = false;
    emit changed();
}

void ChannelDialogModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit changed();
}

// The dialog stays open with what was typed, so the user can try again.
void ChannelDialogModel::fail(const QString &key)
{
    setBusy(false);
    m_stores.toast.error(m_locale.t(key));
}

void ChannelDialogModel::submit()
{
    if (!canSubmit())
        return;
    if (m_mode.startsWith(QLatin1String("create")))
        create();
    else if (isDelete())
        remove();
    else
        edit();
}

void ChannelDialogModel::create()
{
    setBusy(true);
    const QString serverId = m_serverId;
    const DropTarget target = m_target;
    // Placed where it was asked for: appended far behind everything, then moved into the
    // slot and the whole layout saved; a place that vanished meanwhile leaves it to the
    // structure read again.
    const auto place = [this, serverId, target](ChannelLayout layout, const LayoutItem &item) {
        if (m_panel.serverId() != serverId || !m_panel.moveAndSave(layout, item, target))
            m_panel.refreshStructure();
        cancel();
    };
    if (m_mode == QLatin1String("createCategory")) {
        async::whenFinishedOwned(
            m_catalogue.serverApi.createCategory(serverId, m_name.trimmed()), this,
            [this, place](std::optional<api::ApiResult<ChannelCategory>> answer) {
                if (!answer || !answer->ok())
                    return fail(QStringLiteral("channelSidebar.createCategoryFailed"));
                ChannelCategory category = answer->value();
                category.position = kProvisionalPosition;
                ChannelLayout layout = m_panel.tree()->layout();
                removeById(layout.categories, category.id);
                layout.categories.append(category);
                place(layout, {LayoutItem::Kind::Category, category.id});
            });
        return;
    }
    async::whenFinishedOwned(
        m_catalogue.serverApi.createChannel(serverId, m_name.trimmed(), m_topic, m_type,
                                            target.categoryId),
        this, [this, place, target](std::optional<api::ApiResult<Channel>> answer) {
            if (!answer || !answer->ok())
                return fail(QStringLiteral("channelSidebar.createChannelFailed"));
            Channel channel = answer->value();
            channel.position = kProvisionalPosition;
            channel.categoryId = target.categoryId;
            ChannelLayout layout = m_panel.tree()->layout();
            removeById(layout.channels, channel.id);
            layout.channels.append(channel);
            place(layout, {LayoutItem::Kind::Channel, channel.id});
        });
}

void ChannelDialogModel::edit()
{
    setBusy(true);
    const auto done = [this](bool ok, const QString &failureKey) {
        if (!ok)
            return fail(failureKey);
        m_panel.refreshStructure();
        cancel();
    };
    if (m_mode == QLatin1String("editCategory")) {
        async::whenFinishedOwned(
            m_catalogue.serverApi.updateCategory(m_serverId, m_itemId, m_name.trimmed()), this,
            [done](std::optional<api::ApiResult<ChannelCategory>> answer) {
                done(answer && answer->ok(), QStringLiteral("channelSidebar.updateCategoryFailed"));
            });
        return;
    }
    async::whenFinishedOwned(
        m_catalogue.serverApi.updateChannel(m_serverId, m_itemId, m_name.trimmed(), m_topic), this,
        [done](std::optional<api::ApiResult<Channel>> answer) {
            done(answer && answer->ok(), QStringLiteral("channelSidebar.updateChannelFailed"));
        });
}

void ChannelDialogModel::remove()
{
    setBusy(true);
    const bool category = m_mode == QLatin1String("deleteCategory");
    const QString failureKey = category ? QStringLiteral("channelSidebar.deleteCategoryFailed")
                                        : QStringLiteral("channelSidebar.deleteChannelFailed");
    async::whenFinishedOwned(category ? m_catalogue.serverApi.deleteCategory(m_serverId, m_itemId)
                                      : m_catalogue.serverApi.deleteChannel(m_serverId, m_itemId),
                             this, [this, failureKey](std::optional<api::ApiStatus> answer) {
                                 if (!answer || !answer->ok())
                                     return fail(failureKey);
                                 m_panel.refreshStructure();
                                 cancel();
                             });
}

} // namespace corvane::servers
