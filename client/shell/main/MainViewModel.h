#pragma once

#include "shell/main/Navigator.h"
#include "stores/Store.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QVariantMap>
#include <QtQmlIntegration>

#include <optional>

namespace corvane {
struct Stores;
namespace api {
struct Catalogue;
}
namespace realtime {
class RealtimeService;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::shell {

// The main view: its start (the parallel loads, the hub, the first server) and end, and what
// the layout shows: which workspace, which card, which channel surface and its texts.
class MainViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")

    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString workspace READ workspace NOTIFY viewChanged)
    Q_PROPERTY(bool hasActiveServer READ hasActiveServer NOTIFY viewChanged)
    Q_PROPERTY(bool showEmptyCard READ showEmptyCard NOTIFY viewChanged)
    Q_PROPERTY(QString activeServerName READ activeServerName NOTIFY viewChanged)
    Q_PROPERTY(QString channelArea READ channelArea NOTIFY viewChanged)
    Q_PROPERTY(QString activeChannelId READ activeChannelId NOTIFY viewChanged)
    Q_PROPERTY(QString activeChannelName READ activeChannelName NOTIFY viewChanged)
    Q_PROPERTY(QString activeTextChannelId READ activeTextChannelId NOTIFY viewChanged)
    Q_PROPERTY(QString focusText READ focusText NOTIFY viewChanged)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY viewChanged)
    Q_PROPERTY(corvane::shell::Navigator *navigator READ navigator CONSTANT)

public:
    MainViewModel(Stores &stores, api::Catalogue &catalogue, Navigator &navigator,
                  realtime::RealtimeService &realtime, l10n::LocaleController &locale,
                  QObject *parent = nullptr);
    ~MainViewModel() override;

    // Runs once per sign-in (again after stop()); finishes when the loading card goes away.
    QFuture<void> start();
    // The view closes: the notification centre is emptied and the hub stopped.
    Q_INVOKABLE void stop();
    // The view appeared: start() for a view that does not wait for it.
    Q_INVOKABLE void open() { start(); }

    bool loading() const { return m_loading; }
    QString workspace() const { return m_view.workspace; }
    bool hasActiveServer() const { return m_view.hasActiveServer; }
    bool showEmptyCard() const;
    QString activeServerName() const { return m_view.activeServerName; }
    // "screenShare", "voice", "text" or "waiting"
    QString channelArea() const { return m_view.channelArea; }
    QString activeChannelId() const { return m_view.activeChannelId; }
    QString activeChannelName() const { return m_view.activeChannelName; }
    QString activeTextChannelId() const { return m_view.activeTextChannelId; }
    QString focusText() const { return m_view.focusText; }
    int memberCount() const { return m_view.memberCount; }
    Navigator *navigator() const { return &m_navigator; }

    // The grid for a window width: columns (3, 2 or 1), leftWidth, rightWidth (0: the right
    // panel on a row of its own) and rightRowHeight.
    Q_INVOKABLE QVariantMap columnsFor(int windowWidth) const;

signals:
    void loadingChanged();
    void viewChanged();

private:
    struct View
    {
        QString workspace;
        bool hasActiveServer = false;
        QString activeServerName;
        QString channelArea;
        QString activeChannelId;
        QString activeChannelName;
        QString activeTextChannelId;
        QString focusText;
        int memberCount = 0;

        friend bool operator==(const View &, const View &) = default;
    };
    View currentView() const;
    void refresh();
    void setLoading(bool loading);
    QFuture<void> loadFriends();
    QList<Server> withServersJoinedMeanwhile(QList<Server> listed,
                                             const QSet<QString> &listedBefore) const;
    QFuture<void> loadConversations();

    Stores &m_stores;
    api::Catalogue &m_catalogue;
    Navigator &m_navigator;
    realtime::RealtimeService &m_realtime;
    l10n::LocaleController &m_locale;
    View m_view;
    bool m_loading = false;
    bool m_started = false;
    quint64 m_run = 0; // the current start; stop() ends it
    Subscription m_servers;
    Subscription m_workspace;
    Subscription m_voice;
};

} // namespace corvane::shell
