#include "stores/ToastStore.h"

#include <QRandomGenerator>
#include <QTimer>

namespace corvane {

ToastStore::ToastStore(Scheduler scheduler)
    : m_scheduler(std::move(scheduler))
{
    if (!m_scheduler) {
        m_scheduler = [this](int ms, std::function<void()> task) {
            QTimer::singleShot(ms, &m_timerContext, std::move(task));
        };
    }
}

QString ToastStore::newId() const
{
    QString id;
    do {
        id = QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFFull, 36);
    } while (std::any_of(state().toasts.begin(), state().toasts.end(),
                         [&](const Toast &t) { return t.id == id; }));
    return id;
}

QString ToastStore::add(const QString &message, const QString &type)
{
    const QString id = newId();
    update([&](ToastState &s) {
        s.toasts.append(Toast{id, message, type});
        return true;
    });
    m_scheduler(lifetimeMs, [this, id] { remove(id); });
    return id;
}

void ToastStore::remove(const QString &id)
{
    update([&](ToastState &s) {
        return s.toasts.removeIf([&](const Toast &t) { return t.id == id; }) > 0;
    });
}

void ToastStore::clear()
{
    update([](ToastState &s) { return assign(s.toasts, QList<Toast>{}); });
}

QString ToastStore::iconText(const QString &type)
{
    if (type == QLatin1String("success"))
        return QStringLiteral("OK");
    if (type == QLatin1String("error"))
        return QStringLiteral("!");
    return QStringLiteral("i");
}

} // namespace corvane
