/*
 * Keeps the state of one dialog and derives from it what the view shows. The mode string steers
 * it: whether the dialog is open, which fields appear and whether Enter submits are worked out
 * from that text on each read, so they cannot drift apart. Each property that can change reports
 * through the same changed signal, so one emission makes the view read them all again. The open
 * functions take the place or the item to work on, while submit and cancel are the calls open to
 * QML.
 */
#pragma once

#include "servers/channels/ChannelLayout.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration>

#include <optional>

namespace corvane {
struct Stores;
namespace api {
struct Catalogue;
}
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::servers {

class ChannelTreePanel;

// The channel tree's one dialog at a time: creating a channel or a category at a place in the
// tree, renaming one (and a channel's description), or deleting one after a confirmation.
// Which texts it shows is decided here; the view only binds them.
class ChannelDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the channel tree panel")

    // "", "createChannel", "createCategory", "editChannel", "editCategory", "deleteChannel"
    // or "deleteCategory".
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(bool isDelete READ isDelete NOTIFY changed)
    Q_PROPERTY(bool showsTopic READ showsTopic NOTIFY changed)
    Q_PROPERTY(bool showsType READ showsType NOTIFY changed)
    Q_PROPERTY(bool enterSubmits READ enterSubmits NOTIFY changed)
    Q_PROPERTY(QString kickerKey READ kickerKey NOTIFY changed)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString namePlaceholderKey READ namePlaceholderKey NOTIFY changed)
    Q_PROPERTY(QString confirmKey READ confirmKey NOTIFY changed)
    Q_PROPERTY(QString itemName READ itemName NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString topic READ topic WRITE setTopic NOTIFY changed)
    Q_PROPERTY(QString topicCounter READ topicCounter NOTIFY changed)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(int maxNameLength READ maxNameLengthValue CONSTANT)
    Q_PROPERTY(int maxTopicLength READ maxTopicLengthValue CONSTANT)

public:
    static constexpr int maxTopicLength = 120;
    static constexpr int maxNameLength = 100;

    ChannelDialogModel(Stores &stores, api::Catalogue &catalogue, l10n::LocaleController &locale,
                       ChannelTreePanel &panel);

    // A property's READ accessor has to be a function, so these two wrap the constants for QML
    // while C++ code can use the constants directly.
    static int maxNameLengthValue() { return maxNameLength; }
    static int maxTopicLengthValue() { return maxTopicLength; }
    QString mode() const { return m_mode; }
    // The empty mode is the closed state; there is no separate flag to keep in step with it.
    bool isOpen() const { return !m_mode.isEmpty(); }
    // A prefix test, so it covers "deleteChannel" and "deleteCategory" alike. Any further mode
    // starting with "delete" would count as a deletion too.
    bool isDelete() const { return m_mode.startsWith(QLatin1String("delete")); }
    bool showsTopic() const;
    bool showsType() const { return m_mode == QLatin1String("createChannel"); }
    // False for "editChannel" and both delete modes, true for the other modes, including the empty
    // one of a closed dialog.
    bool enterSubmits() const { return m_mode != QLatin1String("editChannel") && !isDelete(); }
    QString kickerKey() const;
    QString titleKey() const;
    QString body() const;
    QString namePlaceholderKey() const;
    QString confirmKey() const;
    QString itemName() const { return m_itemName; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString topic() const { return m_topic; }
    void setTopic(const QString &topic);
    QString topicCounter() const;
    QString type() const { return m_type; }
    void setType(const QString &type);
    bool busy() const { return m_busy; }
    bool canSubmit() const;

    // Creation at a place of the tree; `inCategoryName` names the category it goes into.
    void openCreate(bool category, const DropTarget &target, const QString &inCategoryName = {});
    void openEdit(const LayoutItem &item);
    void openDelete(const LayoutItem &item);
    Q_INVOKABLE void submit();
    Q_INVOKABLE void cancel();

signals:
    void changed();

private:
    // Depends on the capital letter and the ending: "editCategory" matches and "editChannel" does
    // not. A new mode has to keep this naming for the test to hold.
    bool forCategory() const { return m_mode.endsWith(QLatin1String("Category")); }
    void open(const QString &mode);
    void setBusy(bool busy);
    void create();
    void edit();
    void remove();
    void fail(const QString &key);

    // Held by reference and not owned, so these four objects must outlive the dialog model.
    Stores &m_stores;
    api::Catalogue &m_catalogue;
    l10n::LocaleController &m_locale;
    ChannelTreePanel &m_panel;
    QString m_mode;
    QString m_serverId;
    QString m_itemId;
    QString m_itemName;
    QString m_categoryName;
    // Starts as slot 0 of the top level, since a default DropTarget names no category.
    DropTarget m_target;
    QString m_name;
    QString m_topic;
    QString m_type = QStringLiteral("text");
    bool m_busy = false;
};

} // namespace corvane::servers
