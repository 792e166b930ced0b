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
    if (!listening) {
        qFatal("scripted server cannot listen on loopback");
    }
}

} // namespace corvane::test
