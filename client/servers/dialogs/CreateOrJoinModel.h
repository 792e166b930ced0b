#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>

namespace corvane {
class ServerStore;
namespace api {
struct Catalogue;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::servers {

// The dialog behind "Add server": a "create" tab that makes a new server and a "join" tab
// that enters one by invite code or link. Either adds the server to the dock without
// selecting it and closes; a failure stays in the dialog with the inputs kept.
class CreateOrJoinModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")

    Q_PROPERTY(bool isOpen READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString inviteText READ inviteText WRITE setInviteText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    // [{tab, labelKey}] in the dialog's order.
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    // The open tab's texts as dictionary keys, so the view translates them as the language
    // changes: the kicker, the title, the text under it and the submit button's label.
    Q_PROPERTY(QString kickerKey READ kickerKey NOTIFY changed)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(QString bodyKey READ bodyKey NOTIFY changed)
    Q_PROPERTY(QString submitKey READ submitKey NOTIFY changed)

public:
    static constexpr int maxNameLength = 100;

    CreateOrJoinModel(ServerStore &servers, api::Catalogue &catalogue,
                      l10n::LocaleController &locale, QObject *parent = nullptr);

    bool isOpen() const { return m_open; }
    QString tab() const { return m_tab; }
    // "create" or "join"; anything else is ignored.
    void setTab(const QString &tab);
    QString name() const { return m_name; }
    // Longer names are cut to the limit, as the field would not take them.
    void setName(const QString &name);
    QString inviteText() const { return m_inviteText; }
    void setInviteText(const QString &text);
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    bool canSubmit() const;

    bool creating() const { return m_tab == QLatin1String("create"); }
    static QVariantList tabs();
    QString kickerKey() const;
    QString titleKey() const;
    QString bodyKey() const;
    QString submitKey() const;

    // Opens on the create tab with empty fields.
    Q_INVOKABLE void show();
    Q_INVOKABLE void close();
    Q_INVOKABLE void submit();

signals:
    void openChanged();
    void changed();

private:
    void finish(const QString &error);

    ServerStore &m_servers;
    api::Catalogue &m_catalogue;
    l10n::LocaleController &m_locale;
    bool m_open = false;
    QString m_tab = QStringLiteral("create");
    QString m_name;
    QString m_inviteText;
    bool m_busy = false;
    QString m_error;
    quint64 m_shown = 0;
};

} // namespace corvane::servers
