/*
 * Queues notices and shows them one after another in a bar built for each. Both show() overloads
 * append to the queue and start showNext when no bar is up; a timeout, the action or the close
 * button ends in hideCurrent, which schedules the next message. A non-null m_bar is what marks the
 * host as busy, so it is cleared before the old widget is actually deleted. An event filter on the
 * root keeps the bar placed, on top and in the root's direction.
 */
#include "core/widgets/snack_bar_host.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_icon_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace orvanta {

namespace {

constexpr int barMargin = 12;
constexpr int barMaxWidth = 640;

// The bar itself: inverse surface colours, message at the start, action at the end.
// A success reads on a dark green whatever the theme; a failure on the
// theme's error colour. A bar kept until acted on carries a close button.
const QColor successFill(0x1B, 0x5E, 0x20);

// An empty onDismiss leaves out the close button, which is how a timed bar differs from a kept
// one. The root must not be null: its context supplies the colours.
QWidget* buildBar(QWidget* root, const QString& text, const SnackBarHost::Action& action, SnackTone tone,
                  const std::function<void()>& onAction, const std::function<void()>& onDismiss)
{
    auto* bar = new QWidget(root);
    bar->setObjectName(QStringLiteral("snackBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setProperty("tone", tone == SnackTone::success ? QStringLiteral("success")
                             : tone == SnackTone::error ? QStringLiteral("error")
                                                        : QStringLiteral("neutral"));
    const AppColors& colors = AppContext::of(root).colors();
    QColor fill = colors.inverseSurface;
    QColor ink = colors.onInverseSurface;
    QColor actionInk = colors.inversePrimary;
    if (tone == SnackTone::success) {
        fill = successFill;
        ink = actionInk = Qt::white;
    } else if (tone == SnackTone::error) {
        fill = colors.error;
        ink = actionInk = colors.onError;
    }
    // The selectors match the object name set above, so the rules reach this bar and its own
    // children only; renaming the bar would lose its colours.
    bar->setStyleSheet(QStringLiteral("QWidget#snackBar { background: %1; border-radius: 4px; }"
                                      "QWidget#snackBar QLabel { color: %2; background: transparent; }"
                                      "QWidget#snackBar QPushButton { color: %3; background: transparent; border: none;"
                                      " padding: 6px 8px; min-height: 0px; min-width: 0px; }")
                           .arg(fill.name(QColor::HexRgb), ink.name(QColor::HexRgb), actionInk.name(QColor::HexRgb)));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 10, 8, 10);
    layout->setSpacing(8);
    if (tone != SnackTone::neutral) {
        auto* icon = new AppIconView(tone == SnackTone::success ? QStringLiteral("check_circle") : QStringLiteral("error"), 20, ink, AppAssets::IconStyle::Outlined, bar);
        icon->setObjectName(QStringLiteral("snackBarIcon"));
        layout->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto* label = new QLabel(bar);
    label->setObjectName(QStringLiteral("snackBarText"));
    // Set before the text, so that markup in a message shows as typed instead of being guessed as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    layout->addWidget(label, 1);
    if (!action.label.isEmpty() && action.onPressed) {
        auto* button = new QPushButton(action.label, bar);
        button->setObjectName(QStringLiteral("snackBarAction"));
        button->setProperty("variant", QStringLiteral("text"));
        button->setCursor(Qt::PointingHandCursor);
        // With the bar as context object, the connection ends when the bar is destroyed.
        QObject::connect(button, &QPushButton::clicked, bar, onAction);
        layout->addWidget(button, 0, Qt::AlignVCenter);
    }
    if (onDismiss) {
        auto* close = new QPushButton(QStringLiteral("✕"), bar);
        close->setObjectName(QStringLiteral("snackBarDismiss"));
        close->setToolTip(AppFormatters::isFa() ? QStringLiteral("بستن") : QStringLiteral("Dismiss"));
        close->setCursor(Qt::PointingHandCursor);
        QObject::connect(close, &QPushButton::clicked, bar, onDismiss);
        layout->addWidget(close, 0, Qt::AlignVCenter);
    }
    return bar;
}

} // namespace

SnackBarHost::SnackBarHost(QWidget* root)
    : QObject(root)
    , m_root(root)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SnackBarHost::hideCurrent);
    if (root)
        root->installEventFilter(this);
}

SnackBarHost::~SnackBarHost()
{
    // The bar is a child of the window, not of this host, so it would outlive the host otherwise.
    // If the window has already destroyed it, the QPointer is null and the delete does nothing.
    delete m_bar.data();
}

