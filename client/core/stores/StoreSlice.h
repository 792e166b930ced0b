#pragma once

#include "stores/Store.h"

#include <QObject>

namespace corvane {

// Lets a view model follow one slice of a store with Qt signals: changed() is emitted after
// each action that changed the selected value (compared with ==), and not for other actions.
class StoreSlice : public QObject
{
    Q_OBJECT

public:
    template<class State, class Selector>
    static StoreSlice *observe(Store<State> &store, Selector selector, QObject *parent = nullptr)
    {
        auto *slice = new StoreSlice(parent);
        slice->m_subscription =
            store.subscribe([slice, selector](const State &next, const State &previous) {
                if (!(selector(next) == selector(previous)))
                    emit slice->changed();
            });
        return slice;
    }

signals:
    void changed();

private:
    explicit StoreSlice(QObject *parent)
        : QObject(parent)
    {}

    Subscription m_subscription;
};

} // namespace corvane
