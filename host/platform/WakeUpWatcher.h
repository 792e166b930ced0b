#pragma once

#include <QDBusConnection>
#include <QObject>

namespace corvane::realtime {
class ResumeSignals;
}

namespace corvane::host {

// Raises `resumed` when the machine wakes from sleep: logind's PrepareForSleep(false) on the
// system bus. Without a system bus (a container, a CI runner) it stays silent and the hub keeps
// its timed retries.
class WakeUpWatcher final : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kService = "org.freedesktop.login1";
    static constexpr const char *kPath = "/org/freedesktop/login1";
    static constexpr const char *kInterface = "org.freedesktop.login1.Manager";

    // `bus` is the system bus in the application; tests pass their own connection.
    WakeUpWatcher(realtime::ResumeSignals &target, const QDBusConnection &bus,
                  QObject *parent = nullptr);

    // Whether the sleep signal is followed.
    bool isWatching() const { return m_watching; }

private slots:
    void onPrepareForSleep(bool sleeping);

private:
    realtime::ResumeSignals &m_target;
    bool m_watching = false;
};

} // namespace corvane::host
