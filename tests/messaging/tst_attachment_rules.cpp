// What the attachment queue takes, the media type announced for an upload and how sizes read.

#include "messaging/attachments/AttachmentRules.h"

#include <QTest>

using namespace corvane::messaging;
using namespace Qt::StringLiterals;

// Checks the attachment rules as plain functions, with no window or service behind them. A table
// of offered files runs through acceptFiles() and compares the positions it accepts and the number
// it rejects, while a second test calls the media type, size and badge functions with fixed names
// and sizes.
class TestAttachmentRules : public QObject
{
    Q_OBJECT

private slots:
    void batches_data()
    {
        QTest::addColumn<QList<OfferedFile>>("offered");
        QTest::addColumn<int>("queued");
        // Positions in `offered`, not files: {0, 4} means the first and the fifth were taken.
        QTest::addColumn<QList<qsizetype>>("accepted");
        QTest::addColumn<int>("rejected");
        QList<OfferedFile> seven;
        for (int i = 0; i < 7; ++i)
            seven.append({u"f%1.txt"_s.arg(i), 10});
        // The queue holds five, so files 0 to 4 fit and the last two are rejected.
        QTest::newRow("seven into an empty queue")
            << seven << 0 << QList<qsizetype>{0, 1, 2, 3, 4} << 2;
        // The limit itself is allowed and one byte more is not; an empty file and a name of blanks
        // are refused as well, which leaves 0 and 4.
        QTest::newRow("limits of size and name")
            << QList<OfferedFile>{{u"max.bin"_s, kMaxAttachmentBytes},
                                  {u"over.bin"_s, kMaxAttachmentBytes + 1},
                                  {u"empty.bin"_s, 0},
                                  {u"  "_s, 10},
                                  {u"ok.txt"_s, 1}}
            << 0 << QList<qsizetype>{0, 4} << 3;
        // A refused file does not take a free place from the next one.
        QTest::newRow("one place left")
            << QList<OfferedFile>{{u"big.bin"_s, kMaxAttachmentBytes + 1},
                                  {u"a.txt"_s, 5},
                                  {u"b.txt"_s, 5}}
            << 4 << QList<qsizetype>{1} << 2;
        QTest::newRow("a full queue")
            << QList<OfferedFile>{{u"a.txt"_s, 5}} << 5 << QList<qsizetype>{} << 1;
    }
    void batches()
    {
        QFETCH(QList<OfferedFile>, offered);
        QFETCH(int, queued);
        QFETCH(QList<qsizetype>, accepted);
        QFETCH(int, rejected);
        const FileBatch batch = acceptFiles(offered, queued);
        QCOMPARE(batch.accepted, accepted);
        QCOMPARE(batch.rejected, rejected);
    }

    void mediaTypesAndSizes()
    {
        QCOMPARE(uploadContentType(u"scan.PDF"_s, {}), u"application/pdf"_s);
        QCOMPARE(uploadContentType(u"photo.JPEG"_s, {}), u"image/jpeg"_s);
        // A type that is already given wins over the one the suffix would yield.
        QCOMPARE(uploadContentType(u"photo.jpg"_s, u"image/x-own"_s), u"image/x-own"_s);
        QCOMPARE(uploadContentType(u"archive.tar.gz"_s, {}), u"application/octet-stream"_s);
        QCOMPARE(uploadContentType(u"README"_s, {}), u"application/octet-stream"_s);

        QCOMPARE(formatFileSize(1023), u"1023 B"_s);
        QCOMPARE(formatFileSize(1024), u"1.0 KB"_s);
        // Units step by 1024 and keep one decimal: 1536 / 1024 = 1.5.
        QCOMPARE(formatFileSize(1536), u"1.5 KB"_s);
        QCOMPARE(formatFileSize(1048576), u"1.0 MB"_s);
        QCOMPARE(formatFileSize(kMaxAttachmentBytes), u"25.0 MB"_s);

        QCOMPARE(fileBadge(u"report.pdf"_s), u"PDF"_s);
        QCOMPARE(fileBadge(u"notes"_s), QString());
    }
};

QTEST_GUILESS_MAIN(TestAttachmentRules)
#include "tst_attachment_rules.moc"
