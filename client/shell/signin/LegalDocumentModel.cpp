/*
 * Presents a list of agreements as a flat Qt list model, combining two inputs that arrive
 * separately: the documents, and a map from slug to accepted version. Whether a row is ticked is
 * worked out on each read by comparing the two. New documents reset the model, while changed
 * acceptances signal just the rows they touch, so views keep their other rows.
 */
#include "shell/signin/LegalDocumentModel.h"

#include "l10n/LocaleController.h"

namespace corvane::shell {

using namespace Qt::StringLiterals;

LegalDocumentModel::LegalDocumentModel(const l10n::LocaleController &locale, QObject *parent)
    : QAbstractListModel(parent)
    , m_locale(locale)
{
    connect(&locale, &l10n::LocaleController::languageChanged, this, [this] {
        // With no rows, rowCount() - 1 would be -1 and the range would have no valid end.
        if (!m_documents.isEmpty())
            emit dataChanged(index(0), index(rowCount() - 1), {VersionTextRole});
    });
}

int LegalDocumentModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_documents.size());
}

QVariant LegalDocumentModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LegalDocument &document = m_documents.at(index.row());
    switch (role) {
    case SlugRole:
        return document.slug;
    case Qt::DisplayRole:
    case TitleRole:
        return document.title;
    case SummaryRole:
        return document.summary;
    case VersionTextRole:
        // The text is translated on reading and carries the updatedAt value, not the version
        // field.
        return m_locale.t(u"login.legal.version"_s, {{u"value"_s, document.updatedAt}});
    case AcceptedRole:
        return isAccepted(document);
    default:
        return {};
    }
}

QHash<int, QByteArray> LegalDocumentModel::roleNames() const
{
    return {{SlugRole, "slug"},
            {TitleRole, "title"},
            {SummaryRole, "summary"},
            {VersionTextRole, "versionText"},
            {AcceptedRole, "accepted"}};
}

void LegalDocumentModel::setDocuments(QList<LegalDocument> documents)
{
    if (documents == m_documents)
        return;
    // Compared before the move below, after which the old size is gone.
    const bool countChanges = documents.size() != m_documents.size();
    beginResetModel();
    m_documents = std::move(documents);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void LegalDocumentModel::setAcceptedVersions(const QMap<QString, QString> &accepted)
{
    // The old map is kept so that each row can be compared before and after.
    const QMap<QString, QString> previous = std::exchange(m_accepted, accepted);
    for (int row = 0; row < rowCount(); ++row) {
        const QString &slug = m_documents.at(row).slug;
        // A slug missing from a map reads as an empty text, so ticking, unticking and a changed
        // version all show up as a difference.
        if (previous.value(slug) != m_accepted.value(slug))
            emit dataChanged(index(row), index(row), {AcceptedRole});
    }
}

bool LegalDocumentModel::isAccepted(const LegalDocument &document) const
{
    const auto it = m_accepted.constFind(document.slug);
    // A tick holds for one version only: with "1" accepted and a document now at "2", the row
    // reads as not accepted.
    return it != m_accepted.constEnd() && *it == document.version;
}

} // namespace corvane::shell
