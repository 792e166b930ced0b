/*
 * Creates accounts and opens sessions by password, refresh token or one-time handoff code. Each of
 * these paths ends in issueSession, which issues an access token and stores a new refresh token.
 * Refresh tokens and handoff codes are kept in the database only as SHA-256 hashes, and using one
 * is recorded in the same transaction that stores the next session. Expiry times are UTC text in
 * one fixed format, which lets them be compared as strings. The legal catalogue is here too,
 * because registration demands acceptance of the versions it lists.
 */
#include "service/api/AuthRoutes.h"

#include "service/api/Records.h"
#include "service/api/ServerRoutes.h"
#include "service/core/UsernameRule.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>

namespace corvane::service {

namespace {

QString accountBanMessage()
{
    return QStringLiteral("This account has been banned platform-wide.");
}

// Needs a row that carries the platform_banned column. Login, refresh and handoff exchange call it
// before they issue a session, since their routes are open and do not pass the router's own ban
// check.
void checkNotBanned(const QSqlRecord &user)
{
    if (user.value(QStringLiteral("platform_banned")).toBool())
        throw ApiError(403, QStringLiteral("auth.platform_banned"), accountBanMessage());
}

// Checks run before anything is written: field rules, agreements, uniqueness, then the password
// hash. Absent fields are read as empty strings, so a missing email or password fails its own
// rule, while a missing display name falls back to the username.
http::HttpResponse registerAccount(ApiCall &call)
{
    const QJsonObject &in = call.body();
    // Checked as sent, as the client's form checks it: no trimming makes a refused name pass.
    const QString username =
        body::optionalString(in, QStringLiteral("username"), false).value_or(QString());
    const QString email = body::optionalString(in, QStringLiteral("email")).value_or(QString());
    // Not trimmed, so spaces at either end are part of the password. Login reads it the same way;
    // trimming in just one of the two places would lock such accounts out.
    const QString password =
        body::optionalString(in, QStringLiteral("password"), false).value_or(QString());
    QString displayName =
        body::optionalString(in, QStringLiteral("displayName")).value_or(QString());

    if (!isValidUsername(username))
        throw ApiError(400, QStringLiteral("auth.username_invalid"),
                       QStringLiteral("The username does not meet the rules."));
    static const QRegularExpression emailPattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (email.size() > 254 || !emailPattern.match(email).hasMatch())
        throw ApiError(400, QStringLiteral("auth.email_invalid"),
                       QStringLiteral("Enter a valid email address."));
    // The sizes here count UTF-16 units, so a character outside the basic plane, such as most
    // emoji, counts as two.
    if (password.size() < 8 || password.size() > 256)
        throw ApiError::badRequest(QStringLiteral("The password must have 8 to 256 characters."));
    // The fallback comes before the length check, so a username used as display name is held to
    // the 64 limit as well.
    if (displayName.isEmpty())
        displayName = username;
    if (displayName.size() > 64)
        throw ApiError::badRequest(
            QStringLiteral("The display name must have at most 64 characters."));

    // Maps each slug to the version the client accepted. If a slug is sent twice, the last version
    // wins.
    QHash<QString, QString> accepted;
    for (const QJsonValue &item : body::array(in, QStringLiteral("acceptedLegalDocuments"))) {
        const QJsonObject document = item.toObject();
        accepted.insert(document.value(QStringLiteral("slug")).toString(),
                        document.value(QStringLiteral("version")).toString());
    }
    // Every document in the catalogue must be accepted in exactly its current version. A slug that
    // was not sent yields an empty string: with only "terms-of-service" accepted, the comparison
    // for "privacy-policy" fails and registration is refused. The requiredForRegistration flag is
    // not read here, so a document added to the catalogue is demanded whatever its flag says.
    for (const QJsonValue &item : legalDocuments()) {
        const QJsonObject document = item.toObject();
        if (accepted.value(document.value(QStringLiteral("slug")).toString()) !=
            document.value(QStringLiteral("version")).toString())
            throw ApiError(400, QStringLiteral("auth.legal_documents_required"),
                           QStringLiteral("Accept the required agreements to register."));
    }

    ApiContext &ctx = call.ctx;
    if (ctx.db.one(QStringLiteral("SELECT 1 FROM users WHERE username = ?"), {username}))
        throw ApiError(409, QStringLiteral("auth.username_taken"),
                       QStringLiteral("That username is already taken."));
    // Spellings that differ only in case count as the same address, matching how login looks
    // accounts up. The stored address keeps the case it was sent in.
    if (ctx.db.one(QStringLiteral("SELECT 1 FROM users WHERE lower(email) = lower(?)"), {email}))
        throw ApiError(409, QStringLiteral("auth.email_taken"),
                       QStringLiteral("That email address is already in use."));

    // Password hashing is slow by design, so it is done before the transaction opens rather than
    // inside it. An empty result means that hashing failed, and no account may be stored with it.
    const QString hash = crypto::hashPassword(password, ctx.settings.passwordHashing);
    if (hash.isEmpty())
        throw ApiError(500, QStringLiteral("common.unexpected"),
                       QStringLiteral("Could not protect the password."));
    const QString id = ApiContext::newId();
    const QString now = ctx.now();
    // The account, its acceptances, its memberships and its first refresh token belong together,
    // so they are committed as one. The user row goes first because the later steps refer to its
    // id.
    Transaction transaction(ctx.db);
    ctx.db.exec(
        QStringLiteral(
            "INSERT INTO users (id, username, email, display_name, password_hash, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?)"),
        {id, username, email, displayName, hash, now});
    for (auto it = accepted.cbegin(); it != accepted.cend(); ++it) {
        ctx.db.exec(
            QStringLiteral(
                "INSERT OR REPLACE INTO legal_acceptances (user_id, slug, version, accepted_at) "
                "VALUES (?, ?, ?, ?)"),
            {id, it.key(), it.value(), now});
    }
    // as_const keeps the loop from detaching, and so copying, the shared Qt list. An empty list
    // simply means no memberships.
    for (const QString &serverId : std::as_const(ctx.settings.welcomeServerIds))
        addMember(ctx, serverId, id);
    // Has to follow the insert, because it reads the user row back to fill the reply.
    const QJsonObject session = issueSession(ctx, id);
    transaction.commit();
    return ok(session);
}

// An unknown name and a wrong password get the same answer. The ban is checked only after the
// password has matched, so a caller without the password does not learn of it.
http::HttpResponse login(ApiCall &call)
{
    const QString identifier =
        body::optionalString(call.body(), QStringLiteral("identifier")).value_or(QString());
    const QString password =
        body::optionalString(call.body(), QStringLiteral("password"), false).value_or(QString());
    if (identifier.isEmpty())
        throw ApiError(400, QStringLiteral("auth.credential_required"),
                       QStringLiteral("Username or email is required."));
    // The username side lowers only what was typed, so it relies on stored usernames being in
    // lower case. The email side lowers both, so stored case does not matter there.
    const auto user = call.ctx.db.one(
        QStringLiteral("SELECT * FROM users WHERE username = lower(?) OR lower(email) = lower(?)"),
        {identifier, identifier});
    // Hash even for unknown names, so timing does not tell which accounts exist.
    const QString hash = user ? user->value(QStringLiteral("password_hash")).toString()
                              : QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$AAAAAAAAAAAAAAAAAAAAAA$"
                                               "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    // The verification stands first so that it also runs when no user was found; with the operands
    // swapped, it would be skipped. The test on user guards the dereference below.
    if (!crypto::verifyPassword(password, hash) || !user)
        throw ApiError(401, QStringLiteral("auth.invalid_credentials"),
                       QStringLiteral("The username or password is incorrect."));
    checkNotBanned(*user);
    return ok(issueSession(call.ctx, user->value(QStringLiteral("id")).toString()));
}

// Trades a refresh token for a new session. The owner is checked before the token is marked as
// used, so a refusal for a missing user, a ban or a bot account comes before any write.
http::HttpResponse refresh(ApiCall &call)
{
    const QString token =
        body::optionalString(call.body(), QStringLiteral("token")).value_or(QString());
    ApiContext &ctx = call.ctx;
    // One error serves empty, unknown, used and expired tokens, so the reply does not tell which
    // it was.
    const ApiError invalid(401, QStringLiteral("auth.refresh_token_invalid"),
                           QStringLiteral("The refresh token is invalid."));
    if (token.isEmpty())
        throw invalid;
    Transaction transaction(ctx.db);
    const auto row = ctx.db.one(
        QStringLiteral(
            "SELECT user_id, expires_at, used_at FROM refresh_tokens WHERE token_hash = ?"),
        {crypto::sha256Hex(token)});
    // Columns follow the SELECT: 0 is the user, 1 the expiry, 2 the time of use, null while
    // unused. Text order equals time order here because both sides are UTC in the same format with
    // milliseconds. The bound is inclusive: a token expiring at 10:00:00.000Z is already refused
    // at that very moment.
    if (!row || !row->value(2).isNull() || row->value(1).toString() <= ctx.now())
        throw invalid;
    const QString userId = row->value(0).toString();
    const auto user = records::userRow(ctx, userId);
    if (!user)
        throw ApiError(401, QStringLiteral("auth.session_user_unavailable"),
                       QStringLiteral("The session owner could not be loaded."));
    checkNotBanned(*user);
    if (user->value(QStringLiteral("is_bot")).toBool())
        throw ApiError(400, QStringLiteral("auth.refresh_bot_unsupported"),
                       QStringLiteral("Bot sessions cannot be refreshed."));
    // Rotation: the token is spent now; using it again is refused.
    ctx.db.exec(QStringLiteral("UPDATE refresh_tokens SET used_at = ? WHERE token_hash = ?"),
                {ctx.now(), crypto::sha256Hex(token)});
    // Issued inside the open transaction, so marking the old token as used and storing its
    // successor are committed together. Committing between the two could leave the client with a
    // spent token and no replacement.
    const QJsonObject session = issueSession(ctx, userId);
    transaction.commit();
    return ok(session);
}

// Gives a signed-in user a short-lived code that exchangeHandoff turns into a separate session.
// The plain code appears only in this reply, since the table gets its hash. With the default of
// 120 seconds, a code made at 10:00:00 expires at 10:02:00. Earlier codes of the same user are
// left as they are, so several can be open at once.
http::HttpResponse createHandoff(ApiCall &call)
{
    ApiContext &ctx = call.ctx;
    const QString code = crypto::randomToken(24);
    const QString expiresAt = ctx.clock()
                                  .toUTC()
                                  .addSecs(ctx.settings.handoffCodeLifetimeSeconds)
                                  .toString(Qt::ISODateWithMs);
    ctx.db.exec(QStringLiteral(
                    "INSERT INTO handoff_codes (code_hash, user_id, expires_at) VALUES (?, ?, ?)"),
                {crypto::sha256Hex(code), call.userId, expiresAt});
    return ok(
        QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("expiresAt"), expiresAt}});
}

