/*
 * Declares a fixed-size ring widget whose animation follows its show and hide events.
 */
#pragma once

#include <QWidget>

class QTimer;

namespace orvanta {

// An indeterminate circular progress indicator. It only animates while shown.
class ProgressRing final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressRing)

public:
    explicit ProgressRing(int diameter = 36, qreal strokeWidth = 4, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    bool isAnimating() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    qreal m_stroke;
    // Invalid until setColor() is given a valid colour; painting then falls back to the palette's
    // highlight.
    QColor m_color;
    // In degrees, from 0 to 354 in steps of 6.
    int m_angle = 0;
    QTimer* m_timer;
};

} // namespace orvanta
