#pragma once

#include "messaging/composer/MentionText.h"
#include "messaging/mentions/MentionSuggestionModel.h"

#include <QObject>
#include <QtQmlIntegration>

#include <functional>

namespace corvane {
struct Stores;
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::messaging {

class MessageActions;

// Editing one of the user's messages in place: its stored text shown with mention labels, the
// mention suggestions of the composer, Enter saves (an unchanged text sends nothing, an empty
// one asks to delete the message instead), Escape cancels, also while suggestions show.
class MessageEditorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the channel view")
    Q_PROPERTY(QString editingId READ editingId NOTIFY editingChanged)
    Q_PROPERTY(QString text READ text NOTIFY textReplaced)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(corvane::messaging::MentionSuggestionModel *mentions READ mentions CONSTANT)

public:
    struct Context
    {
        Stores *stores = nullptr;
        l10n::LocaleController *locale = nullptr;
        MessageActions *actions = nullptr;
        std::function<QString()> channelId;
        std::function<QString()> serverId;
    };

    explicit MessageEditorModel(Context context, QObject *parent = nullptr);

    QString editingId() const { return m_messageId; }
    QString text() const { return m_written.text; }
    bool saving() const { return m_saving; }
    MentionSuggestionModel *mentions() const { return m_mentions; }

    // Only the user's own messages.
    Q_INVOKABLE void start(const QString &messageId);
    Q_INVOKABLE void edit(const QString &text, int caret);
    Q_INVOKABLE void moveCaret(int caret);
    // Enter, Escape and the suggestion keys; answers whether the key was taken.
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    Q_INVOKABLE void pickMention(int row);
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

signals:
    void editingChanged();
    void savingChanged();
    // The text box takes this text and caret.
    void textReplaced(const QString &text, int caret);
    // Saved empty: the view asks whether to delete the message.
    void deleteRequested(const QString &messageId);

private:
    void applyMention(const MentionSuggestion &item);
    void syncMentions();
    QString storedContent() const;
    MentionNames names() const;
    void stop();

    Context m_c;
    MentionSuggestionModel *m_mentions;
    QString m_messageId;
    MentionText m_written;
    qsizetype m_caret = 0;
    bool m_saving = false;
};

} // namespace corvane::messaging
