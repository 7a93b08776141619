/*
 * Keeps a list of routes beside the stacked widget's own pages, pairing each page with the result
 * its pusher awaits. Pushes enter through addRoute and pops leave through removeTop; a full stack
 * loses an older route through dropOldestIdleRoute, and a page deleted from outside is cleaned up
 * by onPageDestroyed. In each of these the route leaves the list before its result completes, so
 * code that resumes finds the list already updated. The order of the list, not the stacked
 * widget's index, decides which page is on top.
 */
#include "core/widgets/navigator.h"

#include "core/widgets/app_context.h"
#include "core/utils/heap_trim.h"
#include "core/widgets/app_page.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/routes.h"

#include <QApplication>

#include <algorithm>

namespace orvanta {

Navigator::Navigator(QWidget* parent)
    : QStackedWidget(parent)
{
}

Navigator::~Navigator()
{
    // The pages die with the stack below; their awaiters resume afterwards.
    for (Route& route : m_routes) {
        // The base class deletes the pages after m_routes is gone, so their destroyed signals must
        // no longer reach onPageDestroyed.
        if (route.page)
            disconnect(route.page, nullptr, this, nullptr);
        route.result.complete();
    }
    m_routes.clear();
}

Navigator* Navigator::of(const QWidget* widget)
{
    // The search starts at the parent, so a Navigator passed in does not find itself.
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(w)))
            return navigator;
    }
    // Sheets and dialogs sit outside the stack: they use the root's navigator.
    return AppContext::of(widget).navigator();
}

void Navigator::setRoot(QWidget* page)
{
    // Routes go from the top down, each with an empty result, before the new page becomes the
    // bottom one. Listeners hear of each removal, the last time with nullptr.
    while (!m_routes.isEmpty())
        removeTop({});
    addRoute(page, AsyncResult());
}

QCoro::Task<QVariant> Navigator::push(QWidget* page)
{
    // The route holds a copy of this handle; completing that copy is what ends the wait below.
    AsyncResult result;
    addRoute(page, result);
    co_return co_await result;
}

bool Navigator::pop(QVariant result)
{
    if (!canPop())
        return false;
    removeTop(std::move(result));
    return true;
}

bool Navigator::popPage(QWidget* page, QVariant result)
{
    const auto it = std::find_if(m_routes.cbegin(), m_routes.cend(), [page](const Route& r) { return r.page == page; });
    if (it == m_routes.cend() || it == m_routes.cbegin())
        return false;
    // An index, not the iterator, since removeTop changes the list. With routes A, B, C, D,
    // popping B has index 1: D and C go with empty results, then B with the given one.
    const qsizetype index = it - m_routes.cbegin();
    while (m_routes.size() > index + 1)
        removeTop({});
    removeTop(std::move(result));
    return true;
}

void Navigator::popUntilRoot()
{
    while (canPop())
        removeTop({});
}

QWidget* Navigator::routeOf(const QWidget* widget) const
{
    // A removed page stays a child of the stack until its deferred deletion runs, so having this
    // parent is not enough; indexOf also tells whether it is still a route.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->parentWidget() == this && indexOf(const_cast<QWidget*>(w)) >= 0)
            return const_cast<QWidget*>(w);
    }
    return nullptr;
}

bool Navigator::leave(QWidget* route)
{
    // indexOf is -1 for a widget that is not on the stack and 0 for the first one; both are
    // refused.
    if (!route || indexOf(route) <= 0 || !isCurrent(route))
        return false;
    AppPage* page = qobject_cast<AppPage*>(route);
    if (!page) {
        // The pages the frame shows (not those inside another page): the
        // one holding typed input decides, else the first.
        QList<AppPage*> framed;
        // findChildren also returns pages nested in other pages. The climb stops at the nearest
        // enclosing page or at the route, and only pages that reach the route count.
        for (AppPage* inside : route->findChildren<AppPage*>()) {
            QWidget* outer = inside->parentWidget();
            while (outer && outer != route && !qobject_cast<AppPage*>(outer))
                outer = outer->parentWidget();
            if (outer == route)
                framed.append(inside);
        }
        const auto typed = std::find_if(framed.cbegin(), framed.cend(), [](const AppPage* p) { return p->hasUnsavedInput(); });
        // value(0) is null for an empty list, which leads to the plain popPage below.
        page = typed != framed.cend() ? *typed : framed.value(0);
    }
    if (page)
        return page->goBack();
    return popPage(route);
}

QWidget* Navigator::pageFor(const QString& recordKey) const
{
    const auto builtFor = [&recordKey](const QWidget* w) {
        return w->property(Routes::recordKeyProperty).toString() == recordKey;
    };
    // The bottom route is the home, with its tabs; it is never moved.
    for (qsizetype i = 1; i < m_routes.size(); ++i) {
        QWidget* page = m_routes[i].page;
        if (!page)
            continue;
        if (builtFor(page))
            return page;
        const QList<QWidget*> inside = page->findChildren<QWidget*>();
        if (std::any_of(inside.cbegin(), inside.cend(), builtFor))
            return page;
    }
    return nullptr;
}

