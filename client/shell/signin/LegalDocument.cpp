#include "LegalDocument.h"

#include <QVariantList>

#include <JsonFields.h>

namespace corvane::shell {

using namespace Qt::StringLiterals;

namespace {

// A list member whose every entry must be text; absent or null reads as empty.
QStringList textList(api::JsonFields &fields, const QString &key)
{
    QStringList texts;
    const QJsonArray array = fields.array(key);
    for (qsizetype i = 0; fields.ok() && i < array.size(); ++i) {
        if (!array.at(i).isString()) {
            fields.fail(u"%1[%2] is not a text"_s.arg(key).arg(i));
            break;
        }
        texts.append(array.at(i).toString());
    }
    return texts;
}

std::optional<LegalSection> parseSection(const QJsonValue &value, const QString &what,
                                         QString &problem)
{
    api::JsonFields json(value, what);
    LegalSection section;
    section.title = json.string(u"title"_s);
    section.paragraphs = textList(json, u"paragraphs"_s);
    section.bullets = textList(json, u"bullets"_s);
    if (!json.ok()) {
        problem = json.problem();
        return std::nullopt;
    }
    return section;
}

std::optional<LegalDocument> parseDocument(const QJsonValue &value, const QString &what,
                                           QString &problem)
{
    api::JsonFields json(value, what);
    LegalDocument document;
    document.slug = json.requiredString(u"slug"_s);
    document.version = json.requiredString(u"version"_s);
    document.title = json.string(u"title"_s);
    document.summary = json.string(u"summary"_s);
    document.updatedAt = json.string(u"updatedAt"_s);
    document.requiredForRegistration = json.boolean(u"requiredForRegistration"_s, false);
    document.eyebrow = json.string(u"eyebrow"_s);
    const QJsonArray sections = json.array(u"sections"_s);
    if (json.ok() && (document.slug.isEmpty() || document.version.isEmpty()))
        json.fail(what + u": empty slug or version"_s);
    for (qsizetype i = 0; json.ok() && i < sections.size(); ++i) {
        QString sectionProblem;
        const auto section =
            parseSection(sections.at(i), what + u".sections[%1]"_s.arg(i), sectionProblem);
        if (!section) {
            json.fail(sectionProblem);
            break;
        }
        document.sections.append(*section);
    }
    if (!json.ok()) {
        problem = json.problem();
        return std::nullopt;
    }
    return document;
}

} // namespace

std::optional<QList<LegalDocument>> parseLegalDocuments(const QJsonArray &documents,
                                                        QString &problem)
{
    QList<LegalDocument> parsed;
    parsed.reserve(documents.size());
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const auto document = parseDocument(documents.at(i), u"documents[%1]"_s.arg(i), problem);
        if (!document)
            return std::nullopt;
        parsed.append(*document);
    }
    return parsed;
}

QVariantMap toVariantMap(const LegalDocument &document)
{
    QVariantList sections;
    for (const LegalSection &section : document.sections) {
        sections.append(QVariantMap{{u"title"_s, section.title},
                                    {u"paragraphs"_s, section.paragraphs},
                                    {u"bullets"_s, section.bullets}});
    }
    return {{u"slug"_s, document.slug},           {u"eyebrow"_s, document.eyebrow},
            {u"title"_s, document.title},         {u"summary"_s, document.summary},
            {u"updatedAt"_s, document.updatedAt}, {u"sections"_s, sections}};
}

} // namespace corvane::shell
