#pragma once

// The channel view alone in a window with the program's models, and ways to find what it
// shows.

#include "messaging/attachments/AttachmentSaver.h"
#include "messaging/channel/ChannelViewModel.h"
#include "messaging/composer/ComposerModel.h"
#include "messaging/links/LinkOpenModel.h"
#include "shell/app/AppContext.h"
#include "tests/shell/support/FindItems.h"
#include "tests/shell/support/ViewLocale.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace corvane::test {

// Types Latin-1 text into the window's focus item, key by key.
inline void typeText(QWindow &window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(&window, c.toLatin1());
}

// The channel view alone in a window, with the program's models. Members go in reverse:
// the view before its window and its engine.
struct ShownChannelView
{
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> object;
    QQuickItem *view = nullptr;
    QString error;

    // With `composer`, the composer in its place; with `saver`, attachments can be saved.
    bool show(shell::AppContext &context, QSize size, messaging::ComposerModel *composer = nullptr,
              messaging::AttachmentSaver *saver = nullptr)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        if (!test::useLocale(engine, context.locale())) {
            error = QStringLiteral("the locale could not be set");
            return false;
        }
        QQmlComponent component(
            &engine, QUrl(QStringLiteral("qrc:/Corvane/Messaging/channel/ChannelView.qml")));
        // Qt 6.4 crashes creating a component that did not load.
        if (!component.isReady()) {
            error = component.errorString();
            return false;
        }
        window.resize(size);
        QVariantMap properties{
            {QStringLiteral("model"), QVariant::fromValue(context.channelView())},
            {QStringLiteral("links"), QVariant::fromValue(context.links())}};
        if (composer)
            properties.insert(QStringLiteral("composer"), QVariant::fromValue(composer));
        if (saver)
            properties.insert(QStringLiteral("saver"), QVariant::fromValue(saver));
        object.reset(component.createWithInitialProperties(properties));
        view = qobject_cast<QQuickItem *>(object.get());
        if (!view) {
            error = component.errorString();
            return false;
        }
        view->setParentItem(window.contentItem());
        view->setSize(window.size());
        window.show();
        error = QStringLiteral("the window was not exposed");
        return QTest::qWaitForWindowExposed(&window);
    }
};

} // namespace corvane::test
