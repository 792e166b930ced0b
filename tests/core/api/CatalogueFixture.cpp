/*
 * Ends the test run at once when the scripted server failed to listen.
 */
#include "tests/core/api/CatalogueFixture.h"

namespace corvane::test {

using namespace Qt::StringLiterals;

CatalogueFixture::CatalogueFixture()
{
    if (!listening) {
        qFatal("scripted server cannot listen on loopback");
    }
}

} // namespace corvane::test