SnackBarHost* SnackBarHost::of(QWidget* widget)
{
    if (!widget)
        return nullptr;
    if (AppContext* context = AppContext::find(widget)) {
        if (SnackBarHost* host = context->snackBars())
            return host;
    }
    QWidget* window = widget->window();
    if (auto* host = window->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly))
        return host;
    // Parented to the window, so the direct-child search above finds this same host on the next
    // call.
    return new SnackBarHost(window);
}

void SnackBarHost::show(const QString& text, std::chrono::milliseconds duration, Action action)
{
    m_queue.push_back({text, duration, std::move(action)});
    if (!m_bar)
        showNext();
}

void SnackBarHost::show(const QString& text, SnackTone tone, std::chrono::milliseconds duration)
{
    // The empty action means a toned notice gets no action button.
    m_queue.push_back({text, duration, {}, tone});
    if (!m_bar)
        showNext();
}

void SnackBarHost::hideCurrent()
{
    // A bar closed early leaves its timer running. A kept bar coming next does not restart the
    // timer, so the old timeout would close it.
    m_timer->stop();
    if (!m_bar)
        return;
    QWidget* bar = m_bar;
    m_bar = nullptr;
    bar->hide();
    // Deleted later because this may run inside a click of the bar's own button. The queued call
    // below checks m_bar again, since a show() made in the meantime may already have put up a bar.
    bar->deleteLater();
    if (!m_queue.empty()) {
        // The next one comes after this one has gone, not inside its click handler.
        QMetaObject::invokeMethod(this, [this] { if (!m_bar) showNext(); }, Qt::QueuedConnection);
    }
}

void SnackBarHost::clearQueue()
{
    m_queue.clear();
}

void SnackBarHost::replace(const QString& text, std::chrono::milliseconds duration)
{
    // Clearing first leaves hideCurrent nothing to schedule; show() then finds neither a bar nor
    // older messages and puts the text up at once.
    clearQueue();
    hideCurrent();
    show(text, duration);
}

// Callers make sure that no bar is up: m_bar is overwritten here without hiding an earlier one.
void SnackBarHost::showNext()
{
    if (m_queue.empty() || !m_root)
        return;
    Message message = std::move(m_queue.front());
    m_queue.pop_front();

    // Copied for the click handler, which runs long after the local message is gone.
    auto callback = message.action.onPressed;
    // On the window, over the sheets opened on it (whose actions tell here too).
    const bool kept = message.duration < std::chrono::milliseconds::zero();
    m_bar = buildBar(
        m_root->window(), message.text, message.action, message.tone,
        [this, callback] {
            // Hidden before the callback runs, so a notice shown by the callback does not wait
            // behind this bar.
            hideCurrent();
            if (callback)
                callback();
        },
        kept ? std::function<void()>([this] { hideCurrent(); }) : std::function<void()>());
    m_bar->setLayoutDirection(m_root->layoutDirection());
    place();
    m_bar->show();
    m_bar->raise();
    m_lastShown = message.text;
    m_lastTone = message.tone;
    if (!kept)
        m_timer->start(message.duration);
    // Emitted last, so a listener already sees the new bar, text and tone.
    emit shown(message.text);
}

void SnackBarHost::place()
{
    if (!m_bar || !m_root)
        return;
    // A root 1000 wide leaves 976, capped to 640, so the bar starts 180 from the root's left edge;
    // a root 400 wide gives 376, starting at 12.
    const int available = m_root->width() - 2 * barMargin;
    const int width = qMax(0, qMin(available, barMaxWidth));
    // The wrapped text makes the height depend on the width; the size hint serves when the layout
    // reports no such height.
    const int height = m_bar->heightForWidth(width) > 0 ? m_bar->heightForWidth(width) : m_bar->sizeHint().height();
    // Centred, so the same in both directions; the bar's content follows the root's direction.
    const QPoint origin = m_root->mapTo(m_root->window(), QPoint(0, 0));
    // The bar lives in window coordinates, hence the root's origin is added to both positions.
    m_bar->setGeometry(origin.x() + (m_root->width() - width) / 2, origin.y() + m_root->height() - barMargin - height, width, height);
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_root && m_bar) {
        if (event->type() == QEvent::Resize)
            place();
        else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            m_bar->raise();
        else if (event->type() == QEvent::LayoutDirectionChange)
            m_bar->setLayoutDirection(m_root->layoutDirection());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvanta
