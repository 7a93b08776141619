#include "core/widgets/focus_return.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace orvanta {

namespace {

// Watches the control until it is enabled again, then hands it the focus back.
class FocusReturn final : public QObject
{
public:
    explicit FocusReturn(QWidget* control)
        : QObject(control)
        , m_control(control)
    {
        setObjectName(name());
        control->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_control && event->type() == QEvent::EnabledChange && m_control->isEnabled()) {
            m_control->removeEventFilter(this);
            // Nobody took the focus while the control was disabled.
            if (!m_control->window()->focusWidget() && m_control->isVisible())
                m_control->setFocus(Qt::OtherFocusReason);
            deleteLater();
        }
        return false;
    }

    static QString name() { return QStringLiteral("focusReturn"); }

private:
    QWidget* m_control;
};

} // namespace

bool holdFocusOfDisabled(const QWidget* scope)
{
    QWidget* focus = scope->window()->focusWidget();
    if (!focus || focus->isEnabled())
        return false;
    if (!focus->findChild<QObject*>(FocusReturn::name(), Qt::FindDirectChildrenOnly))
        new FocusReturn(focus);
    return true;
}

} // namespace orvanta
