#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace orvanta {

// A page's top bar: an optional back button at the start, the title, and
// action widgets at the end.
class AppBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppBar)

public:
    explicit AppBar(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    QLabel* titleLabel() const { return m_title; }

    // Shows the back button; without a callback it leaves the route the bar
    // stands in as the page's own back (Escape) does: through its question
    // when something typed would be lost.
    QToolButton* showBackButton(std::function<void()> onBack = {});
    QToolButton* backButton() const { return m_back; }

    void addActionWidget(QWidget* widget);
    // A widget before the title (a menu button), after the back button when there is one.
    void addLeadingWidget(QWidget* widget);

protected:
    void changeEvent(QEvent* event) override;

private:
    void goBack();
    void updateBackIcon();
    void updateTitleAlignment();

    QHBoxLayout* m_layout;
    QToolButton* m_back = nullptr;
    QLabel* m_title;
    QHBoxLayout* m_actions;
    std::function<void()> m_onBack;
};

} // namespace orvanta
