/*
 * Runs a tour's spotlight as a child widget covering the host. The controller's change signal
 * creates the overlay on demand and calls rebuild(), which scrolls to the target, measures it and
 * builds a new card; when the tour is no longer active the overlay is removed. Measuring stores
 * the target's rectangle in m_rect, which both the card placement and the painting read, so it has
 * to come before them. A timer and the host's resize events repeat the measuring while the card is
 * up. Clicks only ask the controller to move on, and its next change signal redraws the step.
 */
#include "core/widgets/app_onboarding_overlay.h"
#include "core/widgets/page_scroll_area.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/async/launch.h"
#include "core/widgets/onboarding_controller.h"
#include "core/widgets/persian_label.h"
#include "core/widgets/ui.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace orvanta {

namespace {

constexpr int cardPadding = 16;

} // namespace

AppOnboardingOverlay::AppOnboardingOverlay(OnboardingController& controller, QWidget* host)
    : QWidget(host)
    , m_controller(&controller)
    , m_host(host)
{
    setObjectName(QStringLiteral("onboardingOverlay"));
    // The overlay erases nothing before painting, so the host shows through the dimming and the
    // hole.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    if (host) {
        setGeometry(host->rect());
        // A child isn't resized along with its parent by itself; the filter sees the host's
        // resizes and passes them on.
        host->installEventFilter(this);
    }
    m_follow = new QTimer(this);
    m_follow->setInterval(followMs);
    connect(m_follow, &QTimer::timeout, this, [this] { follow(); });
}

AppOnboardingOverlay::~AppOnboardingOverlay() = default;

void AppOnboardingOverlay::attach(OnboardingController& controller, QWidget* host)
{
    if (!host)
        return;
    // The lambda outlives this call, so the pointer to the overlay is shared state kept inside it.
    // QPointer clears itself if the host deletes the overlay first.
    auto overlay = std::make_shared<QPointer<AppOnboardingOverlay>>();
    const QPointer<OnboardingController> tour(&controller);
    // Nothing is shown by attaching itself: a tour that is already active appears with its next
    // change. With the host as context, the connection ends when the host is destroyed.
    connect(&controller, &OnboardingController::changed, host, [host, tour, overlay] {
        if (!tour)
            return;
        if (tour->isActive()) {
            if (!*overlay)
                *overlay = new AppOnboardingOverlay(*tour, host);
            (*overlay)->rebuild();
            return;
        }
        // Possibly inside a click on the overlay's own card.
        if (AppOnboardingOverlay* shown = *overlay) {
            shown->hide();
            // Deletion waits for the event loop, since the signal may come from a button that is
            // still handling its click.
            shown->deleteLater();
        }
        *overlay = nullptr;
    });
}

AppOnboardingOverlay* AppOnboardingOverlay::of(const QWidget* host)
{
    if (!host)
        return nullptr;
    for (AppOnboardingOverlay* overlay : host->findChildren<AppOnboardingOverlay*>(Qt::FindDirectChildrenOnly)) {
        // An overlay whose tour ended stays a child until its deferred deletion runs; being hidden
        // marks it as gone. Unlike isVisible(), isHidden() doesn't depend on the host being on
        // screen.
        if (!overlay->isHidden())
            return overlay;
    }
    return nullptr;
}

std::optional<QRectF> AppOnboardingOverlay::targetRect(const QSizeF& area, const QRectF& box)
{
    const QRectF bounds(QPointF(0, 0), area);
    if (!box.intersects(bounds.adjusted(-1, -1, 1, 1)))
        return std::nullopt;
    const QRectF inside = box.intersected(bounds);
    // The height limit applies to the visible part, not the whole box: in an area 800 px high, up
    // to 360 px gets a spotlight. A box that merely touches the edge passes the test above but
    // leaves an empty intersection here.
    if (inside.isEmpty() || inside.height() > maxTargetShare * area.height())
        return std::nullopt;
    return inside;
}

qreal AppOnboardingOverlay::maxCardHeight(qreal areaHeight, qreal insetTop, qreal insetBottom)
{
    // At least 120 px is assumed to be available, but never more than the area has. Without
    // insets, a height of 800 gives 768 and a card of at most 422.4; 200 gives 168, where 55 % is
    // too little and 140 applies; 100 gives 100 for both.
    const qreal available = std::min(std::max(areaHeight - (insetTop + margin) - (insetBottom + margin), 120.0), areaHeight);
    return std::min(std::max(0.55 * available, minRoom), available);
}

qreal AppOnboardingOverlay::cardWidth(qreal areaWidth)
{
    // Narrower than the margins allow: the card takes the whole width.
    if (areaWidth < 2 * margin + 120)
        return std::max<qreal>(areaWidth, 0);
    // An area 300 px wide gives a card of 268, one of 400 px gives the full 360.
    return std::min(maxCardWidth, areaWidth - 2 * margin);
}

