#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPropertyAnimation;
class QPushButton;

namespace orvanta::channels {

// Five illustrated steps of connecting Instagram: what to change in the
// Instagram app first, then the connect button and Meta's consent. Its texts
// are Persian in either language. With onConnect the last step offers the
// connection (twice: in the step and in the navigation row).
class InstagramConnectWalkthrough final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramConnectWalkthrough)

public:
    static constexpr int stepCount = 5;

    explicit InstagramConnectWalkthrough(std::function<void()> onConnect, QWidget* parent = nullptr);

    int step() const { return m_step; }
    // Slides to a step (0 to 4); any other index is ignored.
    void goToStep(int index);

    QLabel* stepPill() const { return m_pill; }
    QPushButton* segment(int index) const { return m_segments[index]; }
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* connectButton() const { return m_connect; }
    // The connect button at the end of the last step; null without onConnect.
    QPushButton* stepConnectButton() const { return m_stepConnect; }
    QWidget* page(int index) const { return m_pages[index]; }

signals:
    void stepChanged(int step);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setStep(int step);
    void placeStrip();
    void refresh();

    std::function<void()> m_onConnect;
    int m_step = 0;
    int m_target = 0;
    QWidget* m_viewport = nullptr;
    QWidget* m_strip = nullptr;
    QPropertyAnimation* m_slide = nullptr;
    QList<QWidget*> m_pages;
    QList<QPushButton*> m_segments;
    QLabel* m_pill = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_connect = nullptr;
    QPushButton* m_stepConnect = nullptr;
};

} // namespace orvanta::channels
