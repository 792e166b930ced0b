#pragma once

#include <QFuture>
#include <QString>

namespace corvane::host {

// What the user did with the save dialog.
struct SaveChoice
{
    enum class Kind
    {
        Chosen,
        Cancelled,
        Failed
    };
    Kind kind = Kind::Cancelled;
    QString path; // set for Chosen

    static SaveChoice chosen(QString path) { return {Kind::Chosen, std::move(path)}; }
    static SaveChoice cancelled() { return {Kind::Cancelled, {}}; }
    static SaveChoice failed() { return {Kind::Failed, {}}; }
};

// Asks the user where to save a file. The future finishes on the GUI thread; the dialog never
// blocks the event loop while it is open.
class SaveDialog
{
public:
    virtual ~SaveDialog() = default;
    virtual QFuture<SaveChoice> askSavePath(const QString &suggestedName) = 0;
};

// The system's save-file dialog: no title, no filter, no starting folder, the name filled in.
class SystemSaveDialog final : public SaveDialog
{
public:
    QFuture<SaveChoice> askSavePath(const QString &suggestedName) override;
};

} // namespace corvane::host
