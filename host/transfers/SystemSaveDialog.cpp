#include "host/transfers/SaveDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QPromise>

#include <memory>

namespace corvane::host {

QFuture<SaveChoice> SystemSaveDialog::askSavePath(const QString &suggestedName)
{
    auto promise = std::make_shared<QPromise<SaveChoice>>();
    QFuture<SaveChoice> future = promise->future();
    promise->start();

    // A file dialog needs the widgets application; without one there is no dialog to show.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        promise->addResult(SaveChoice::failed());
        promise->finish();
        return future;
    }

    // Opened without a nested event loop so the window and the other commands keep running.
    auto *dialog = new QFileDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    auto settled = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [promise, settled](const QString &path) {
                         if (std::exchange(*settled, true))
                             return;
                         promise->addResult(SaveChoice::chosen(path));
                         promise->finish();
                     });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [promise, settled](int) {
        if (std::exchange(*settled, true))
            return;
        promise->addResult(SaveChoice::cancelled());
        promise->finish();
    });
    dialog->open();
    return future;
}

} // namespace corvane::host