// Runs without a session: the code alone identifies the user. It follows the same steps as
// refresh, but answers an unknown, used or expired code with 400 instead of 401.
http::HttpResponse exchangeHandoff(ApiCall &call)
{
    const QString code =
        body::optionalString(call.body(), QStringLiteral("code")).value_or(QString());
    if (code.isEmpty())
        throw ApiError(400, QStringLiteral("auth.handoff_code_required"),
                       QStringLiteral("A handoff code is required."));
    ApiContext &ctx = call.ctx;
    Transaction transaction(ctx.db);
    const auto row = ctx.db.one(
        QStringLiteral(
            "SELECT user_id, expires_at, used_at FROM handoff_codes WHERE code_hash = ?"),
        {crypto::sha256Hex(code)});
    if (!row || !row->value(2).isNull() || row->value(1).toString() <= ctx.now())
        throw ApiError(400, QStringLiteral("auth.handoff_code_invalid"),
                       QStringLiteral("The handoff link is invalid or has expired."));
    const auto user = records::userRow(ctx, row->value(0).toString());
    if (!user)
        throw ApiError(401, QStringLiteral("auth.session_user_unavailable"),
                       QStringLiteral("The session owner could not be loaded."));
    checkNotBanned(*user);
    // Sets used_at, which the check above requires to be null, so a later exchange of the same
    // code is refused. It is committed together with the new session.
    ctx.db.exec(QStringLiteral("UPDATE handoff_codes SET used_at = ? WHERE code_hash = ?"),
                {ctx.now(), crypto::sha256Hex(code)});
    const QJsonObject session = issueSession(ctx, row->value(0).toString());
    transaction.commit();
    return ok(session);
}

