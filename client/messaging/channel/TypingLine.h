#pragma once

#include <QString>

namespace corvane {
struct Stores;
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::messaging {

// The line under a timeline saying who is typing in the channel or conversation `id`: one or
// two names, or how many.
QString typingLine(const Stores &stores, const QString &id, const l10n::LocaleController &locale);

} // namespace corvane::messaging
