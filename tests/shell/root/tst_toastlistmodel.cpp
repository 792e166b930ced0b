/*
 * Checks that a list model mirrors a toast store, first by its rows and signals alone, then
 * through the QML stack that draws it. Changes start in the store and reach the model as row
 * inserts and removals, while a dismissal goes from the model back to the store. Time is replaced
 * in both tests: one runs the expiry tasks by hand, the other drops them. The store is built
 * before the model that refers to it, and so outlives it.
 */
#include "shell/app/InterfaceModules.h"
#include "shell/root/ToastListModel.h"

#include <QAbstractItemModelTester>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace corvane;
using namespace corvane::shell;

namespace {

// The store's removals run when the test says so.
struct ManualScheduler
{
    // Tasks stay here after they run, so an index keeps meaning the nth toast added, whatever has
    // been removed since.
    QList<std::function<void()>> pending;

    ToastStore::Scheduler scheduler()
    {
        // The lambda keeps a pointer to this object, which must stay in place for as long as the
        // store may schedule.
        return [this](int ms, std::function<void()> task) {
            // A failed comparison leaves the lambda before the task is queued, which would shift
            // the indexes used by expire().
            QCOMPARE(ms, 4000);
            pending.append(std::move(task));
        };
    }
    void expire(int index) { pending.at(index)(); }
};

QStringList column(const ToastListModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.index(row).data(role).toString());
    return values;
}

} // namespace

class TestToastListModel : public QObject
{
    Q_OBJECT

private slots:
    void followsTheStoreRowByRow()
    {
        ManualScheduler time;
        ToastStore store(time.scheduler());
        // Added before the model exists, so the model has to pick up this row when it is
        // constructed.
        store.info(QStringLiteral("before"));
        ToastListModel model(store);
        // Checks the model's consistency as its signals arrive and reports a breach as a test
        // failure.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        store.success(QStringLiteral("saved"));
        store.error(QStringLiteral("failed"));
        QCOMPARE(column(model, ToastListModel::TextRole),
                 (QStringList{QStringLiteral("before"), QStringLiteral("saved"),
                              QStringLiteral("failed")}));
        QCOMPARE(column(model, ToastListModel::KindRole),
                 (QStringList{QStringLiteral("info"), QStringLiteral("success"),
                              QStringLiteral("error")}));
        QCOMPARE(column(model, ToastListModel::IconTextRole),
                 (QStringList{QStringLiteral("i"), QStringLiteral("OK"), QStringLiteral("!")}));
        // The first toast is older than the spy, so three rows give two signals. Argument 1 is the
        // first inserted row, 2 for the last toast.
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(inserted.at(1).at(1).toInt(), 2);

        // The middle one expires: only its row goes.
        time.expire(1);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 1);
        QCOMPARE(removed.at(0).at(2).toInt(), 1);
        QCOMPARE(column(model, ToastListModel::TextRole),
                 (QStringList{QStringLiteral("before"), QStringLiteral("failed")}));

        // A press dismisses through the store; the expiry that follows changes nothing.
        model.dismiss(model.index(0).data(ToastListModel::IdRole).toString());
        time.expire(0);
        QCOMPARE(column(model, ToastListModel::TextRole), QStringList{QStringLiteral("failed")});
        QCOMPARE(removed.size(), 2);
        // A reset would also end with the right rows, but would make a view rebuild all of its
        // delegates.
        QCOMPARE(reset.size(), 0);
    }

    // The stack binds the roles by name; a missing one would leave a required property unset.
    void stackShowsTheToastsAndAPressDismisses()
    {
        // Set before the view loads, so that binding warnings raised during loading fail the test
        // too.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/")));
        // This scheduler discards its tasks, so no toast expires and a drop in the count can only
        // come from the press.
        ToastStore store([](int, std::function<void()>) {});
        ToastListModel model(store);
        store.success(QStringLiteral("saved"));
        store.error(QStringLiteral("failed"));

        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        // Initial properties must be in place before setSource creates the root object, or a
        // required model would be unset.
        view.setInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(800, 600);
        view.setSource(QUrl(QStringLiteral("qrc:/Corvane/Shell/root/ToastStack.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        // The press below is sent to the window, which has to be on screen with its items laid
        // out.
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        auto *list = view.rootObject()->findChild<QQuickItem *>();
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 2);
        // A list view parents its delegates to its content item, so the toast is looked up there
        // and not among the list's own children.
        auto *toast = qobject_cast<QQuickItem *>(
            list->property("contentItem").value<QQuickItem *>()->childItems().constFirst());
        QVERIFY(toast);
        // Mouse events take window coordinates, so the toast's centre is mapped out of its own
        // coordinate system.
        const QPointF centre = toast->mapToScene(QPointF(toast->width() / 2, toast->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
        QTRY_COMPARE(store.state().toasts.size(), 1);
    }
};

QTEST_MAIN(TestToastListModel)
#include "tst_toastlistmodel.moc"
