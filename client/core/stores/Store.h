#pragma once

#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace corvane {

// Ends a store subscription when destroyed (or on reset()). Safe to outlive the store.
class Subscription
{
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel)
        : m_cancel(std::move(cancel))
    {}
    Subscription(Subscription &&other) noexcept
        : m_cancel(std::exchange(other.m_cancel, nullptr))
    {}
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { reset(); }

    void reset()
    {
        if (auto cancel = std::exchange(m_cancel, nullptr))
            cancel();
    }

private:
    std::function<void()> m_cancel;
};

// One store: an immutable State value replaced by named actions. After each action that
// changed something, every listener is called with the new and the previous state; an action
// that changes nothing tells nobody. Actions run synchronously on the interface thread, and
// a listener may start another action (it then sees that action's states in its own call).
template<class State>
class Store
{
public:
    using Listener = std::function<void(const State &next, const State &previous)>;

    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;
    virtual ~Store() = default;

    const State &state() const { return m_state; }

    [[nodiscard]] Subscription subscribe(Listener listener)
    {
        const int id = ++m_registry->lastId;
        auto entry = std::make_shared<Entry>(Entry{id, std::move(listener), true});
        m_registry->entries.append(entry);
        std::weak_ptr<Registry> weak = m_registry;
        return Subscription([weak, entry] {
            entry->active = false;
            if (auto registry = weak.lock())
                registry->entries.removeOne(entry);
        });
    }

protected:
    explicit Store(State initial = State{})
        : m_state(std::move(initial))
    {}

    // Sets the state a store starts from (read from storage) without telling anyone.
    void setInitialState(State initial) { m_state = std::move(initial); }

    // Makes `next` the state and tells the listeners.
    void commit(State next)
    {
        State previous = std::exchange(m_state, std::move(next));
        const State current = m_state; // listeners may run further actions meanwhile
        const auto entries = m_registry->entries;
        for (const auto &entry : entries) {
            if (entry->active) // a listener before it may have cancelled it
                entry->listener(current, previous);
        }
        afterCommit(current, previous);
    }

    // Runs an action: `change` gets a copy of the current state to edit and answers whether
    // it changed anything.
    template<class Change>
    bool update(Change &&change)
    {
        State next = m_state;
        if (!change(next))
            return false;
        commit(std::move(next));
        return true;
    }

    // Called after the listeners of every committed change; used by persisting stores.
    virtual void afterCommit(const State &, const State &) {}

private:
    struct Entry
    {
        int id;
        Listener listener;
        bool active;
    };
    struct Registry
    {
        int lastId = 0;
        QList<std::shared_ptr<Entry>> entries;
    };

    State m_state;
    std::shared_ptr<Registry> m_registry = std::make_shared<Registry>();
};

// Sets `field` to `value` when it differs; answers whether it did. Keeps the setter actions
// short and makes an equal value a change of nothing.
template<class Field, class Value>
bool assign(Field &field, Value &&value)
{
    if (field == value)
        return false;
    field = std::forward<Value>(value);
    return true;
}

} // namespace corvane
