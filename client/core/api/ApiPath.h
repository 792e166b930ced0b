#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrlQuery>

#include <optional>

namespace corvane::api {

// Builds a request path from a pattern such as "/servers/{}/channels/{}". Each "{}" segment is
// replaced by the next value, percent-encoded as exactly one path segment, so an id or an invite
// code taken from a link can never reach another endpoint ("../x" or "a/b" stay inside their
// segment). Values that cannot be a segment at all (empty, "." or "..") and a count of values
// that does not match the pattern give none.
std::optional<QString> buildPath(QStringView pattern, const QStringList &values = {});

// The percent-encoded form of one path segment.
QString encodePathSegment(const QString &value);

// Adds a query item with every reserved character percent-encoded. QUrlQuery alone leaves "+"
// (read as a space by servers), "%" and a few others as they are, so "c++" or "100%" would not
// arrive as typed.
void addQueryItem(QUrlQuery &query, const QString &key, const QString &value);

} // namespace corvane::api
