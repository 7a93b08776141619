#pragma once

#include "core/session/workspace_mode.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLabel;

namespace orvanta {

class AppIconView;

// One card of the mode chooser: icon, title, description, and a check mark
// when selected.
class WorkspaceModeCard final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkspaceModeCard)

public:
    WorkspaceModeCard(WorkspaceMode mode, const QString& icon, QWidget* parent = nullptr);

    WorkspaceMode mode() const { return m_mode; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QLabel* titleLabel() const { return m_title; }
    QLabel* descriptionLabel() const { return m_description; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColours();

    WorkspaceMode m_mode;
    bool m_selected = false;
    AppIconView* m_icon;
    QLabel* m_title;
    QLabel* m_description;
    AppIconView* m_check;
};

// The two-card chooser of a store's workspace mode (Instagram DMs only, or
// every feature). Texts are Persian in both languages.
class WorkspaceModeCards final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkspaceModeCards)

public:
    WorkspaceModeCards(WorkspaceMode selected, std::function<void(WorkspaceMode)> onChanged,
                       QWidget* parent = nullptr);

    WorkspaceMode selected() const { return m_selected; }
    // Shows another card as selected; does not call onChanged.
    void setSelected(WorkspaceMode mode);

    WorkspaceModeCard* card(WorkspaceMode mode) const;

private:
    WorkspaceMode m_selected;
    std::function<void(WorkspaceMode)> m_onChanged;
    WorkspaceModeCard* m_instagram;
    WorkspaceModeCard* m_full;
};

} // namespace orvanta
