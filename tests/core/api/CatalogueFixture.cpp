#include "CatalogueFixture.h"

namespace corvane::test {

using namespace Qt::StringLiterals;

QString englishText(const QString &key, const QVariantMap &params)
{
    if (key == u"chat.attachmentCount"_s) {
        return params.value(u"count"_s).toString() + u" attachment message"_s;
    }
    if (key == u"chat.contentUnavailable"_s) {
        return u"No content available"_s;
    }
    return key;
}

CatalogueFixture::CatalogueFixture()
{
    if (!server.start()) {
        qFatal("scripted server cannot listen on loopback");
    }
    QUrl base = server.origin();
    base.setPath(u"/api"_s);
    client = std::make_unique<LoopbackApiClient>(base);
    api = std::make_unique<api::Catalogue>(*client, englishText);
}

} // namespace corvane::test
