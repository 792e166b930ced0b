/*
 * Checks how a message is shortened to a one-line excerpt of at most 180 characters, and what
 * replaces it when no text is left: the attachment count, or a notice that there is no content.
 */
#include "l10n/MessageExcerpt.h"

#include <QTest>

using namespace corvane::l10n;
using namespace Qt::StringLiterals;

namespace {

QString repeated(char c, int n)
{
    return QString(n, QChar::fromLatin1(c));
}

} // namespace

class TestMessageExcerpt : public QObject
{
    Q_OBJECT

private slots:
    void excerpt_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("attachments");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("excerpt");

        // The dots count towards the limit: 177 + 3 = 180.
        QTest::newRow("200 characters cut to 177 plus dots")
            << repeated('a', 200) << 0 << u"en"_s << repeated('a', 177) + u"..."_s;
        QTest::newRow("180 characters kept whole")
            << repeated('b', 180) << 0 << u"en"_s << repeated('b', 180);
        QTest::newRow("181 characters cut")
            << repeated('c', 181) << 0 << u"en"_s << repeated('c', 177) + u"..."_s;
        // The content has 186 characters with its blanks; measured before trimming, it would be
        // cut.
        QTest::newRow("trimmed before measuring")
            << u"   "_s + repeated('d', 180) + u"   "_s << 0 << u"en"_s << repeated('d', 180);
        // The emoji takes units 177 and 178, so a cut after 177 would halve it. It is dropped
        // whole, leaving 176 + 3 = 179.
        QTest::newRow("surrogate pair is not split")
            << repeated('e', 176) + QString::fromUtf8("\xF0\x9F\x98\x80") + repeated('e', 10) << 0
            << u"en"_s << repeated('e', 176) + u"..."_s;
        // Blank content trims to nothing and counts as empty.
        QTest::newRow("attachments only, English")
            << u" "_s << 2 << u"en"_s << u"2 attachment message"_s;
        QTest::newRow("attachments only, Turkish") << u""_s << 1 << u"tr"_s << u"1 ekli mesaj"_s;
        QTest::newRow("nothing at all") << u""_s << 0 << u"en"_s << u"No content available"_s;
        QTest::newRow("nothing at all, Turkish") << u" "_s << 0 << u"tr"_s << u"İçerik yok"_s;
    }

    void excerpt()
    {
        QFETCH(QString, content);
        QFETCH(int, attachments);
        QFETCH(QString, locale);
        QFETCH(QString, excerpt);
        QCOMPARE(messageExcerpt(content, attachments, 180, locale), excerpt);
    }
};

QTEST_GUILESS_MAIN(TestMessageExcerpt)
#include "tst_message_excerpt.moc"
