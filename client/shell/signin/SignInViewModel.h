#pragma once

#include "api/AuthApi.h"
#include "session/SessionAnswer.h"
#include "shell/signin/LegalDocument.h"
#include "shell/signin/LegalDocumentModel.h"

#include <QMap>
#include <QObject>
#include <QVariantMap>
#include <QtQmlIntegration>

#include <optional>

namespace corvane {
class Session;
namespace l10n {
class LocaleController;
}
} // namespace corvane

namespace corvane::shell {

// The sign-in and registration form: its fields and their rules, the agreements a new account
// accepts, and the request that signs the user in. A successful answer is stored through the
// session, which signs the auth store in; the root then swaps this view for the main one.
class SignInViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application context")

    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool registering READ registering NOTIFY modeChanged)

    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString identifier READ identifier WRITE setIdentifier NOTIFY identifierChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)

    // Inline errors: empty until the field was left once or a submit was tried.
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString displayNameError READ displayNameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString identifierError READ identifierError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY fieldErrorsChanged)

    Q_PROPERTY(QString formError READ formError NOTIFY formErrorChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

    Q_PROPERTY(corvane::shell::LegalDocumentModel *legalDocuments READ legalDocuments CONSTANT)
    Q_PROPERTY(bool legalLoading READ legalLoading NOTIFY legalLoadingChanged)
    Q_PROPERTY(QString legalError READ legalError NOTIFY legalErrorChanged)
    Q_PROPERTY(QString openDocumentSlug READ openDocumentSlug NOTIFY openDocumentChanged)
    Q_PROPERTY(QVariantMap openDocument READ openDocument NOTIFY openDocumentChanged)
    Q_PROPERTY(
        QString openDocumentVersionText READ openDocumentVersionText NOTIFY openDocumentChanged)

    // Texts that depend on the mode or the state; fixed labels are looked up by the view.
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString pillText READ pillText NOTIFY textsChanged)
    Q_PROPERTY(QString titleText READ titleText NOTIFY textsChanged)
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY textsChanged)
    Q_PROPERTY(QString passwordPlaceholder READ passwordPlaceholder NOTIFY textsChanged)
    Q_PROPERTY(QString submitText READ submitText NOTIFY textsChanged)
    Q_PROPERTY(QString switchPrefix READ switchPrefix NOTIFY textsChanged)
    Q_PROPERTY(QString switchAction READ switchAction NOTIFY textsChanged)

public:
    enum class Mode
    {
        SignIn,
        Register
    };
    Q_ENUM(Mode)
    enum class Field
    {
        Username,
        DisplayName,
        Email,
        Identifier,
        Password
    };
    Q_ENUM(Field)

    SignInViewModel(api::AuthApi &authApi, api::LegalApi &legalApi, Session &session,
                    l10n::LocaleController &locale, QObject *parent = nullptr);
    ~SignInViewModel() override;

    Mode mode() const { return m_mode; }
    bool registering() const { return m_mode == Mode::Register; }

    QString username() const { return m_username; }
    // Keeps the text lower-cased, as typed characters are.
    void setUsername(const QString &username);
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString &displayName);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier);
    QString password() const { return m_password; }
    void setPassword(const QString &password);

    QString usernameError() const;
    QString displayNameError() const;
    QString emailError() const;
    QString identifierError() const;
    QString passwordError() const;

    QString formError() const;
    bool busy() const { return m_busy; }

    LegalDocumentModel *legalDocuments() { return &m_legalModel; }
    bool legalLoading() const { return m_legalLoading; }
    QString legalError() const;
    // Every document of the loaded catalogue, required or not.
    const QList<LegalDocument> &loadedDocuments() const { return m_documents; }
    const QMap<QString, QString> &acceptedVersions() const { return m_accepted; }

    QString openDocumentSlug() const { return m_openSlug; }
    QVariantMap openDocument() const;
    QString openDocumentVersionText() const;

    QString versionText() const;
    QString pillText() const;
    QString titleText() const;
    QString subtitleText() const;
    QString passwordPlaceholder() const;
    QString submitText() const;
    QString switchPrefix() const;
    QString switchAction() const;

    // The other mode. The user name typed so far goes to the sign-in identifier when that is
    // empty; errors, ticked agreements and the open document are dropped.
    Q_INVOKABLE void switchMode();
    // Shows the field's inline error from now on (the view calls it when focus leaves it).
    Q_INVOKABLE void markVisited(Field field);
    // Ticks or unticks the current version of the document.
    Q_INVOKABLE void setAccepted(const QString &slug, bool accepted);
    Q_INVOKABLE void openDocumentText(const QString &slug);
    Q_INVOKABLE void closeDocument();
    // Checks the fields and the agreements, then signs in or registers. Ignored while busy.
    Q_INVOKABLE void submit();
    // Back to the empty sign-in form, as at launch: the next person at this computer sees
    // nothing of the last one's names, address or agreements. The loaded catalogue stays.
    void clear();

signals:
    void modeChanged();
    void usernameChanged();
    void displayNameChanged();
    void emailChanged();
    void identifierChanged();
    void passwordChanged();
    void fieldErrorsChanged();
    void formErrorChanged();
    void busyChanged();
    void legalLoadingChanged();
    void legalErrorChanged();
    void openDocumentChanged();
    void textsChanged();
    // A submit stopped at an invalid field; the view moves focus there.
    void invalidField(Field field);
    // The answer was stored and the auth store signed in.
    void signedIn();

private:
    // A failure to show: the service's error when there is one, else the fallback key's text.
    struct ShownError
    {
        std::optional<ApiError> failure;
        QString fallbackKey;
    };

    QString fieldError(Field field) const;
    QString problemKey(Field field) const;
    QList<Field> fieldsOfMode() const;
    QString text(const QString &key) const;
    QString shown(const std::optional<ShownError> &error) const;
    QList<LegalDocument> requiredDocuments() const;
    bool everyRequiredAccepted() const;

    void setFormError(std::optional<ShownError> error);
    void setLegalError(std::optional<ShownError> error);
    void setBusy(bool busy);
    void setAcceptedVersions(QMap<QString, QString> accepted);
    void resetVisited();
    void loadLegalCatalog();
    void sendRegistration();
    void sendSignIn();
    void finishSubmit(const std::optional<api::ApiResult<SessionAnswer>> &result);

    api::AuthApi &m_authApi;
    api::LegalApi &m_legalApi;
    Session &m_session;
    l10n::LocaleController &m_locale;

    Mode m_mode = Mode::SignIn;
    QString m_username;
    QString m_displayName;
    QString m_email;
    QString m_identifier;
    QString m_password;
    unsigned m_visited = 0; // one bit per Field
    bool m_submitTried = false;

    std::optional<ShownError> m_formError;
    bool m_busy = false;

    QList<LegalDocument> m_documents;
    LegalDocumentModel m_legalModel;
    bool m_legalLoading = false;
    std::optional<ShownError> m_legalError;
    QMap<QString, QString> m_accepted;
    QString m_openSlug;
};

} // namespace corvane::shell
