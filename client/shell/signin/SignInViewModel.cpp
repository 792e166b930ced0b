/*
 * Drives a form that either signs a user in or registers a new account. Setters store the typed
 * values and signal; errors and labels are kept as dictionary keys or failures and translated when
 * read, so they follow the interface language. submit() checks the fields of the current mode,
 * then for a registration the agreements, and sends one request whose answer ends in
 * finishSubmit(). The legal catalogue is loaded on switching to registration while no documents
 * are held, and its required documents feed the list model. All of them share the mode, the busy
 * flag and the map of accepted versions.
 */
#include "shell/signin/SignInViewModel.h"

#include "async/Async.h"
#include "l10n/ErrorMessage.h"
#include "l10n/LocaleController.h"
#include "session/Session.h"
#include "shell/app/AppLog.h"
#include "shell/signin/SignInRules.h"

#include <QLoggingCategory>

#include <algorithm>
#include <corvane/BuildConfig.h>

namespace corvane::shell {

using namespace Qt::StringLiterals;

namespace {

unsigned bitOf(SignInViewModel::Field field)
{
    // Gives each field its own bit in m_visited, so a field whose enum value is 2 is marked by 4.
    return 1u << static_cast<unsigned>(field);
}

const QString kAgreementsMissing = u"login.error.legalAcceptanceRequired"_s;

} // namespace

SignInViewModel::SignInViewModel(api::AuthApi &authApi, api::LegalApi &legalApi, Session &session,
                                 l10n::LocaleController &locale, QObject *parent)
    : QObject(parent)
    , m_authApi(authApi)
    , m_legalApi(legalApi)
    , m_session(session)
    , m_locale(locale)
    , m_legalModel(locale, this)
{
    // The getters translate on each call, so a language change needs no state update, only these
    // signals to make bindings read again. The legal model listens for the same change itself.
    connect(&locale, &l10n::LocaleController::languageChanged, this, [this] {
        emit textsChanged();
        emit fieldErrorsChanged();
        emit formErrorChanged();
        emit legalErrorChanged();
        emit openDocumentChanged();
    });
}

SignInViewModel::~SignInViewModel() = default;

void SignInViewModel::setUsername(const QString &username)
{
    // Lower-cased before the comparison, so "Mira42" typed over "mira42" counts as no change.
    const QString next = signin::normaliseUsername(username);
    if (next == m_username)
        return;
    m_username = next;
    emit usernameChanged();
    // One signal serves the errors of all fields; each error getter then works out its own text
    // again.
    emit fieldErrorsChanged();
}

void SignInViewModel::setDisplayName(const QString &displayName)
{
    if (displayName == m_displayName)
        return;
    m_displayName = displayName;
    emit displayNameChanged();
    emit fieldErrorsChanged();
}

void SignInViewModel::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit emailChanged();
    emit fieldErrorsChanged();
}

void SignInViewModel::setIdentifier(const QString &identifier)
{
    if (identifier == m_identifier)
        return;
    m_identifier = identifier;
    emit identifierChanged();
    emit fieldErrorsChanged();
}

void SignInViewModel::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
    emit fieldErrorsChanged();
}

QString SignInViewModel::usernameError() const
{
    return fieldError(Field::Username);
}

QString SignInViewModel::displayNameError() const
{
    return fieldError(Field::DisplayName);
}

QString SignInViewModel::emailError() const
{
    return fieldError(Field::Email);
}

QString SignInViewModel::identifierError() const
{
    return fieldError(Field::Identifier);
}

QString SignInViewModel::passwordError() const
{
    return fieldError(Field::Password);
}

QString SignInViewModel::formError() const
{
    return shown(m_formError);
}

QString SignInViewModel::legalError() const
{
    return shown(m_legalError);
}

QVariantMap SignInViewModel::openDocument() const
{
    // Searches every loaded document, not just the required ones the list model shows. With
    // nothing open m_openSlug is empty and matches none, since parsing refuses empty slugs.
    for (const LegalDocument &document : m_documents) {
        if (document.slug == m_openSlug)
            return toVariantMap(document);
    }
    return {};
}

