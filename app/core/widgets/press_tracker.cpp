/*
 * Writes the place of the latest mouse press into a point the caller owns, or (-1, -1) after a key
 * press. One filter object, a child of the list, watches both the list and its viewport.
 */
#include "core/widgets/press_tracker.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>

namespace orvanta {

namespace {

class PressTracker final : public QObject
{
public:
    PressTracker(QObject* parent, QPoint* at)
        : QObject(parent)
        , m_at(at)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            *m_at = static_cast<QMouseEvent*>(event)->position().toPoint();
        else if (event->type() == QEvent::KeyPress)
            *m_at = QPoint(-1, -1);
        // Events are only observed; returning true would keep them from the list.
        return false;
    }

private:
    QPoint* m_at;
};

} // namespace

void trackPresses(QAbstractScrollArea* list, QPoint* at)
{
    auto* tracker = new PressTracker(list, at);
    list->viewport()->installEventFilter(tracker);
    list->installEventFilter(tracker);
}

} // namespace orvanta
