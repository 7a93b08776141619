#pragma once

#include <QFrame>

#include <functional>

class QLabel;

namespace orvanta {
class AppIconView;
} // namespace orvanta

namespace orvanta::channels {

// An entry row of the channels hub: an icon, a title over its subtitle and a
// chevron. Without an action it is disabled (muted, deaf to clicks); with one
// a click, Enter or Space runs it.
class NavTile final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavTile)

public:
    NavTile(const QString& icon, const QString& title, const QString& subtitle, std::function<void()> action,
            QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    AppIconView* icon() const { return m_icon; }
    AppIconView* chevron() const { return m_chevron; }
    bool hasAction() const { return bool(m_action); }
    // Runs the action as a click does (when enabled).
    void activate();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> m_action;
    AppIconView* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
    AppIconView* m_chevron;
};

} // namespace orvanta::channels