QString SignInViewModel::openDocumentVersionText() const
{
    for (const LegalDocument &document : m_documents) {
        if (document.slug == m_openSlug)
            return m_locale.t(u"login.legal.version"_s, {{u"value"_s, document.updatedAt}});
    }
    return {};
}

QString SignInViewModel::versionText() const
{
    return u"v"_s + QLatin1StringView(build::version);
}

QString SignInViewModel::pillText() const
{
    return text(registering() ? u"login.mode.register"_s : u"login.mode.welcomeBack"_s);
}

QString SignInViewModel::titleText() const
{
    return text(registering() ? u"login.title.register"_s : u"login.title.login"_s);
}

QString SignInViewModel::subtitleText() const
{
    return text(registering() ? u"login.subtitle.register"_s : u"login.subtitle.login"_s);
}

QString SignInViewModel::passwordPlaceholder() const
{
    return text(registering() ? u"login.placeholder.passwordRegister"_s
                              : u"login.placeholder.passwordLogin"_s);
}

QString SignInViewModel::submitText() const
{
    if (m_busy)
        return text(u"login.submit.loading"_s);
    return text(registering() ? u"login.submit.register"_s : u"login.submit.login"_s);
}

QString SignInViewModel::switchPrefix() const
{
    return text(registering() ? u"login.switch.loginPrefix"_s : u"login.switch.registerPrefix"_s);
}

QString SignInViewModel::switchAction() const
{
    return text(registering() ? u"login.switch.loginAction"_s : u"login.switch.registerAction"_s);
}

// Errors, ticks and visited marks belong to the mode being left and are dropped, while the typed
// values, password included, stay.
void SignInViewModel::switchMode()
{
    // Set first, because registering() and the error getters run by the signals below must already
    // answer for the new mode.
    m_mode = registering() ? Mode::SignIn : Mode::Register;
    setFormError(std::nullopt);
    setLegalError(std::nullopt);
    closeDocument();
    setAcceptedVersions({});
    resetVisited();
    // Carries over what was typed for registration, the e-mail before the user name, but never
    // overwrites an identifier already there.
    if (m_identifier.isEmpty())
        setIdentifier(!m_email.isEmpty() ? m_email : m_username);
    emit modeChanged();
    emit textsChanged();
    // Documents already loaded are used again. After a failed load the list is still empty, so
    // entering registration again retries.
    if (registering() && m_documents.isEmpty())
        loadLegalCatalog();
}

// Goes through the setters so that each value that really changes is signalled. The loaded
// documents are kept, and a later registration does not fetch them again.
void SignInViewModel::clear()
{
    setUsername({});
    setDisplayName({});
    setEmail({});
    setIdentifier({});
    setPassword({});
    setFormError(std::nullopt);
    setLegalError(std::nullopt);
    closeDocument();
    setAcceptedVersions({});
    resetVisited();
    if (registering()) {
        m_mode = Mode::SignIn;
        emit modeChanged();
        emit textsChanged();
    }
}

void SignInViewModel::markVisited(Field field)
{
    // Marking is repeated harmlessly: only the first visit can change which errors show.
    if (m_visited & bitOf(field))
        return;
    m_visited |= bitOf(field);
    emit fieldErrorsChanged();
}

void SignInViewModel::setAccepted(const QString &slug, bool accepted)
{
    QMap<QString, QString> next = m_accepted;
    if (!accepted) {
        next.remove(slug);
    } else {
        // The version comes from the loaded document, not from the caller, so a tick records
        // exactly the version on offer. A slug that is not loaded cannot be ticked, whereas
        // unticking needs no lookup.
        const auto document = std::find_if(m_documents.cbegin(), m_documents.cend(),
                                           [&](const LegalDocument &d) { return d.slug == slug; });
        if (document == m_documents.cend())
            return;
        next.insert(slug, document->version);
    }
    setAcceptedVersions(std::move(next));
}

void SignInViewModel::openDocumentText(const QString &slug)
{
    const bool known = std::any_of(m_documents.cbegin(), m_documents.cend(),
                                   [&](const LegalDocument &d) { return d.slug == slug; });
    if (!known || slug == m_openSlug)
        return;
    m_openSlug = slug;
    emit openDocumentChanged();
}

