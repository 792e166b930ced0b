#include "shell/main/MainRules.h"

#include <algorithm>

namespace corvane::shell {

QString countBadgeText(int count)
{
    if (count <= 0)
        return {};
    if (count > 99)
        return QStringLiteral("99+");
    return QString::number(count);
}

QPointF contextMenuPosition(const QPointF &pointer, const QSizeF &window)
{
    const qreal x = std::min(pointer.x(), window.width() - kContextMenuRightMargin);
    const qreal y = std::min(pointer.y(), window.height() - kContextMenuBottomMargin);
    return {std::max<qreal>(0, x), std::max<qreal>(0, y)};
}

ConnectionBadge hubConnectionBadge(const QString &status, std::optional<int> latencyMs)
{
    if (status == QLatin1String("disconnected") || status == QLatin1String("error"))
        return {4, QStringLiteral("offline"), QStringLiteral("Ping • bağlantı yok")};
    if (status == QLatin1String("connecting"))
        return {0, QStringLiteral("neutral"), QStringLiteral("Ping • bağlanıyor")};
    if (!latencyMs)
        return {3, QStringLiteral("online"), QStringLiteral("Ping")};
    const int ms = *latencyMs;
    const int bars = ms <= 80 ? 4 : ms <= 140 ? 3 : ms <= 220 ? 2 : 1;
    return {bars, QStringLiteral("online"), QStringLiteral("Ping • %1 ms").arg(ms)};
}

ConnectionBadge voiceConnectionBadge(bool inRoom, bool connecting, const QString &quality,
                                     bool conversationRoom)
{
    if (!inRoom)
        return {0, QStringLiteral("neutral"), QStringLiteral("Ses sunucusu • bağlı değil")};
    if (connecting)
        return {0, QStringLiteral("neutral"), QStringLiteral("Ses sunucusu • bağlanıyor")};
    const QString place =
        conversationRoom ? QStringLiteral("Sesli sohbet") : QStringLiteral("Ses sunucusu");
    if (quality == QLatin1String("excellent"))
        return {4, QStringLiteral("online"), place + QStringLiteral(" • çok iyi")};
    if (quality == QLatin1String("good"))
        return {3, QStringLiteral("online"), place + QStringLiteral(" • iyi")};
    if (quality == QLatin1String("poor"))
        return {2, QStringLiteral("online"), place + QStringLiteral(" • zayıf")};
    if (quality == QLatin1String("lost"))
        return {4, QStringLiteral("offline"), place + QStringLiteral(" • bağlantı koptu")};
    return {1, QStringLiteral("neutral"), place + QStringLiteral(" • ölçülüyor")};
}

GridColumns gridColumnsForWidth(int windowWidth)
{
    if (windowWidth > 1380)
        return {3, 238, 252, 0};
    if (windowWidth > 1200)
        return {3, 272, 300, 0};
    if (windowWidth > 960)
        return {2, 252, 0, 320};
    return {1, 0, 0, 0};
}

} // namespace corvane::shell
