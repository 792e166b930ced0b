#pragma once

#include "shell/signin/LegalDocument.h"

#include <QAbstractListModel>
#include <QMap>
#include <QtQmlIntegration>

namespace corvane::l10n {
class LocaleController;
}

namespace corvane::shell {

// The agreements a new account must accept, one row each, with whether the current version is
// ticked. Ticking changes one row's `accepted`; a language change only its `versionText`.
class LegalDocumentModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the sign-in view model")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role
    {
        SlugRole = Qt::UserRole + 1,
        TitleRole,
        SummaryRole,
        VersionTextRole,
        AcceptedRole,
    };
    Q_ENUM(Role)

    explicit LegalDocumentModel(const l10n::LocaleController &locale, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<LegalDocument> &documents() const { return m_documents; }
    void setDocuments(QList<LegalDocument> documents);
    void setAcceptedVersions(const QMap<QString, QString> &accepted);

signals:
    void countChanged();

private:
    bool isAccepted(const LegalDocument &document) const;

    const l10n::LocaleController &m_locale;
    QList<LegalDocument> m_documents;
    QMap<QString, QString> m_accepted;
};

} // namespace corvane::shell
