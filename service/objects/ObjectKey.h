#pragma once

#include <QString>

#include <optional>

namespace corvane::service::objects {

// Object keys are made here and nowhere else: a kind (a short lower-case word naming what
// the object is for), a slash, 32 random hex digits and an optional short extension. Every
// key arriving from outside is checked against that form before it reaches the storage, so a
// key can never name anything outside the storage folder.

// A new key, or nothing when `kind` is not a valid kind. The extension is taken from the
// file name only when it is a plain short word.
std::optional<QString> generateObjectKey(const QString &kind, const QString &fileName);
bool isValidObjectKey(const QString &key);
bool isValidObjectKind(const QString &kind);

} // namespace corvane::service::objects
