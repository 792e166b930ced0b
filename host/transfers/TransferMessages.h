/*
 * Holds the Turkish failure texts of the upload, download and link commands, one inline function
 * per sentence. The commands wrap them in a failed CommandOutcome. Each group starts with the
 * address and scheme refusals, which are checked first, and goes on to the later stages of the
 * work. Being inline, the functions can be included by several source files without duplicate
 * definitions.
 */
#pragma once

#include <QString>

// The sentences the transfer commands answer with. The interface matches none of them (it shows
// its own texts), but they are part of the bridge's contract and stay word for word.
namespace corvane::host::transferMessages {

inline QString invalidUploadUrl()
{
    return QStringLiteral("Geçersiz yükleme bağlantısı.");
}
inline QString uploadSchemeRefused()
{
    return QStringLiteral("Yalnızca http veya https yükleme bağlantıları desteklenir.");
}
inline QString contentTypeRefused()
{
    return QStringLiteral("Dosya türü yükleme isteğine eklenemedi.");
}
// Shared by uploads and downloads: both answer with it when no network client could be built.
inline QString clientUnavailable()
{
    return QStringLiteral("Yükleme istemcisi hazırlanamadı.");
}
// Used when an upload's reply ends without any HTTP status.
inline QString storageUnreachable()
{
    return QStringLiteral("Dosya depolama servisine güvenli bağlantı kurulamadı.");
}
inline QString storageNotReady()
{
    return QStringLiteral("Dosya depolama alanı hazır değil.");
}
inline QString fileTooLarge()
{
    return QStringLiteral("Dosya boyutu izin verilen sınırı aşıyor.");
}
// The status replaces %1, so 500 gives "Dosya yüklenemedi (500)."; 404 and 413 have sentences of
// their own.
inline QString uploadFailed(int status)
{
    return QStringLiteral("Dosya yüklenemedi (%1).").arg(status);
}

inline QString invalidDownloadUrl()
{
    return QStringLiteral("Geçersiz dosya bağlantısı.");
}
inline QString downloadSchemeRefused()
{
    return QStringLiteral("Yalnızca http veya https dosyaları indirilebilir.");
}
inline QString saveDialogFailed()
{
    return QStringLiteral("Kaydetme penceresi açılamadı.");
}
inline QString downloadFailed()
{
    return QStringLiteral("Dosya indirilemedi.");
}
inline QString downloadReadFailed()
{
    return QStringLiteral("Dosya verisi okunamadı.");
}
inline QString diskWriteFailed()
{
    return QStringLiteral("Dosya diske yazılamadı.");
}

inline QString invalidLink()
{
    return QStringLiteral("Geçersiz bağlantı.");
}
inline QString linkSchemeRefused()
{
    return QStringLiteral("Yalnızca http veya https bağlantıları açılabilir.");
}
inline QString browserStartFailed()
{
    return QStringLiteral("Varsayılan tarayıcı başlatılamadı.");
}
inline QString linkOpenFailed()
{
    return QStringLiteral("Bağlantı açılamadı.");
}

} // namespace corvane::host::transferMessages
