/*
 * Maps plain values to what the main layout shows, through ordered threshold checks in which the
 * first match decides. The order of the checks is therefore part of each rule.
 */
#include "shell/main/MainRules.h"

#include "l10n/Translate.h"

#include <algorithm>

namespace corvane::shell {

namespace {

QString text(const QString &locale, const char *key, const QVariantMap &values = {})
{
    return l10n::translate(locale, QLatin1String(key), values);
}

} // namespace

QString countBadgeText(int count)
{
    if (count <= 0)
        return {};
    // 99 is still written out; 100 is the first count to become "99+".
    if (count > 99)
        return QStringLiteral("99+");
    return QString::number(count);
}

QPointF contextMenuPosition(const QPointF &pointer, const QSizeF &window)
{
    const qreal x = std::min(pointer.x(), window.width() - kContextMenuRightMargin);
    const qreal y = std::min(pointer.y(), window.height() - kContextMenuBottomMargin);
    // Raising to 0 comes last, so the top left corner wins in a small window. At a width of 800 a
    // pointer at x 700 moves to 588; at a width of 200 the limit is -12 and x becomes 0.
    return {std::max<qreal>(0, x), std::max<qreal>(0, y)};
}

ConnectionBadge hubConnectionBadge(const QString &status, std::optional<int> latencyMs,
                                   const QString &locale)
{
    if (status == QLatin1String("disconnected") || status == QLatin1String("error"))
        return {4, QStringLiteral("offline"), text(locale, "userPanel.connection.hubOffline")};
    if (status == QLatin1String("connecting"))
        return {0, QStringLiteral("neutral"), text(locale, "userPanel.connection.hubConnecting")};
    // Any status not matched above counts as online here; without a measured latency it gets three
    // bars and the waiting text.
    if (!latencyMs)
        return {3, QStringLiteral("online"), text(locale, "userPanel.connection.hubWaiting")};
    const int ms = *latencyMs;
    // The limits are inclusive: 80 ms gives 4 bars, 81 gives 3, 220 gives 2 and 221 gives 1.
    const int bars = ms <= 80 ? 4 : ms <= 140 ? 3 : ms <= 220 ? 2 : 1;
    return {bars, QStringLiteral("online"),
            text(locale, "userPanel.connection.hubLatency", {{QStringLiteral("ms"), ms}})};
}

ConnectionBadge voiceConnectionBadge(bool inRoom, bool connecting, const QString &quality,
                                     bool conversationRoom, const QString &locale)
{
    // Tested first, so a user outside a room sees the idle badge even if connecting is set.
    if (!inRoom)
        return {0, QStringLiteral("neutral"), text(locale, "userPanel.connection.voiceIdle")};
    if (connecting)
        return {0, QStringLiteral("neutral"), text(locale, "userPanel.connection.voiceConnecting")};
    const QVariantMap place{
        {QStringLiteral("place"),
         text(locale, conversationRoom ? "userPanel.voiceChat" : "userPanel.voiceServer")}};
    if (quality == QLatin1String("excellent"))
        return {4, QStringLiteral("online"), text(locale, "userPanel.connection.excellent", place)};
    if (quality == QLatin1String("good"))
        return {3, QStringLiteral("online"), text(locale, "userPanel.connection.good", place)};
    if (quality == QLatin1String("poor"))
        return {2, QStringLiteral("online"), text(locale, "userPanel.connection.poor", place)};
    // A lost connection has four bars like an excellent one; the variant is what tells them apart.
    if (quality == QLatin1String("lost"))
        return {4, QStringLiteral("offline"), text(locale, "userPanel.connection.lost", place)};
    // An empty or unknown quality ends here and is shown as still being measured.
    return {1, QStringLiteral("neutral"), text(locale, "userPanel.connection.measuring", place)};
}

GridColumns gridColumnsForWidth(int windowWidth)
{
    // The comparisons are strict, so a width of exactly 1380 takes the next row, with side columns
    // of 272 and 300. Likewise 1200 gives two columns and 960 gives one.
    if (windowWidth > 1380)
        return {3, 238, 252, 0};
    if (windowWidth > 1200)
        return {3, 272, 300, 0};
    if (windowWidth > 960)
        return {2, 252, 0, 320};
    return {1, 0, 0, 0};
}

} // namespace corvane::shell
