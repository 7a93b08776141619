/*
 * Builds a confirm and cancel pair whose confirm button can show a running action or be shut for
 * good. Busy and blocked are separate flags: busy comes and goes with setBusy(), while nothing
 * here clears blocked. The click handler, setBusy() and the event filter all respect blocked, so
 * the end of an action does not bring the button back. The event filter also keeps the ring
 * centred as the button resizes.
 */
#include "core/widgets/app_dialog_actions.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_localizations.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/progress_ring.h"

#include <QEvent>
#include <QPushButton>
#include <QStyle>

namespace orvanta {

AppDialogActions::AppDialogActions(const QString& confirmLabel, std::function<void()> onConfirm,
                                   const QString& cancelLabel, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
    , m_confirm(new QPushButton(confirmLabel, this))
    , m_confirmLabel(confirmLabel)
{
    const AppContext& context = AppContext::of(parent);
    m_cancel = new QPushButton(cancelLabel.isEmpty() ? context.l10n().pick(QStringLiteral("انصراف"), QStringLiteral("Cancel"))
                                                     : cancelLabel,
                               this);
    m_confirm->setProperty("variant", QStringLiteral("filled"));
    m_cancel->setProperty("variant", QStringLiteral("text"));
    m_confirm->setDefault(true);

    m_ring = new ProgressRing(18, 2, m_confirm);
    m_ring->setColor(context.colors().onPrimary);
    m_ring->hide();
    m_confirm->installEventFilter(this);

    // Without a handler nothing is connected, and a caller that connects to the button itself does
    // not get the busy and blocked test.
    if (onConfirm) {
        connect(m_confirm, &QPushButton::clicked, this, [this, onConfirm = std::move(onConfirm)] {
            if (!m_busy && !m_blocked)
                onConfirm();
        });
    }
    connect(m_cancel, &QPushButton::clicked, this, [this, onCancel = std::move(onCancel)] {
        if (onCancel)
            onCancel();
        else
            closeSheet(this);
    });

    auto* layout = new FlowLayout(this, 8, 8);
    layout->addWidget(m_confirm);
    layout->addWidget(m_cancel);
}

void AppDialogActions::setDestructive(bool destructive)
{
    m_confirm->setProperty("tone", destructive ? QStringLiteral("danger") : QString());
    // A dynamic property takes its style sheet rule only on a new polish.
    m_confirm->style()->unpolish(m_confirm);
    m_confirm->style()->polish(m_confirm);
}

void AppDialogActions::setBusy(bool busy)
{
    // A second setBusy(true) would otherwise measure the button without its label and shrink the
    // kept width.
    if (m_busy == busy)
        return;
    m_busy = busy;
    if (busy) {
        // Keep the button's width so the row does not jump.
        m_confirm->setMinimumWidth(m_confirm->sizeHint().width());
        m_confirm->setText(QString());
        centreRing();
        m_ring->show();
    } else {
        m_ring->hide();
        m_confirm->setText(m_confirmLabel);
        m_confirm->setMinimumWidth(0);
    }
    // AppDialog blocks confirm while it is still busy, so ending busy must not enable it.
    m_confirm->setEnabled(!busy && !m_blocked);
}

void AppDialogActions::blockConfirm()
{
    m_blocked = true;
    m_confirm->setEnabled(false);
}

// The nested EnabledChange from setEnabled(false) finds the button disabled and stops there.
bool AppDialogActions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_confirm && event->type() == QEvent::Resize)
        centreRing();
    // A dialog's own check (a valid quantity) may enable it again.
    if (watched == m_confirm && event->type() == QEvent::EnabledChange && m_blocked && m_confirm->isEnabled())
        m_confirm->setEnabled(false);
    return QWidget::eventFilter(watched, event);
}

void AppDialogActions::centreRing()
{
    // With a ring 18 wide in a button 120 wide, x is 51.
    m_ring->move((m_confirm->width() - m_ring->width()) / 2, (m_confirm->height() - m_ring->height()) / 2);
}

// Reads the language at each call, so the note follows the one in force when the send failed.
QString unknownOutcomeNote()
{
    return AppLocalizations::current().pick(
        QStringLiteral("معلوم نیست انجام شد یا نه. این پنجره را ببندید؛ صفحه بروزرسانی می\u200Cشود. پیش از ارسال دوباره آن را ببینید."),
        QStringLiteral("It is not known whether this went through. Close this window; the page is refreshed. Check it before sending again."));
}

} // namespace orvanta
