/*
 * Drives the desktop registration from the voice mode and shortcut in the settings store. After a
 * start, each relevant change leads to a pass that compares the wanted shortcut with the
 * registered one, swaps them if needed and writes the outcome to the store. Presses flow the other
 * way, from the desktop through the handler to the session callback. Stopping undoes all of this,
 * and a later start can set it up again.
 */
#include "voice/shortcut/PushToTalkBinding.h"

#include "stores/SettingsStore.h"
#include "voice/shortcut/GlobalShortcuts.h"

namespace corvane::voice {

PushToTalkBinding::PushToTalkBinding(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_c(std::move(collaborators))
{}

PushToTalkBinding::~PushToTalkBinding()
{
    if (m_started)
        stop();
}

void PushToTalkBinding::start()
{
    if (m_started)
        return;
    // Set before the first sync, which does nothing while the binding is not started.
    m_started = true;
    if (!m_c.shortcuts) {
        setStatus(QStringLiteral("unsupported"), QStringLiteral("pushToTalk.desktopOnly"));
        return;
    }
    m_c.shortcuts->setHandler([this](const QString &shortcut, bool pressed) {
        // A report for a shortcut no longer registered is stale.
        if (m_registered == shortcut && m_c.applyPushToTalk)
            m_c.applyPushToTalk(pressed);
    });
    m_watch =
        m_c.settings.subscribe([this](const SettingsState &next, const SettingsState &previous) {
            // Each pass writes its status to the same store, so only the two inputs count here;
            // otherwise a status write would ask for another pass.
            if (next.voiceActivationMode != previous.voiceActivationMode ||
                next.pushToTalkShortcut != previous.pushToTalkShortcut)
                sync();
        });
    sync();
}

void PushToTalkBinding::stop()
{
    if (!m_started)
        return;
    // The flag, the watch and the handler go first, so neither a setting change nor a late press
    // can undo the release that follows.
    m_started = false;
    m_watch.reset();
    if (m_c.shortcuts)
        m_c.shortcuts->setHandler({});
    release();
    unregister();
    setStatus(QStringLiteral("idle"));
}

void PushToTalkBinding::sync()
{
    if (!m_started || !m_c.shortcuts)
        return;
    m_rerun = true;
    if (m_running)
        return;
    m_running = true;
    // A listener may change the shortcut while a pass writes its status. That nested call only
    // sets the flag, and this loop then runs again with the new value.
    while (m_rerun) {
        m_rerun = false;
        pass();
    }
    m_running = false;
}

void PushToTalkBinding::pass()
{
    const SettingsState &settings = m_c.settings.state();
    const QString shortcut = settings.pushToTalkShortcut.trimmed();
    if (settings.voiceActivationMode != QStringLiteral("push-to-talk")) {
        unregister();
        release();
        setStatus(QStringLiteral("idle"));
        return;
    }
    if (shortcut.isEmpty()) {
        unregister();
        release();
        setStatus(QStringLiteral("error"), QStringLiteral("pushToTalk.shortcutRequired"));
        return;
    }
    if (m_registered == shortcut) {
        setStatus(QStringLiteral("registered"));
        return;
    }
    // The old shortcut is given up before the new one is tried. If the new one is refused, none is
    // registered and a later sync tries again.
    unregister();
    if (m_c.shortcuts->registerShortcut(shortcut)) {
        m_registered = shortcut;
        setStatus(QStringLiteral("registered"));
    } else {
        release();
        setStatus(QStringLiteral("error"), QStringLiteral("pushToTalk.registerFailed"));
    }
}

void PushToTalkBinding::resetShortcut()
{
    m_c.settings.setPushToTalkShortcut(defaultShortcut);
    // The watch ignores a write that leaves the shortcut unchanged, so this call is what retries a
    // default that was refused earlier.
    sync();
}

void PushToTalkBinding::unregister()
{
    const std::optional<QString> registered = m_registered;
    // Cleared before the desktop is called, so a report arriving meanwhile no longer matches in
    // the handler.
    m_registered.reset();
    if (registered && m_c.shortcuts)
        m_c.shortcuts->unregisterShortcut(*registered);
}

// Reports the key as up, so the session does not keep a press whose release will not be passed on.
void PushToTalkBinding::release()
{
    if (m_c.applyPushToTalk)
        m_c.applyPushToTalk(false);
}

// Stores the error as translated text. Without a key it stores none, which clears an earlier
// error.
void PushToTalkBinding::setStatus(const QString &status, const std::optional<QString> &errorKey)
{
    std::optional<QString> error;
    if (errorKey)
        error = m_c.translate ? m_c.translate(*errorKey) : *errorKey;
    m_c.settings.setPushToTalkRegistrationState(status, error);
}

} // namespace corvane::voice
