#pragma once

#include "stores/Store.h"

#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration>

#include <functional>
#include <optional>

namespace corvane {
struct Stores;
namespace api {
class MessageApi;
struct SearchResults;
} // namespace api
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::messaging {

// Searching the open channel: a query of at least three characters, optionally one author,
// asked at once on every change (a late answer to an older query is dropped), paged with the
// service's cursor. Pressing a result jumps to it and empties the search.
class SearchPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the channel view")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString authorId READ authorId WRITE setAuthorId NOTIFY queryChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY queryChanged)
    Q_PROPERTY(bool active READ active NOTIFY queryChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // messageId, channelId, author, time, excerpt
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    // id (empty for everyone), label: the choices of the author filter
    Q_PROPERTY(QVariantList authors READ authors NOTIFY authorsChanged)

public:
    static constexpr qsizetype kExcerptLimit = 180;
    static constexpr qsizetype kMinimumQuery = 3;

    SearchPanelModel(Stores &stores, api::MessageApi &messages, l10n::LocaleController &locale,
                     std::function<QString()> channelId, std::function<QString()> serverId,
                     QObject *parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString authorId() const { return m_authorId; }
    void setAuthorId(const QString &authorId);
    bool shown() const { return !m_query.trimmed().isEmpty() || !m_authorId.isEmpty(); }
    bool active() const { return m_query.trimmed().size() >= kMinimumQuery; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_cursor.has_value(); }
    QString error() const { return m_error; }
    QVariantList entries() const { return m_entries; }
    QVariantList authors() const;

    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void activate(const QString &messageId);
    // Empties the query and the filter: the panel goes.
    Q_INVOKABLE void close();

signals:
    void queryChanged();
    void changed();
    void authorsChanged();

private:
    void search();
    void append(const api::SearchResults &results);

    Stores &m_stores;
    api::MessageApi &m_messages;
    l10n::LocaleController &m_locale;
    std::function<QString()> m_channelId;
    std::function<QString()> m_serverId;
    QString m_query;
    QString m_authorId;
    QVariantList m_entries;
    std::optional<QString> m_cursor;
    bool m_loading = false;
    bool m_loadingMore = false;
    QString m_error;
    quint64 m_run = 0;
    Subscription m_members;
};

} // namespace corvane::messaging
