#pragma once

#include "core/session/workspace_mode.h"
#include "features/shell/shell_destinations.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;

namespace orvanta::shell {

// Which menu entries lead somewhere; the shell hides the others.
using ShellNavFilter = std::function<bool(ShellNavId)>;

// One menu entry: the icon in a rounded 36 x 36 box, then the label.
class ShellNavTile final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellNavTile)

public:
    ShellNavTile(const ShellDestination& destination, bool selected, QWidget* parent = nullptr);

    const ShellDestination& destination() const { return m_destination; }
    ShellNavId navId() const { return m_destination.id; }
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ShellDestination m_destination;
    bool m_selected;
    bool m_hovered = false;
};

// The scrolling list of titled groups that both menus show.
class ShellNavList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShellNavList)

public:
    explicit ShellNavList(QWidget* parent = nullptr);

    // A group with its section title above a rounded panel of entries; a
    // channel-settings group gets the subsection captions. Entries the filter
    // refuses are left out, and so is a group left empty.
    void addGroup(const QString& title, const QList<ShellDestination>& destinations, int selectedIndex,
                  const ShellNavFilter& filter, const std::function<void(int index, ShellNavId id)>& onTap);
    void finish();

    QList<ShellNavTile*> tiles() const;
    // Section titles and subsection captions, in order.
    QStringList captions() const;

private:
    QWidget* m_content;
};

// The menu of narrow windows: the brand and the active store, then the groups.
class AppShellDrawer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppShellDrawer)

public:
    AppShellDrawer(const QString& storeName, bool canManage, WorkspaceMode workspaceMode,
                   std::function<void(ShellNavId)> onSelect, ShellNavFilter isAvailable = {},
                   QWidget* parent = nullptr);

    // The first user-perceived character of the trimmed name; "O" for a blank name.
    static QString initials(const QString& storeName);

    ShellNavList* list() const { return m_list; }
    QLabel* storeNameLabel() const { return m_storeName; }
    QLabel* avatarLabel() const { return m_avatar; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShellNavList* m_list;
    QLabel* m_storeName;
    QLabel* m_avatar;
};

// The menu of wide windows: the primary tabs under "Sales", then the groups.
class AppShellSidebar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppShellSidebar)

public:
    static constexpr int tabletWidth = 228;
    static constexpr int desktopWidth = 268;

    AppShellSidebar(int selectedIndex, bool canManage, WorkspaceMode workspaceMode,
                    std::function<void(int)> onPrimarySelected, std::function<void(ShellNavId)> onSelect,
                    ShellNavFilter isAvailable = {}, QWidget* parent = nullptr);

    ShellNavList* list() const { return m_list; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShellNavList* m_list;
};

} // namespace orvanta::shell
