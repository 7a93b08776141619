#pragma once

#include "core/widgets/async_result.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

namespace orvanta {

// The root window's stack of routes. Each pushed page can be awaited for the
// result it is popped with; a page that disappears any other way (deleted,
// replaced, the navigator destroyed) gives an empty result.
class Navigator final : public QStackedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Navigator)

public:
    // The most routes the stack holds: a push beyond it closes the oldest page
    // above the bottom one that holds nothing typed (so a burst of links to
    // different records cannot stack hundreds of pages).
    static constexpr int maxDepth = 20;

    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator of the root that holds a widget (nullptr when none).
    static Navigator* of(const QWidget* widget);

    // Replaces every route with one page (earlier awaiters get an empty result).
    void setRoot(QWidget* page);
    // Shows the page on top and completes with the result it is popped with.
    QCoro::Task<QVariant> push(QWidget* page);
    // Removes the top route unless it is the only one; the page is deleted later.
    bool pop(QVariant result = {});
    // Removes the page's route and every route above it (no-op for the bottom route).
    bool popPage(QWidget* page, QVariant result = {});
    void popUntilRoot();

    // The route (a page on the stack, or the frame a page stands in) that
    // holds the widget; nullptr when none does.
    QWidget* routeOf(const QWidget* widget) const;
    // Leaves a route above the bottom one as its page's back does
    // (AppPage::goBack: it asks first when something typed would be lost);
    // a route without a page of the toolkit is popped. Whether it went or
    // asked; false for the bottom route and for one not on top.
    bool leave(QWidget* route);

    // The route above the bottom one whose page is, or holds, a widget built
    // for `recordKey` (Routes::recordKey); nullptr when none is open.
    QWidget* pageFor(const QString& recordKey) const;
    // Moves a route already on the stack to the top, keeping its page as it
    // is; the routes that were over it stay, under it.
    bool bringToFront(QWidget* page);

    bool canPop() const { return m_routes.size() > 1; }
    int depth() const { return int(m_routes.size()); }
    QWidget* currentPage() const;
    bool isCurrent(const QWidget* page) const;

    // Whether nothing covers the widget: its route is the top one of its
    // navigator (when it has one), and no modal dialog or bottom sheet is
    // open over its window. Polls pause while this is false.
    static bool isRouteCurrent(const QWidget* widget);

signals:
    void currentPageChanged(QWidget* page);

private:
    struct Route
    {
        QPointer<QWidget> page;
        AsyncResult result;
    };

    void addRoute(QWidget* page, const AsyncResult& result);
    // Makes room for one more route when the stack is full.
    void dropOldestIdleRoute();
    void removeTop(QVariant result);
    void onPageDestroyed(QObject* page);

    QList<Route> m_routes;
};

} // namespace orvanta