QRectF AppOnboardingOverlay::cardRect(const QSizeF& area, const std::optional<QRectF>& rect, qreal naturalHeight,
                                      qreal insetTop, qreal insetBottom)
{
    const qreal w = area.width();
    const qreal h = area.height();
    const qreal width = cardWidth(w);
    const qreal x = (w - width) / 2;
    qreal height = std::min(naturalHeight, maxCardHeight(h, insetTop, insetBottom));

    if (rect) {
        // Each room is what remains between the target and the safe edge after a margin at both
        // ends. In an 800 px high area without insets, a target from 600 to 650 leaves 118 below
        // and 568 above.
        const qreal roomBelow = h - (insetBottom + margin) - (rect->bottom() + margin);
        const qreal roomAbove = (rect->top() - margin) - (insetTop + margin);
        const bool preferBelow = rect->center().y() < (insetTop + h - insetBottom) / 2;
        // The side facing the larger half wins if it has minRoom; otherwise the other side is
        // tried. With the target at 600 to 650 a card 200 high goes above, at 600 - 16 - 200 =
        // 384; with one at 100 to 150 it goes below, at 166.
        if (roomBelow >= minRoom && (preferBelow || roomAbove < minRoom)) {
            height = std::min(height, roomBelow);
            return {x, rect->bottom() + margin, width, height};
        }
        if (roomAbove >= minRoom) {
            height = std::min(height, roomAbove);
            return {x, rect->top() - margin - height, width, height};
        }
    }
    // Reached without a target or when neither side has minRoom, in which case the centred card
    // may cover the target. A card 200 high in an area of 800 starts at 16 + (768 - 200) / 2 =
    // 300.
    const qreal safeTop = insetTop + margin;
    const qreal safeHeight = std::max<qreal>(h - safeTop - (insetBottom + margin), 0);
    height = std::min(height, safeHeight);
    return {x, safeTop + (safeHeight - height) / 2, width, height};
}

void AppOnboardingOverlay::rebuild()
{
    // A target below the fold of its page is scrolled to first.
    const std::optional<OnboardingStep> step = m_controller ? m_controller->currentStep() : std::nullopt;
    if (QWidget* target = step && step->target ? step->target->widget() : nullptr; target && target->isVisible()) {
        for (QWidget* w = target->parentWidget(); w && w != m_host; w = w->parentWidget()) {
            // Climbing from the target finds the innermost scroll area whose content holds it;
            // outer ones are left where they are.
            if (auto* scroll = qobject_cast<QScrollArea*>(w); scroll && scroll->widget() && scroll->widget()->isAncestorOf(target)) {
                scroll->ensureWidgetVisible(target, 0, int(margin));
                break;
            }
        }
    }
    // Has to follow the scrolling, which changes the target's position, and precede buildCard(),
    // which places the card by m_rect.
    measure();
    buildCard();
    show();
    raise();
    update();
    m_follow->start();
}

void AppOnboardingOverlay::follow()
{
    const std::optional<QRectF> before = m_rect;
    measure();
    // An unmoved target costs no layout or repaint, although this runs every 150 ms.
    if (m_rect == before)
        return;
    placeCard();
    update();
}

void AppOnboardingOverlay::measure()
{
    // Done first because the mapping and the clipping below use the overlay's own position and
    // size.
    if (m_host)
        setGeometry(m_host->rect());
    // Cleared up front, so each early return below leaves no spotlight and the card ends up
    // centred.
    m_rect.reset();
    const std::optional<OnboardingStep> step = m_controller ? m_controller->currentStep() : std::nullopt;
    if (!step || !step->target)
        return;
    // Only an element that is on screen in this window and laid out.
    QWidget* target = step->target->widget();
    if (!target || !target->isVisible() || target->window() != window() || target->size().isEmpty())
        return;
    // Goes through global coordinates because the target is not a child of the overlay.
    const QPoint topLeft = mapFromGlobal(target->mapToGlobal(QPoint(0, 0)));
    m_rect = targetRect(size(), QRectF(topLeft, QSizeF(target->size())));
}

