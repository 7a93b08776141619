#include "core/widgets/reveal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace orvanta::ui {

namespace {

QScrollArea* scrollAreaOf(QWidget* widget)
{
    for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (area && area->widget() && area->widget()->isAncestorOf(widget))
            return area;
    }
    return nullptr;
}

// The least move of `bar` that shows [from, to] in a view `room` long; the
// start when it does not fit. Vertical only: pages scroll down, not across.
void bringIntoRange(QScrollBar* bar, int from, int to, int room)
{
    const int first = bar->value();
    const int last = first + room;
    if (from >= first && to <= last)
        return;
    if (to - from > room || from < first)
        bar->setValue(from);
    else
        bar->setValue(to - room);
}

void revealNow(QWidget* widget, const RevealOptions& options)
{
    QScrollArea* area = scrollAreaOf(widget);
    if (!area || !widget->isVisibleTo(area->widget()))
        return;
    const QRect rect = options.part ? options.part() : widget->rect();
    if (rect.isEmpty())
        return;
    const QRect inContent(widget->mapTo(area->widget(), rect.topLeft()), rect.size());
    bringIntoRange(area->verticalScrollBar(), inContent.top() - options.margin, inContent.bottom() + 1 + options.margin,
                   area->viewport()->height());
}

} // namespace

void revealWhenLaidOut(QWidget* widget, RevealOptions options)
{
    if (!widget)
        return;
    QTimer::singleShot(0, widget, [widget, options = std::move(options)] {
        // The widget's place is known once the layouts above it have run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        revealNow(widget, options);
        QScrollArea* area = scrollAreaOf(widget);
        if (!area)
            return;
        // What grew may reach the scroll range only a little later: once more
        // when the range follows (after the layout that moved it), then no more.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, widget, [once, widget, options] {
            QObject::disconnect(*once);
            QTimer::singleShot(0, widget, [widget, options] { revealNow(widget, options); });
        });
        QTimer::singleShot(1000, widget, [once] { QObject::disconnect(*once); });
    });
}

} // namespace orvanta::ui