void SignInViewModel::closeDocument()
{
    if (m_openSlug.isEmpty())
        return;
    m_openSlug.clear();
    emit openDocumentChanged();
}

void SignInViewModel::submit()
{
    // A second press while a request is under way is dropped, so one form has one request at a
    // time.
    if (m_busy)
        return;
    // Like a form the browser would not send: nothing goes out while a field is invalid.
    m_submitTried = true;
    emit fieldErrorsChanged();
    // Stops at the first invalid field in the order of fieldsOfMode(). With a bad user name and a
    // short password, only the user name is signalled, though both errors are shown.
    for (Field field : fieldsOfMode()) {
        // Asks for the bare problem rather than the shown error, which depends on visited marks.
        if (!problemKey(field).isEmpty()) {
            emit invalidField(field);
            return;
        }
    }

    setFormError(std::nullopt);
    // From here each path has to clear the flag again: the early returns below do it themselves,
    // and finishSubmit() does it for a sent request.
    setBusy(true);
    if (!registering()) {
        sendSignIn();
        return;
    }
    const QList<LegalDocument> required = requiredDocuments();
    // An empty list must be caught here, because everyRequiredAccepted() is true for no documents
    // and would let a registration out without any agreement.
    if (m_legalLoading || required.isEmpty()) {
        setFormError(ShownError{std::nullopt, u"login.error.legalLoadingRetry"_s});
        setBusy(false);
        return;
    }
    if (!everyRequiredAccepted()) {
        setFormError(ShownError{std::nullopt, kAgreementsMissing});
        setBusy(false);
        return;
    }
    sendRegistration();
}

void SignInViewModel::sendRegistration()
{
    api::Registration registration;
    registration.username = m_username;
    registration.displayName = m_displayName;
    registration.email = m_email.trimmed();
    registration.password = m_password;
    // Sends the version that was ticked. submit() has just checked that each one equals the loaded
    // document's version, so none is missing.
    for (const LegalDocument &document : requiredDocuments())
        registration.acceptedLegalDocuments.append(
            {document.slug, m_accepted.value(document.slug)});
    async::whenFinished(
        m_authApi.registerAccount(registration), this,
        [this](std::optional<api::ApiResult<SessionAnswer>> result) { finishSubmit(result); });
}

void SignInViewModel::sendSignIn()
{
    async::whenFinished(
        m_authApi.login(m_identifier, m_password), this,
        [this](std::optional<api::ApiResult<SessionAnswer>> result) { finishSubmit(result); });
}

void SignInViewModel::finishSubmit(const std::optional<api::ApiResult<SessionAnswer>> &result)
{
    if (result && result->ok()) {
        // The session is stored before signedIn() goes out, so its listeners already find it
        // there.
        m_session.storeSession(result->value());
        // The password has done its work; it should not linger behind the main view.
        setPassword(QString());
        // Must follow the emptied password: while m_submitTried is set, an empty password reads as
        // a missing one and would show an error.
        resetVisited();
        setBusy(false);
        emit signedIn();
        return;
    }
    // A request dropped without an answer (the client cancelled it) reads as the generic text.
    setFormError(ShownError{result ? std::optional<ApiError>(result->error()) : std::nullopt,
                            u"login.error.generic"_s});
    setBusy(false);
}

void SignInViewModel::loadLegalCatalog()
{
    // Switching back and forth between the modes during a load starts no second request.
    if (m_legalLoading)
        return;
    m_legalLoading = true;
    emit legalLoadingChanged();
    async::whenFinished(
        m_legalApi.getCatalog(), this, [this](std::optional<api::ApiResult<QJsonArray>> result) {
            // Cleared before any outcome is handled, but signalled only at the end, when the
            // documents or the error are in place.
            m_legalLoading = false;
            const QString fallback = u"login.error.legalUnavailable"_s;
            if (!result) {
                setLegalError(ShownError{std::nullopt, fallback});
            } else if (!result->ok()) {
                setLegalError(ShownError{result->error(), fallback});
            } else {
                QString problem;
                // A catalogue that fails to parse leaves m_documents untouched, and the user sees
                // the same fallback text as for a dropped request. The exact problem goes to the
                // log only.
                if (auto documents = parseLegalDocuments(result->value(), problem)) {
                    m_documents = std::move(*documents);
                    // The model receives only the documents a registration must accept; the full
                    // list stays in m_documents for reading.
                    m_legalModel.setDocuments(requiredDocuments());
                    m_legalModel.setAcceptedVersions(m_accepted);
                } else {
                    qCWarning(lcApp) << "[app] legal catalog unreadable:" << problem;
                    setLegalError(ShownError{std::nullopt, fallback});
                }
            }
            emit legalLoadingChanged();
        });
}

