#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace corvane::shell {

class HostChannel;

// The title bar's window controls: each control is one of the host's window commands, and the
// maximised state is read again whenever the host says the window was resized. Outside the
// desktop shell (no host) the controls do nothing and the window counts as not maximised.
class TitleBarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The title bar's model comes from the interface host.")
    Q_PROPERTY(bool maximized READ isMaximized NOTIFY maximizedChanged)
    // The dictionary key of the maximise control's label: "Restore" while maximised.
    Q_PROPERTY(QString maximiseKey READ maximiseKey NOTIFY maximizedChanged)

public:
    explicit TitleBarModel(HostChannel *host, QObject *parent = nullptr);

    bool isMaximized() const { return m_maximized; }
    QString maximiseKey() const;

    Q_INVOKABLE void minimise();
    Q_INVOKABLE void toggleMaximise();
    // The same path as the system's close: the host hides or minimises the window.
    Q_INVOKABLE void close();
    Q_INVOKABLE void startDragging();

signals:
    void maximizedChanged();

private:
    void windowCommand(const char *operation);
    void readMaximized();

    HostChannel *m_host;
    bool m_maximized = false;
    // Answers may overtake each other; only the latest read decides.
    quint64 m_lastRead = 0;
};

} // namespace corvane::shell
