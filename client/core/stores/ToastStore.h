#pragma once

#include "stores/Store.h"

#include <QList>
#include <QObject>

#include <functional>

namespace corvane {

struct Toast
{
    QString id;
    QString message;
    QString type; // "success", "error" or "info"

    friend bool operator==(const Toast &, const Toast &) = default;
};

struct ToastState
{
    QList<Toast> toasts;

    friend bool operator==(const ToastState &, const ToastState &) = default;
};

// Short notices stacked by the root view; each goes away on its own after a while.
class ToastStore : public Store<ToastState>
{
public:
    static constexpr int lifetimeMs = 4000;
    // Runs `task` after `ms`; tests pass their own to control time.
    using Scheduler = std::function<void(int ms, std::function<void()> task)>;

    explicit ToastStore(Scheduler scheduler = {});

    // Answers the new toast's id.
    QString add(const QString &message, const QString &type = QStringLiteral("info"));
    void remove(const QString &id);
    // Takes every toast down at once; their pending removals then find nothing.
    void clear();

    QString success(const QString &message) { return add(message, QStringLiteral("success")); }
    QString error(const QString &message) { return add(message, QStringLiteral("error")); }
    QString info(const QString &message) { return add(message, QStringLiteral("info")); }

    // The text the stack shows beside a toast of this type.
    static QString iconText(const QString &type);

private:
    QString newId() const;

    QObject m_timerContext; // ends pending removals with the store
    Scheduler m_scheduler;
};

} // namespace corvane
