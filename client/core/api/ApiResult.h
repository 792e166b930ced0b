#pragma once

#include "session/ApiClient.h"

#include <optional>
#include <utility>
#include <variant>

namespace corvane::api {

// Outcome of one catalogue operation: the parsed answer, or the error the caller turns into a
// toast. An answer that cannot be parsed is an error too, so callers never see a half-filled
// record.
template<typename T>
class ApiResult
{
public:
    ApiResult(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {}
    ApiResult(ApiError error)
        : m_state(std::in_place_index<1>, std::move(error))
    {}

    bool ok() const { return m_state.index() == 0; }
    // On a temporary (`future.result().value()`) the value is moved out rather than referred
    // to, so a loop or a reference over it never outlives the result.
    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T value() && { return std::get<0>(std::move(m_state)); }
    const ApiError &error() const & { return std::get<1>(m_state); }
    ApiError error() && { return std::get<1>(std::move(m_state)); }

private:
    std::variant<T, ApiError> m_state;
};

// What went wrong with an answer watched to its end (none when the request was cancelled and
// gave nothing, or when it succeeded): the service's error to turn into a text.
template<typename T>
std::optional<ApiError> failureOf(const std::optional<ApiResult<T>> &answer)
{
    if (!answer || answer->ok())
        return std::nullopt;
    return answer->error();
}

// Operations whose answer the client does not read.
struct Done
{
    friend bool operator==(Done, Done) = default;
};
using ApiStatus = ApiResult<Done>;

} // namespace corvane::api
