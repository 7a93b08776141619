#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace orvanta {

class OnboardingController;

// Draws the current step of a running tour over a host widget: the host
// dimmed, the step's target cut out of the dimming, and the step's card
// beside it. A click anywhere on the dimming (the hole too) goes on to the
// next step, so the spotlighted element cannot be used while the tour runs.
class AppOnboardingOverlay final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppOnboardingOverlay)

public:
    static constexpr qreal dimOpacity = 0.62;
    static constexpr qreal maxTargetShare = 0.45;
    static constexpr qreal holePadding = 8;
    static constexpr qreal holeRadius = 12;
    static constexpr qreal margin = 16;
    static constexpr qreal minRoom = 140;
    static constexpr qreal maxCardWidth = 360;
    static constexpr int followMs = 150;

    // A child of host that covers it and follows its size. Draws nothing
    // until rebuild().
    AppOnboardingOverlay(OnboardingController& controller, QWidget* host);
    ~AppOnboardingOverlay() override;

    // Keeps an overlay over the host while the controller's tour runs and
    // draws it afresh on each of the controller's changes. Hosts pass their
    // whole page (or its window).
    static void attach(OnboardingController& controller, QWidget* host);
    // The overlay attach() shows over the host, or nullptr.
    static AppOnboardingOverlay* of(const QWidget* host);

    // Measures the current step's target and builds its card.
    void rebuild();

    // The spotlighted rectangle in the overlay's coordinates (before the
    // hole's padding); none for a centred card.
    std::optional<QRectF> spotlightRect() const { return m_rect; }
    QFrame* card() const { return m_card; }
    QLabel* counterLabel() const { return m_counter; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* bodyLabel() const { return m_body; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* skipButton() const { return m_skip; }

    // The part of a target's box (overlay coordinates) that gets the
    // spotlight: none when it lies outside the area or is taller than
    // maxTargetShare of its height.
    static std::optional<QRectF> targetRect(const QSizeF& area, const QRectF& box);
    // Where the card goes: below or above the rectangle where there is room,
    // else centred. insetTop and insetBottom are the system's insets.
    static QRectF cardRect(const QSizeF& area, const std::optional<QRectF>& rect, qreal naturalHeight,
                           qreal insetTop = 0, qreal insetBottom = 0);
    static qreal maxCardHeight(qreal areaHeight, qreal insetTop = 0, qreal insetBottom = 0);
    static qreal cardWidth(qreal areaWidth);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void measure();
    void buildCard();
    void placeCard();
    void follow();

    QPointer<OnboardingController> m_controller;
    QPointer<QWidget> m_host;
    std::optional<QRectF> m_rect;
    QPointer<QFrame> m_card;
    QWidget* m_cardContent = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_body = nullptr;
    QWidget* m_buttons = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_skip = nullptr;
    // The target moves when the page loads more above it or scrolls.
    QTimer* m_follow = nullptr;
};

} // namespace orvanta
