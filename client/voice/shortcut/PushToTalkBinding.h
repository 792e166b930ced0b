#pragma once

#include "stores/Store.h"

#include <QObject>

#include <functional>
#include <optional>

namespace corvane {
class SettingsStore;
}

namespace corvane::voice {

class GlobalShortcuts;

// Keeps the registered push-to-talk shortcut equal to the settings, with its statuses and
// errors in the settings store, and passes its presses and releases to the voice session.
// Without global shortcuts on this desktop the status is "unsupported".
class PushToTalkBinding : public QObject
{
    Q_OBJECT
public:
    struct Collaborators
    {
        SettingsStore &settings;
        GlobalShortcuts *shortcuts = nullptr;              // none: unsupported here
        std::function<void(bool pressed)> applyPushToTalk; // the voice session's key state
        std::function<QString(const QString &key)> translate;
    };

    explicit PushToTalkBinding(Collaborators collaborators, QObject *parent = nullptr);
    ~PushToTalkBinding() override;

    void start();
    void stop();
    // Single-flight: a call while a pass runs asks for one more pass after it.
    void sync();
    void resetShortcut();
    std::optional<QString> registeredShortcut() const { return m_registered; }

    static inline const QString defaultShortcut = QStringLiteral("Alt+Shift+V");

private:
    void pass();
    void unregister();
    void release();
    void setStatus(const QString &status, const std::optional<QString> &errorKey = std::nullopt);

    Collaborators m_c;
    Subscription m_watch;
    std::optional<QString> m_registered;
    bool m_running = false;
    bool m_rerun = false;
    bool m_started = false;
};

} // namespace corvane::voice
