#pragma once

#include <QQmlApplicationEngine>

#include <memory>

namespace corvane::host {

class EmbeddedOnlyInterceptor;

// The QML engine that shows the embedded interface: imports only from the program's resources
// and the installed toolkit, with every load of code checked by EmbeddedOnlyInterceptor.
class InterfaceEngine : public QQmlApplicationEngine
{
    Q_OBJECT

public:
    explicit InterfaceEngine(QObject *parent = nullptr);
    ~InterfaceEngine() override;

private:
    std::unique_ptr<EmbeddedOnlyInterceptor> m_interceptor;
};

// Picks Qt Quick's renderer before the first window: the software renderer when the machine
// offers no GPU render node (the only OpenGL would be a slow software rasteriser). The
// environment decides first: CORVANE_RENDERER=software|gpu, or Qt's own QT_QUICK_BACKEND.
void chooseRenderer();

} // namespace corvane::host