void AppOnboardingOverlay::buildCard()
{
    if (m_card) {
        // Hidden at once so that two cards are never seen together; the deletion is deferred
        // because one of the old card's buttons may have led here.
        m_card->hide();
        m_card->deleteLater();
    }
    // The old labels and buttons go with their card, so their pointers are cleared too. Without a
    // step they stay null, and placeCard() and paintEvent() then do nothing.
    m_card = nullptr;
    m_cardContent = nullptr;
    m_counter = m_title = m_body = nullptr;
    m_buttons = nullptr;
    m_next = m_skip = nullptr;
    const std::optional<OnboardingStep> step = m_controller ? m_controller->currentStep() : std::nullopt;
    if (!step)
        return;

    // The tour's texts are Persian in either language.
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("onboardingCard"));
    m_card->setProperty("card", true);
    // Without this a press on the card's text would reach the overlay's mousePressEvent() and
    // advance the tour.
    m_card->setAttribute(Qt::WA_NoMousePropagation);
    m_card->setLayoutDirection(Qt::RightToLeft);
    auto* cardLayout = new QVBoxLayout(m_card);
    // The card's 1 px border already insets its contents; no gap between the
    // text and the buttons either, which the card's measured height leaves out.
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    auto* scroll = new PageScrollArea(m_card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    cardLayout->addWidget(scroll, 1);

    m_cardContent = new QWidget;
    m_cardContent->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(m_cardContent);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, 8);
    layout->setSpacing(8);
    // The index counts from zero: index 0 in a tour of 5 reads as 1 of 5.
    const QString counter = AppFormatters::integer(qint64(m_controller->index() + 1)) + QStringLiteral(" از ")
        + AppFormatters::integer(qint64(m_controller->totalSteps()));
    using onboarding::persianLabel;
    using onboarding::Tone;
    m_counter = persianLabel(counter, ui::TextStyle::labelMedium, Tone::muted);
    m_title = persianLabel(step->title, ui::TextStyle::titleMedium);
    m_body = persianLabel(step->body, ui::TextStyle::bodyMedium, Tone::muted);
    layout->addWidget(m_counter);
    layout->addWidget(m_title);
    layout->addWidget(m_body);

    scroll->setWidget(m_cardContent);
    // setWidget() turns the fill on; the card's rounded background shows through instead.
    m_cardContent->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));

    // The buttons stay in sight below the text, which scrolls when the card is short.
    m_buttons = new QWidget(m_card);
    m_buttons->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(cardPadding, 4, cardPadding, cardPadding);
    row->setSpacing(8);
    m_skip = ui::button(QStringLiteral("رد کردن"), ui::ButtonKind::text, {}, m_buttons);
    m_next = ui::button(step->isLast ? QStringLiteral("شروع کار") : QStringLiteral("بعدی"), ui::ButtonKind::filled, {},
                        m_buttons);
    m_next->setDefault(true);
    // In the card's right to left direction the first button added, skip, sits on the right and
    // next on the left.
    row->addWidget(m_skip);
    row->addStretch(1);
    row->addWidget(m_next);
    cardLayout->addWidget(m_buttons);

    // Connected to the tour itself: nothing is sent to a tour that ended.
    OnboardingController* tour = m_controller;
    connect(m_skip, &QPushButton::clicked, tour,
            [tour] { launch(tour, tour->skip(), {.context = QStringLiteral("tour: skip")}); });
    connect(m_next, &QPushButton::clicked, tour,
            [tour] { launch(tour, tour->next(), {.context = QStringLiteral("tour: next")}); });

    placeCard();
    m_card->show();
    m_next->setFocus(Qt::OtherFocusReason);
}

void AppOnboardingOverlay::placeCard()
{
    if (!m_card || !m_cardContent || !m_buttons)
        return;
    const qreal width = cardWidth(this->width());
    // The card's 1 px border takes 2 px of the width, so a card 360 wide wraps its text at 358.
    // The same 2 px are added to the height below.
    const int innerWidth = std::max(0, int(width) - 2);
    // Measured with the style's fonts and paddings, which polishing applies.
    m_cardContent->ensurePolished();
    for (QWidget* child : m_cardContent->findChildren<QWidget*>())
        child->ensurePolished();
    QLayout* layout = m_cardContent->layout();
    // Drops size hints cached before polishing, which would give a height for the wrong fonts.
    layout->invalidate();
    m_buttons->ensurePolished();
    for (QWidget* child : m_buttons->findChildren<QWidget*>())
        child->ensurePolished();
    m_buttons->layout()->invalidate();
    const int natural = (layout->hasHeightForWidth() ? layout->totalHeightForWidth(innerWidth)
                                                     : layout->totalSizeHint().height())
        + m_buttons->layout()->totalSizeHint().height() + 2;
    // The natural height is a wish: cardRect() may return less, and the scroll area then gives way
    // while the buttons keep their height.
    const QRectF placed = cardRect(size(), m_rect, natural);
    m_card->setGeometry(placed.toRect());
}

void AppOnboardingOverlay::paintEvent(QPaintEvent*)
{
    if (!m_card)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Points inside both shapes are crossed twice and stay unfilled, which cuts the hole. With 8
    // px of padding, a target of 100 x 40 gets a hole of 116 x 56.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(rect()));
    if (m_rect) {
        path.addRoundedRect(m_rect->adjusted(-holePadding, -holePadding, holePadding, holePadding), holeRadius,
                            holeRadius);
    }
    QColor dim(Qt::black);
    dim.setAlphaF(dimOpacity);
    painter.fillPath(path, dim);
}

void AppOnboardingOverlay::mousePressEvent(QMouseEvent* event)
{
    // The hole is only painted, so presses on it arrive here as well and don't reach the target.
    event->accept();
    if (OnboardingController* tour = m_controller)
        launch(tour, tour->next(), {.context = QStringLiteral("tour: next")});
}

void AppOnboardingOverlay::wheelEvent(QWheelEvent* event)
{
    // Swallowed so that the page beneath doesn't scroll away under the spotlight.
    event->accept();
}

bool AppOnboardingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize && m_card) {
        setGeometry(m_host->rect());
        // The target moves with the host's layout, which settles after this event.
        QTimer::singleShot(0, this, [this] {
            measure();
            placeCard();
            update();
        });
    }
    // The event is observed, not consumed, so the host still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

} // namespace orvanta
