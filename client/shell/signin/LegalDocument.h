#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace corvane::shell {

struct LegalSection
{
    QString title;
    QStringList paragraphs;
    QStringList bullets;

    friend bool operator==(const LegalSection &, const LegalSection &) = default;
};

// One agreement of the service's legal catalogue.
struct LegalDocument
{
    QString slug;
    QString version;
    QString title;
    QString summary;
    QString updatedAt;
    bool requiredForRegistration = false;
    QString eyebrow;
    QList<LegalSection> sections;

    friend bool operator==(const LegalDocument &, const LegalDocument &) = default;
};

// The catalogue's `documents`. `slug` and `version` must be non-empty texts; every other field
// may be absent or null but never of another type. One bad document fails the whole list: a
// registration must not go out with half of the agreements.
std::optional<QList<LegalDocument>> parseLegalDocuments(const QJsonArray &documents,
                                                        QString &problem);

// The reader's view of a document: eyebrow, title, summary, updatedAt and `sections` as a list
// of maps with title, paragraphs and bullets.
QVariantMap toVariantMap(const LegalDocument &document);

} // namespace corvane::shell
