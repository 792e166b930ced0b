#pragma once

// Records every warning of the QML engine and the views while it lives: binding and type
// errors, unknown properties, layout and anchor complaints, console.warn and console.error.
// A view test takes them after each test function and fails on any, so a broken binding shows
// as a failure instead of a line in the log. Messages still reach the previous handler (QtTest's
// own, with its ignoreMessage and failOnWarning).

#include <QMessageLogContext>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

#include <utility>

namespace corvane::test {

class QmlWarnings
{
public:
    QmlWarnings()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&QmlWarnings::handle);
    }
    ~QmlWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QmlWarnings(const QmlWarnings &) = delete;
    QmlWarnings &operator=(const QmlWarnings &) = delete;

    // The warnings recorded since the last call.
    QStringList take()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_warnings, {});
    }

    // Whether a message comes from QML: the categories of the engine, the console and Qt Quick,
    // a location in a QML or JavaScript file (the engine's own warnings carry the file's URL
    // in the default category), or the engine's component warnings.
    static bool fromQml(const QMessageLogContext &context, const QString &message)
    {
        // The engine's complaints about components (one that cannot be created where a view
        // creates it) come without a category or a file.
        if (message.startsWith(QStringLiteral("QQmlComponent:")))
            return true;
        const QByteArray category(context.category ? context.category : "");
        if (category == "qml" || category == "js" || category.startsWith("qt.qml") ||
            category.startsWith("qt.quick"))
            return true;
        const QByteArray file(context.file ? context.file : "");
        return file.endsWith(".qml") || file.endsWith(".js") || file.startsWith("qrc:") ||
               file.startsWith("file:");
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QmlWarnings *current = s_current;
        if (current && type != QtDebugMsg && type != QtInfoMsg && fromQml(context, message)) {
            QMutexLocker lock(&current->m_mutex);
            current->m_warnings.append(message);
        }
        if (current && current->m_previous)
            current->m_previous(type, context, message);
    }

    static inline QmlWarnings *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QMutex m_mutex;
    QStringList m_warnings;
};

} // namespace corvane::test
