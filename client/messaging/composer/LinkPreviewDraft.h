#pragma once

#include "api/ApiResult.h"
#include "records/MessageRecords.h"

#include <QFuture>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace corvane {
namespace api {
class LinkPreviewApi;
struct OutgoingMessage;
} // namespace api
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::messaging {

// The preview card of the first link in a text being written: asked of the service once typing
// rests on the link, dismissible (the message then goes without one), and what the card shows
// meanwhile. Channel and conversation composers share it.
class LinkPreviewDraft : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        api::LinkPreviewApi *previews = nullptr; // none: nothing is asked
        l10n::LocaleController *locale = nullptr;
        std::function<bool(const QUrl &)> imagePolicy;
        int delayMs = 350;
    };

    explicit LinkPreviewDraft(Options options, QObject *parent = nullptr);
    ~LinkPreviewDraft() override;

    // The text changed; `enabled` false (a slash command) previews nothing.
    void follow(const QString &text, bool enabled = true);
    void dismiss();
    // A new text starts (sent, or another room's): a dismissed link may show again.
    void forgetDismissal() { m_dismissedAddress.clear(); }
    // What a message written as `text` carries: the preview, or that it was dismissed.
    void applyTo(api::OutgoingMessage &message, const QString &text) const;

    bool shown() const;
    bool loading() const { return m_loading; }
    QString site() const;
    QString title() const;
    QString description() const;
    QString url() const;
    QString image() const; // empty unless the policy lets it be fetched

signals:
    void changed();

private:
    void resolve();
    void cancel();

    Options m_o;
    QString m_address;          // the address being previewed
    QString m_dismissedAddress; // the address the user closed the card for
    std::optional<LinkPreview> m_preview;
    bool m_loading = false;
    QTimer m_timer;
    QFuture<api::ApiResult<LinkPreview>> m_request;
};

} // namespace corvane::messaging
