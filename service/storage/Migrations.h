#pragma once

#include <QList>
#include <QStringList>

namespace corvane::service {

// Schema steps in order; step N (1-based) brings the schema to version N. Steps are only ever
// appended: a data folder written by an older build upgrades by running the steps it lacks.
const QList<QStringList> &schemaMigrations();

} // namespace corvane::service