// The bullets key is left out when there are none, so whoever reads a section must treat it as
// optional.
QJsonObject legalSection(const QString &title, const QStringList &paragraphs,
                         const QStringList &bullets = {})
{
    QJsonObject section{{QStringLiteral("title"), title},
                        {QStringLiteral("paragraphs"), QJsonArray::fromStringList(paragraphs)}};
    if (!bullets.isEmpty())
        section.insert(QStringLiteral("bullets"), QJsonArray::fromStringList(bullets));
    return section;
}

} // namespace

// Feeds both the public catalogue route and the check in registerAccount, so the versions a client
// is shown are the ones it must send back. Both documents share one version: changing it makes
// registration refuse clients that still send the old one. Login and refresh do not look at it, so
// existing accounts can still sign in.
QJsonArray legalDocuments()
{
    const QString version = QStringLiteral("2026-01-01");
    return {
        QJsonObject{
            {QStringLiteral("slug"), QStringLiteral("terms-of-service")},
            {QStringLiteral("version"), version},
            {QStringLiteral("title"), QStringLiteral("Terms of Service")},
            {QStringLiteral("summary"),
             QStringLiteral("The rules for using the service, your account and your content.")},
            {QStringLiteral("updatedAt"), version},
            {QStringLiteral("requiredForRegistration"), true},
            {QStringLiteral("eyebrow"), QStringLiteral("Terms")},
            {QStringLiteral("sections"),
             QJsonArray{
                 legalSection(QStringLiteral("Your account"),
                              {QStringLiteral("You are responsible for what happens under your "
                                              "account. Keep your password to yourself.")}),
                 legalSection(
                     QStringLiteral("Acceptable use"),
                     {QStringLiteral("Communities stay healthy when everyone plays fair.")},
                     {QStringLiteral("No harassment, spam or illegal content."),
                      QStringLiteral("Follow each server's own rules."),
                      QStringLiteral("Do not try to break or overload the service.")}),
             }},
        },
        QJsonObject{
            {QStringLiteral("slug"), QStringLiteral("privacy-policy")},
            {QStringLiteral("version"), version},
            {QStringLiteral("title"), QStringLiteral("Privacy Policy")},
            {QStringLiteral("summary"),
             QStringLiteral("What we store about you, why, and how to have it removed.")},
            {QStringLiteral("updatedAt"), version},
            {QStringLiteral("requiredForRegistration"), true},
            {QStringLiteral("eyebrow"), QStringLiteral("Privacy")},
            {QStringLiteral("sections"),
             QJsonArray{
                 legalSection(QStringLiteral("What we keep"),
                              {QStringLiteral("Your profile, your messages and the servers you "
                                              "join, so the service can show them to you.")},
                              {QStringLiteral("Account details: user name, e-mail, display name."),
                               QStringLiteral("Content you post and the reactions you add.")}),
                 legalSection(QStringLiteral("Your choices"),
                              {QStringLiteral("You can change your profile at any time and ask "
                                              "for your account to be deleted.")}),
             }},
        },
    };
}

