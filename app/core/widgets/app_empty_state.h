#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace orvanta {

class AppIconView;

// A centred "nothing here" view: icon, message and up to two actions.
class AppEmptyState final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppEmptyState)

public:
    // A button appears only when both its label and its callback are given.
    struct Action
    {
        QString label;
        std::function<void()> onPressed;
        bool isComplete() const { return !label.isEmpty() && bool(onPressed); }
    };

    AppEmptyState(const QString& message, const QString& iconName, Action action = {}, Action secondAction = {},
                  QWidget* parent = nullptr);

    AppIconView* icon() const { return m_icon; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* actionButton() const { return m_action; }
    QPushButton* secondActionButton() const { return m_second; }

private:
    AppIconView* m_icon;
    QLabel* m_message;
    QPushButton* m_action = nullptr;
    QPushButton* m_second = nullptr;
};

} // namespace orvanta
