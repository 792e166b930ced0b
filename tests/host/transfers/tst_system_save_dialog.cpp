/*
 * Drives the real save dialog from inside the test's own event loop. askSavePath() returns a
 * future at once; the test then finds the dialog among the top-level widgets, acts on it, and
 * waits for the future to carry the choice.
 */
#include "host/transfers/SaveDialog.h"
#include "tests/host/transfers/TransferTestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

using namespace corvane::host;
using namespace corvane::testing;
using namespace Qt::StringLiterals;

namespace {

QFileDialog *openDialog()
{
    // Invisible dialogs are passed over, so a closed one that has not been deleted yet is not
    // picked up.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// The production dialog, driven on the offscreen platform as a user would: it must open
// without blocking the event loop, show the suggested name and report the choice.
class TestSystemSaveDialog : public QObject
{
    Q_OBJECT

private slots:
    void reportsTheChosenPath();
    void reportsACancel();
};

void TestSystemSaveDialog::reportsTheChosenPath()
{
    QTemporaryDir dir;
    SystemSaveDialog saveDialog;
    QFuture<SaveChoice> future = saveDialog.askSavePath(u"fatura.pdf"_s);
    // The dialog may need some turns of the event loop to appear, so the check is repeated while
    // events are processed.
    QTRY_VERIFY(openDialog());
    QFileDialog *dialog = openDialog();
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), u"fatura.pdf"_s);
    // The future must stay open until the user decides.
    QVERIFY(!future.isFinished());

    dialog->setDirectory(dir.path());
    dialog->selectFile(dir.filePath(u"fatura.pdf"_s));
    // QFileDialog makes accept() protected while QDialog has it public. The cast makes the call
    // compile, and virtual dispatch still runs the file dialog's version.
    static_cast<QDialog *>(dialog)->accept(); // what the Save button does
    QVERIFY(waitFor(future));
    QCOMPARE(future.result().kind, SaveChoice::Kind::Chosen);
    QCOMPARE(future.result().path, dir.filePath(u"fatura.pdf"_s));
}

void TestSystemSaveDialog::reportsACancel()
{
    SystemSaveDialog saveDialog;
    QFuture<SaveChoice> future = saveDialog.askSavePath(u"a.txt"_s);
    QTRY_VERIFY(openDialog());
    // Cancelling must finish the future as well; otherwise the caller would wait forever.
    openDialog()->reject();
    QVERIFY(waitFor(future));
    QCOMPARE(future.result().kind, SaveChoice::Kind::Cancelled);
}

QTEST_MAIN(TestSystemSaveDialog)
#include "tst_system_save_dialog.moc"