// Checks neither identity nor bans; callers must have done that. It opens no transaction of its
// own, so its insert becomes part of the caller's if one is open. The plain refresh token exists
// only in the returned object, as the table keeps just its hash. Its lifetime counts from now, so
// each refresh starts a full new period, 30 days by default.
QJsonObject issueSession(ApiContext &ctx, const QString &userId)
{
    const QString refreshToken = crypto::randomToken(32);
    const QString expiresAt = ctx.clock()
                                  .toUTC()
                                  .addDays(ctx.settings.refreshTokenLifetimeDays)
                                  .toString(Qt::ISODateWithMs);
    ctx.db.exec(
        QStringLiteral(
            "INSERT INTO refresh_tokens (token_hash, user_id, expires_at) VALUES (?, ?, ?)"),
        {crypto::sha256Hex(refreshToken), userId, expiresAt});
    // A user that cannot be loaded gives an empty object in the reply rather than an error.
    const auto user = records::userRow(ctx, userId);
    return {
        {QStringLiteral("accessToken"), ctx.tokens.issue(userId)},
        {QStringLiteral("refreshToken"), refreshToken},
        {QStringLiteral("user"), user ? records::user(*user) : QJsonObject()},
    };
}

// Routes added with open reach their handler with an empty userId. Refresh has to be one of them,
// because the access token may have expired by then, and the catalogue is read before an account
// exists. Creating a handoff goes through post instead, since it stores call.userId with the code.
void registerAuthRoutes(ApiRouter &router)
{
    router.open("POST", QStringLiteral("/auth/register"), registerAccount);
    router.open("POST", QStringLiteral("/auth/login"), login);
    router.open("POST", QStringLiteral("/auth/refresh"), refresh);
    router.open("POST", QStringLiteral("/auth/handoff/exchange"), exchangeHandoff);
    router.post(QStringLiteral("/auth/handoff"), createHandoff);
    router.open("GET", QStringLiteral("/legal/catalog"), [](ApiCall &) {
        return ok(QJsonObject{{QStringLiteral("documents"), legalDocuments()}});
    });
}

} // namespace corvane::service
