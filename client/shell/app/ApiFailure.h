#pragma once

#include "ApiClient.h"

#include <QException>

namespace corvane::shell {

// A failed REST call carried through a QFuture chain, so that a chain of loads can stop at the
// first failure and its handler still shows the service's error text.
class ApiFailure : public QException
{
public:
    explicit ApiFailure(ApiError error)
        : m_error(std::move(error))
    {}

    const ApiError &error() const { return m_error; }

    void raise() const override { throw *this; }
    ApiFailure *clone() const override { return new ApiFailure(*this); }

private:
    ApiError m_error;
};

} // namespace corvane::shell