bool Navigator::bringToFront(QWidget* page)
{
    const auto it = std::find_if(m_routes.begin(), m_routes.end(), [page](const Route& r) { return r.page == page; });
    if (it == m_routes.end())
        return false;
    if (it != m_routes.end() - 1) {
        // Copied before the erase, which invalidates the iterator. The page itself stays in the
        // stacked widget, so it keeps its state and its result is still pending.
        Route route = *it;
        m_routes.erase(it);
        m_routes.append(route);
    }
    setCurrentWidget(page);
    emit currentPageChanged(page);
    return true;
}

QWidget* Navigator::currentPage() const
{
    return m_routes.isEmpty() ? nullptr : m_routes.last().page.data();
}

bool Navigator::isCurrent(const QWidget* page) const
{
    return page && currentPage() == page;
}

bool Navigator::isRouteCurrent(const QWidget* widget)
{
    if (!widget)
        return false;
    // A widget inside the modal dialog's own window is not covered by it.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != widget->window())
        return false;
    for (const BottomSheet* sheet : widget->window()->findChildren<BottomSheet*>()) {
        // A sheet does not cover what it contains, so a widget inside an open sheet still counts
        // as current unless another open sheet exists.
        if (!sheet->isFinished() && !sheet->isAncestorOf(widget))
            return false;
    }
    // The route is the navigator's child that holds the widget.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // The nearest navigator decides; a widget with none above it counts as current once the
        // checks above have passed.
        if (const auto* navigator = qobject_cast<const Navigator*>(w->parentWidget()))
            return navigator->isCurrent(w);
    }
    return true;
}

void Navigator::addRoute(QWidget* page, const AsyncResult& result)
{
    if (!page) {
        // Nothing to show, so the awaiter gets an empty result at once. The copy is needed because
        // the parameter is const.
        AsyncResult(result).complete();
        return;
    }
    if (m_routes.size() >= maxDepth)
        dropOldestIdleRoute();
    m_routes.append(Route{page, result});
    connect(page, &QObject::destroyed, this, &Navigator::onPageDestroyed);
    addWidget(page);
    setCurrentWidget(page);
    emit currentPageChanged(page);
}

void Navigator::dropOldestIdleRoute()
{
    const auto holdsInput = [](const QWidget* page) {
        if (const auto* own = qobject_cast<const AppPage*>(page); own && own->hasUnsavedInput())
            return true;
        const QList<AppPage*> inside = page->findChildren<AppPage*>();
        return std::any_of(inside.cbegin(), inside.cend(), [](const AppPage* p) { return p->hasUnsavedInput(); });
    };
    // Never the bottom route (the shell) nor the top one (what is on screen).
    for (qsizetype i = 1; i + 1 < m_routes.size(); ++i) {
        QWidget* page = m_routes[i].page;
        // A route whose page is already gone has no input to lose and can be dropped.
        if (page && holdsInput(page))
            continue;
        Route route = m_routes.takeAt(i);
        if (page) {
            disconnect(page, nullptr, this, nullptr);
            removeWidget(page);
            page->hide();
            page->deleteLater();
        }
        route.result.complete();
        return;
    }
}

// The list must not be empty, since takeLast requires an element; callers check this first.
void Navigator::removeTop(QVariant result)
{
    Route route = m_routes.takeLast();
    if (QWidget* page = route.page) {
        // The route is already off the list, so the later deletion must not be handled again by
        // onPageDestroyed.
        disconnect(page, nullptr, this, nullptr);
        removeWidget(page);
        // removeWidget leaves the page a child of the stack, so it is hidden until the deferred
        // deletion, which lets a page pop itself from its own handler.
        page->hide();
        page->deleteLater();
        heap::trimSoon();
    }
    route.result.complete(std::move(result));
    // Read after the result completes, so if the resumed awaiter has pushed a page, that one is
    // shown.
    if (QWidget* top = currentPage())
        setCurrentWidget(top);
    emit currentPageChanged(currentPage());
}

void Navigator::onPageDestroyed(QObject* page)
{
    // By now the route's QPointer may already read null.
    const auto it = std::find_if(m_routes.begin(), m_routes.end(),
                                 [page](const Route& r) { return r.page.isNull() || r.page.data() == page; });
    if (it == m_routes.end())
        return;
    // Worked out before the erase, while the iterator is still valid. Losing a page under the top
    // one changes nothing on screen, so no signal is sent for it.
    const bool wasTop = it == m_routes.end() - 1;
    AsyncResult result = it->result;
    m_routes.erase(it);
    result.complete();
    if (wasTop) {
        if (QWidget* top = currentPage())
            setCurrentWidget(top);
        emit currentPageChanged(currentPage());
    }
}

} // namespace orvanta
