#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace corvane {

// An optional value kept on the heap and shared between copies until one of them changes it.
// For the large parts a record has only now and then (the message a reply points at, a link
// preview): the record stays small, and copying it copies a pointer. Reads and writes look like
// std::optional's.
template<class T>
class SharedOptional
{
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(T value)
        : m_value(std::make_shared<T>(std::move(value)))
    {}
    SharedOptional(const std::optional<T> &value)
        : m_value(value ? std::make_shared<T>(*value) : nullptr)
    {}

    SharedOptional &operator=(std::nullopt_t)
    {
        m_value.reset();
        return *this;
    }

    bool has_value() const { return m_value != nullptr; }
    explicit operator bool() const { return has_value(); }
    void reset() { m_value.reset(); }

    const T &operator*() const { return *m_value; }
    const T *operator->() const { return m_value.get(); }
    const T &value() const { return *m_value; }
    // Writing through a copy that shares the value detaches it first.
    T &operator*() { return *detached(); }
    T *operator->() { return detached(); }

    friend bool operator==(const SharedOptional &a, const SharedOptional &b)
    {
        if (a.m_value == b.m_value)
            return true;
        return a.m_value && b.m_value && *a.m_value == *b.m_value;
    }
    friend bool operator==(const SharedOptional &a, std::nullopt_t) { return !a.m_value; }

private:
    T *detached()
    {
        if (m_value.use_count() > 1)
            m_value = std::make_shared<T>(*m_value);
        return m_value.get();
    }

    std::shared_ptr<T> m_value;
};

} // namespace corvane