QString SignInViewModel::fieldError(Field field) const
{
    // Values of the other mode stay stored, so their problems have to be masked here.
    if (!fieldsOfMode().contains(field))
        return {};
    // An untouched field shows no error until it is visited or a submit was tried, which keeps a
    // fresh form free of "required" texts.
    if (!m_submitTried && !(m_visited & bitOf(field)))
        return {};
    const QString key = problemKey(field);
    return key.isEmpty() ? QString() : text(key);
}

QString SignInViewModel::problemKey(Field field) const
{
    switch (field) {
    case Field::Username:
        return signin::usernameProblem(m_username);
    case Field::DisplayName:
        return signin::displayNameProblem(m_displayName);
    case Field::Email:
        return signin::emailProblem(m_email);
    case Field::Identifier:
        return signin::identifierProblem(m_identifier);
    case Field::Password:
        return signin::passwordProblem(m_password);
    }
    return {};
}

QList<SignInViewModel::Field> SignInViewModel::fieldsOfMode() const
{
    // The order matters: submit() reports the first invalid field of this list.
    if (registering())
        return {Field::Username, Field::DisplayName, Field::Email, Field::Password};
    return {Field::Identifier, Field::Password};
}

QString SignInViewModel::text(const QString &key) const
{
    return m_locale.t(key);
}

QString SignInViewModel::shown(const std::optional<ShownError> &error) const
{
    if (!error)
        return {};
    // The stored failure is put into words only now, in the language of the moment. The fallback
    // key is handed along for errors that carry no failure.
    return l10n::errorMessage(m_locale.language(), error->failure, error->fallbackKey);
}

QList<LegalDocument> SignInViewModel::requiredDocuments() const
{
    QList<LegalDocument> required;
    for (const LegalDocument &document : m_documents) {
        if (document.requiredForRegistration)
            required.append(document);
    }
    return required;
}

bool SignInViewModel::everyRequiredAccepted() const
{
    const QList<LegalDocument> required = requiredDocuments();
    return std::all_of(required.cbegin(), required.cend(), [this](const LegalDocument &document) {
        // An agreement without a tick yields an empty text, which never equals a version because
        // parsing refuses empty ones.
        return m_accepted.value(document.slug) == document.version;
    });
}

void SignInViewModel::setFormError(std::optional<ShownError> error)
{
    // Clearing an absent error stays silent, but a new error is signalled even when it equals the
    // one shown.
    if (!error && !m_formError)
        return;
    m_formError = std::move(error);
    emit formErrorChanged();
}

void SignInViewModel::setLegalError(std::optional<ShownError> error)
{
    if (!error && !m_legalError)
        return;
    m_legalError = std::move(error);
    emit legalErrorChanged();
}

void SignInViewModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
    // The submit label depends on the busy flag, so the texts have to be read again too.
    emit textsChanged();
}

void SignInViewModel::setAcceptedVersions(QMap<QString, QString> accepted)
{
    if (accepted == m_accepted)
        return;
    m_accepted = std::move(accepted);
    // The list model keeps its own copy of the map, so each change has to be passed on for the
    // rows to follow.
    m_legalModel.setAcceptedVersions(m_accepted);
    // The request to accept the agreements is answered once the last box is ticked.
    if (m_formError && m_formError->fallbackKey == kAgreementsMissing && everyRequiredAccepted())
        setFormError(std::nullopt);
}

void SignInViewModel::resetVisited()
{
    // With no mark set, no field error was showing, so there is nothing to signal, even after a
    // change of mode.
    if (m_visited == 0 && !m_submitTried)
        return;
    m_visited = 0;
    m_submitTried = false;
    emit fieldErrorsChanged();
}

} // namespace corvane::shell
