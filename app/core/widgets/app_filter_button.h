#pragma once

#include <QToolButton>

#include <functional>

namespace orvanta {

// The filter icon button of list pages: with active filters, the filled icon
// in the primary colour and a badge with their count; without, the outlined icon.
class AppFilterButton final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppFilterButton)

public:
    explicit AppFilterButton(int activeCount = 0, std::function<void()> onPressed = {}, QWidget* parent = nullptr);

    void setActiveCount(int count);
    int activeCount() const { return m_count; }
    // The badge as shown ("" when there is none).
    QString badgeText() const;
    bool isFilledIcon() const { return m_count > 0; }
    // Where the badge is painted: beside the funnel's top end corner, clear of
    // its drawing (empty when there is no badge).
    QRect badgeRect() const;
    // The part of the icon the funnel covers.
    QRect glyphRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateIcon();

    int m_count = 0;
};

} // namespace orvanta
