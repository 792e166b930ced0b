/*
 * Turns the legal catalogue's JSON into typed documents, and a document into the nested map the
 * interface reads. Parsing goes down three levels, from list to document to section, and each
 * level returns nothing on failure and puts the reason in `problem`. A failure inside a section is
 * passed up with its index, so the final text tells where the bad value sits.
 */
#include "shell/signin/LegalDocument.h"

#include "records/JsonReader.h"

#include <QVariantList>

namespace corvane::shell {

using namespace Qt::StringLiterals;

namespace {

std::optional<LegalSection> parseSection(const QJsonValue &value, QString &problem)
{
    json::ObjectReader json(value, "section");
    LegalSection section;
    section.title = json.text("title");
    section.paragraphs = json.textList("paragraphs");
    section.bullets = json.textList("bullets");
    return json.finish(std::move(section), &problem);
}

std::optional<LegalDocument> parseDocument(const QJsonValue &value, const QString &what,
                                           QString &problem)
{
    json::ObjectReader json(value, what);
    LegalDocument document;
    document.slug = json.requiredText("slug");
    document.version = json.requiredText("version");
    document.title = json.text("title");
    document.summary = json.text("summary");
    document.updatedAt = json.text("updatedAt");
    document.requiredForRegistration = json.boolean("requiredForRegistration", false);
    document.eyebrow = json.text("eyebrow");
    const QJsonArray sections = json.array("sections");
    // Emptiness is checked only while the reader has no failure, so a slug that could not be read
    // is not also reported as empty.
    if (json.ok() && (document.slug.isEmpty() || document.version.isEmpty()))
        json.fail(u"slug"_s, u"empty slug or version"_s);
    // The ok() test in the condition skips the sections altogether once the document itself has
    // failed.
    for (qsizetype i = 0; json.ok() && i < sections.size(); ++i) {
        QString sectionProblem;
        const auto section = parseSection(sections.at(i), sectionProblem);
        if (!section) {
            // Wraps the section's own problem in its position, counted from zero: a bad third
            // section is reported under sections[2].
            json.fail(u"sections[%1]"_s.arg(i), sectionProblem);
            break;
        }
        document.sections.append(*section);
    }
    return json.finish(std::move(document), &problem);
}

} // namespace

std::optional<QList<LegalDocument>> parseLegalDocuments(const QJsonArray &documents,
                                                        QString &problem)
{
    QList<LegalDocument> parsed;
    parsed.reserve(documents.size());
    for (qsizetype i = 0; i < documents.size(); ++i) {
        // The index goes in as the document's name for error texts, so the second entry is called
        // documents[1].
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
    // The version and requiredForRegistration stay out of the map; code that needs them must use
    // the LegalDocument itself.
    return {{u"slug"_s, document.slug},           {u"eyebrow"_s, document.eyebrow},
            {u"title"_s, document.title},         {u"summary"_s, document.summary},
            {u"updatedAt"_s, document.updatedAt}, {u"sections"_s, sections}};
}

} // namespace corvane::shell
