#pragma once

// The toasts shown while a check runs. Toasts go away on their own after a while, so counting
// the store's list before and after a step can miss a new one (or see one too few) on a slow
// machine; this keeps every toast that appeared, by id.

#include "stores/Store.h"
#include "stores/ToastStore.h"

#include <QList>
#include <QSet>

namespace corvane::test {

class ShownToasts
{
public:
    explicit ShownToasts(ToastStore &store)
    {
        for (const Toast &toast : store.state().toasts)
            m_seen.insert(toast.id);
        m_subscription = store.subscribe([this](const ToastState &next, const ToastState &) {
            for (const Toast &toast : next.toasts) {
                if (!m_seen.contains(toast.id)) {
                    m_seen.insert(toast.id);
                    m_shown.append(toast);
                }
            }
        });
    }

    // The toasts that appeared since this was made, oldest first.
    const QList<Toast> &shown() const { return m_shown; }

private:
    QSet<QString> m_seen;
    QList<Toast> m_shown;
    Subscription m_subscription;
};

} // namespace corvane::test
