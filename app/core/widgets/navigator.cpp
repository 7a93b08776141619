#include "core/widgets/navigator.h"

#include "core/utils/heap_trim.h"
#include "core/widgets/bottom_sheet.h"

#include <QApplication>

#include "core/extensions/app_context.h"

namespace orvanta {

Navigator::Navigator(QWidget* parent)
    : QStackedWidget(parent)
{
}

Navigator::~Navigator()
{
    // The pages die with the stack below; their awaiters resume afterwards.
    for (Route& route : m_routes) {
        if (route.page)
            disconnect(route.page, nullptr, this, nullptr);
        route.result.complete();
    }
    m_routes.clear();
}

Navigator* Navigator::of(const QWidget* widget)
{
    for (const QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(w)))
            return navigator;
    }
    // Sheets and dialogs sit outside the stack: they use the root's navigator.
    return AppContext::of(widget).navigator();
}

void Navigator::setRoot(QWidget* page)
{
    while (!m_routes.isEmpty())
        removeTop({});
    addRoute(page, AsyncResult());
}

QCoro::Task<QVariant> Navigator::push(QWidget* page)
{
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
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != widget->window())
        return false;
    for (const BottomSheet* sheet : widget->window()->findChildren<BottomSheet*>()) {
        if (!sheet->isFinished() && !sheet->isAncestorOf(widget))
            return false;
    }
    // The route is the navigator's child that holds the widget.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* navigator = qobject_cast<const Navigator*>(w->parentWidget()))
            return navigator->isCurrent(w);
    }
    return true;
}

void Navigator::addRoute(QWidget* page, const AsyncResult& result)
{
    if (!page) {
        AsyncResult(result).complete();
        return;
    }
    m_routes.append(Route{page, result});
    connect(page, &QObject::destroyed, this, &Navigator::onPageDestroyed);
    addWidget(page);
    setCurrentWidget(page);
    emit currentPageChanged(page);
}

void Navigator::removeTop(QVariant result)
{
    Route route = m_routes.takeLast();
    if (QWidget* page = route.page) {
        disconnect(page, nullptr, this, nullptr);
        removeWidget(page);
        page->hide();
        page->deleteLater();
        heap::trimSoon();
    }
    route.result.complete(std::move(result));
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
