/*
 * Builds and paints the shell's two menus, a drawer and a sidebar, from one scrolling list of
 * grouped tiles. Each menu's constructor fills its list through addGroup, which drops the entries
 * the filter refuses and turns the rest into tiles that report clicks through callbacks. The
 * sidebar adds the primary tabs first, and both menus then share one helper that adds the
 * remaining groups and calls finish. Filter, labels and selection are read only during
 * construction, so a change in any of them needs a new menu. Tiles, panels and menu backgrounds
 * are drawn by hand with colours fetched from AppContext at each paint.
 */
#include "features/shell/shell_nav_menu.h"
#include "core/widgets/page_scroll_area.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/ui.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace orvanta::shell {

namespace {

// A 36 high icon box in a 44 high tile leaves 4 above and 4 below it.
constexpr int tileHeight = 44;
constexpr int tilePadding = 6;
constexpr int iconBox = 36;
constexpr int navIconSize = 20;
constexpr int panelRadius = 14;
constexpr int menuRadius = 16;

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// A rounded panel that holds one group's entries.
class NavPanel final : public QWidget
{
public:
    explicit NavPanel(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("shellNavPanel"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppColors& colors = AppContext::of(this).colors();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The 1 wide pen is centred on the path, so the half-pixel inset keeps the whole outline
        // inside the widget instead of clipping its outer half.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), panelRadius, panelRadius);
        painter.fillPath(path, colors.surface);
        painter.setPen(QPen(withAlpha(colors.outlineVariant, 0.6), 1));
        painter.drawPath(path);
    }
};

// One line of text that ends in an ellipsis when it does not fit; text()
// keeps the whole text.
class ElidedLabel final : public QLabel
{
public:
    using QLabel::QLabel;

    // A QLabel without word wrap asks for the width of its whole text as its minimum. Zero lets
    // the layout squeeze the label, and the paint below then shortens the text.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Replaces QLabel's own painting, so the text is drawn literally and the label's alignment
        // setting has no effect here. Shortening at paint time keeps up with each resize without
        // touching text().
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QRect area = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
        painter.drawText(area, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)), shown);
    }
};

// The name becomes the object name by which captions() finds these labels, so the names passed in
// addGroup and the ones compared there must stay the same.
QLabel* caption(const QString& text, const char* name, bool small, QWidget* parent)
{
    QLabel* label = ui::mutedLabel(text, small ? ui::TextStyle::labelSmall : ui::TextStyle::labelMedium, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(false);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// Paints a menu's background; the drawer rounds its inner corners.
void paintMenuBackground(QWidget* menu, bool roundEndCorners)
{
    const AppColors& colors = AppContext::of(menu).colors();
    QPainter painter(menu);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!roundEndCorners) {
        painter.fillRect(menu->rect(), colors.surfaceContainerLow);
        return;
    }
    // The end edge faces the page: right in left-to-right, left in right-to-left.
    const bool rtl = menu->layoutDirection() == Qt::RightToLeft;
    const QRectF r = menu->rect();
    QPainterPath path;
    // The rectangle reaches one radius past the start edge, where the widget clips it, so only the
    // end corners look round. In a 304 wide left-to-right menu it spans -16 to 304; in
    // right-to-left it spans 0 to 320.
    path.addRoundedRect(r.adjusted(rtl ? 0 : -menuRadius, 0, rtl ? menuRadius : 0, 0), menuRadius, menuRadius);
    painter.fillPath(path, colors.surfaceContainerLow);
}

} // namespace

ShellNavTile::ShellNavTile(const ShellDestination& destination, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , m_destination(destination)
    , m_selected(selected)
{
    setObjectName(QStringLiteral("shellNavTile"));
    // The text is stored on the button so that sizeHint, the tooltip and the paint all use the
    // same label. The tooltip shows it whole even where the paint shortens it.
    setText(destination.labelOf(AppContext::of(this).l10n()));
    setToolTip(text());
    setCursor(Qt::PointingHandCursor);
    // Focus comes by keyboard only: a mouse click does not take it, so clicking leaves no focus
    // ring behind.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ShellNavTile::sizeHint() const
{
    // The fixed part is 6 + 36 + 12 + 6 = 60, the same amount paintEvent takes off the width to
    // get the label's room. The two must change together.
    return {tilePadding * 2 + iconBox + 12 + fontMetrics().horizontalAdvance(text()), tileHeight};
}

QSize ShellNavTile::minimumSizeHint() const
{
    // Leaves the label out, so a tile may shrink to 48 wide and its text is shortened rather than
    // widening the menu.
    return {tilePadding * 2 + iconBox, tileHeight};
}

void ShellNavTile::enterEvent(QEnterEvent* event)
{
    // The tile paints itself without a style, so it has to remember the hover and ask for a
    // repaint on both enter and leave.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShellNavTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ShellNavTile::paintEvent(QPaintEvent*)
{
    const AppColors& colors = AppContext::of(this).colors();
    // Logging out is the one entry in error colours, and these win over the selected colours for
    // the box, icon and label.
    const bool danger = m_destination.id == ShellNavId::logout;
    const Qt::LayoutDirection dir = layoutDirection();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath background;
    background.addRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 10, 10);
    // Selection wins over hover and press, so a selected tile looks the same under the pointer.
    // Otherwise a press (0.10) shows stronger than a hover (0.06).
    if (m_selected)
        painter.fillPath(background, withAlpha(colors.secondaryContainer, 0.9));
    else if (m_hovered || isDown())
        painter.fillPath(background, withAlpha(colors.onSurface, isDown() ? 0.10 : 0.06));
    if (hasFocus()) {
        painter.setPen(QPen(colors.primary, 1.5));
        painter.drawPath(background);
    }

    // The rectangle is given for left-to-right and mirrored by visualRect. In a tile 244 wide and
    // 44 high the box starts at x 6, or at 244 - 6 - 36 = 202 in right-to-left; y is 4 in both.
    const QRect boxRect = QStyle::visualRect(dir, rect(), QRect(tilePadding, (height() - iconBox) / 2, iconBox, iconBox));
    QPainterPath box;
    box.addRoundedRect(QRectF(boxRect), 10, 10);
    painter.fillPath(box, danger ? withAlpha(colors.errorContainer, 0.7)
                                 : (m_selected ? colors.primaryContainer : colors.surfaceContainerHigh));
    const QColor iconColour = danger ? colors.error : (m_selected ? colors.onPrimaryContainer : colors.onSurfaceVariant);
    const QIcon icon = AppAssets::icon(m_destination.iconName(), AppAssets::IconStyle::Outlined, iconColour);
    // QRect::center() rounds down for an even size, which the + 1 makes up for. A box from x 6 has
    // its centre at 23, so the icon starts at 23 - 10 + 1 = 14, with 8 free on either side.
    const QRect iconRect(boxRect.center().x() - navIconSize / 2 + 1, boxRect.center().y() - navIconSize / 2 + 1, navIconSize, navIconSize);
    if (danger && dir == Qt::RightToLeft) {
        // The log-out arrow points towards the end edge.
        painter.save();
        // Moving the origin and scaling x by -1 flips the icon about its middle, so it stays in
        // its box. Without the restore afterwards the label would be drawn mirrored too.
        painter.translate(iconRect.center().x() * 2 + 1, 0);
        painter.scale(-1, 1);
        icon.paint(&painter, iconRect);
        painter.restore();
    } else {
        icon.paint(&painter, iconRect);
    }

    QFont font = this->font();
    if (m_selected)
        font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(danger ? colors.error : (m_selected ? colors.onSecondaryContainer : colors.onSurface));
    const int textStart = tilePadding + iconBox + 12;
    const QRect textRect = QStyle::visualRect(dir, rect(), QRect(textStart, 0, width() - textStart - tilePadding, height()));
    // Measured with the local font, not the widget's fontMetrics(), because a selected tile draws
    // in a heavier weight that usually needs more room.
    const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, int(QStyle::visualAlignment(dir, Qt::AlignLeft | Qt::AlignVCenter)), shown);
}

ShellNavList::ShellNavList(QWidget* parent)
    : QWidget(parent)
    , m_content(new QWidget)
{
    setObjectName(QStringLiteral("shellNavList"));
    auto* scroll = new PageScrollArea(this);
    scroll->setObjectName(QStringLiteral("shellNavScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so with no horizontal bar the tiles shrink and
    // shorten their labels instead of running out of sight.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The menu scrolls by wheel and follows the focus; a bar of its own stood
    // beside the page's, two vertical bars side by side.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An unfilled viewport lets the background painted by the surrounding menu show through.
    scroll->viewport()->setAutoFillBackground(false);
    // This layout has to exist before addGroup or finish runs, since both cast the content's
    // layout to QVBoxLayout unchecked.
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(12, 8, 12, 16);
    column->setSpacing(4);
    // The scroll area takes ownership of the content here, which was created without a parent.
    scroll->setWidget(m_content);
    // setWidget turns the fill on; the menu paints its own background.
    m_content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void ShellNavList::addGroup(const QString& title, const QList<ShellDestination>& destinations, int selectedIndex,
                            const ShellNavFilter& filter,
                            const std::function<void(int index, ShellNavId id)>& onTap)
{
    // Keeps positions in the full list, not in the filtered one, so selectedIndex and the index
    // given to onTap mean the same as for the caller. If entry 1 of four is refused, shown is 0,
    // 2, 3 and a click on the second tile reports 2. An empty filter accepts every entry.
    QList<int> shown;
    for (int i = 0; i < destinations.size(); ++i) {
        if (!filter || filter(destinations[i].id))
            shown.append(i);
    }
    if (shown.isEmpty())
        return;

    auto* column = static_cast<QVBoxLayout*>(m_content->layout());
    // The extra gap goes between groups only; the first one starts at the content's top margin.
    if (column->count() > 0)
        column->addSpacing(10);
    auto* heading = caption(title, "shellNavSectionTitle", false, m_content);
    heading->setContentsMargins(8, 0, 8, 2);
    column->addWidget(heading);

    auto* panel = new NavPanel(m_content);
    auto* entries = new QVBoxLayout(panel);
    entries->setContentsMargins(4, 4, 4, 4);
    entries->setSpacing(0);
    std::optional<ShellChannelSubsection> lastSubsection;
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    for (const int i : shown) {
        const ShellDestination& destination = destinations[i];
        // A caption appears where the subsection changes, so shared, shared, bots gives one before
        // the first entry and one before the third. Entries of one subsection must therefore be
        // adjacent in the list, or its caption repeats.
        if (destination.subsection && destination.subsection != lastSubsection) {
            auto* sub = caption(ShellNavSectionLabel::localize(*destination.subsection, l10n), "shellNavSubsection", true, panel);
            sub->setContentsMargins(10, entries->count() > 0 ? 8 : 4, 10, 2);
            entries->addWidget(sub);
        }
        lastSubsection = destination.subsection;
        // A selectedIndex of -1 matches no position, which leaves the whole group unselected.
        auto* tile = new ShellNavTile(destination, i == selectedIndex, panel);
        const ShellNavId id = destination.id;
        // The callback, index and id are captured by value because the caller's list and function
        // may be gone by the time of a click. onTap itself is called without a check, so it must
        // not be empty; optional callbacks are tested inside the functions passed in.
        connect(tile, &QAbstractButton::clicked, this, [onTap, i, id] { onTap(i, id); });
        entries->addWidget(tile);
    }
    column->addWidget(panel);
}

void ShellNavList::finish()
{
    // The stretch takes up spare height so that short menus stay at the top. Call this once, after
    // the last addGroup: a group added later would land below the stretch.
    static_cast<QVBoxLayout*>(m_content->layout())->addStretch(1);
}

QList<ShellNavTile*> ShellNavList::tiles() const
{
    return m_content->findChildren<ShellNavTile*>();
}

QStringList ShellNavList::captions() const
{
    QStringList out;
    // The search goes through the whole object tree, since subsection captions are children of the
    // panels, and the object names keep other labels out.
    for (const QLabel* label : m_content->findChildren<QLabel*>()) {
        if (label->objectName() == u"shellNavSectionTitle" || label->objectName() == u"shellNavSubsection")
            out.append(label->text());
    }
    return out;
}

namespace {

// The groups below the primary list, shared by both menus.
void addSecondaryGroups(ShellNavList* list, bool canManage, WorkspaceMode mode, const ShellNavFilter& filter,
                        const std::function<void(ShellNavId)>& onSelect)
{
    const AppLocalizations& l10n = AppContext::of(list).l10n();
    for (const ShellNavGroup& group : AppShellDestinations::groupsFor(canManage, mode)) {
        // No entry here can be shown as selected, hence the -1, and the index is dropped because
        // only the id matters to onSelect. An empty onSelect makes clicks do nothing.
        list->addGroup(ShellNavSectionLabel::localize(group.section, l10n), group.destinations, -1, filter,
                       [onSelect](int, ShellNavId id) {
                           if (onSelect)
                               onSelect(id);
                       });
    }
    // Closes the list, so anything that belongs above these groups has to be added before this
    // helper runs.
    list->finish();
}

} // namespace

AppShellDrawer::AppShellDrawer(const QString& storeName, bool canManage, WorkspaceMode workspaceMode,
                               std::function<void(ShellNavId)> onSelect, ShellNavFilter isAvailable, QWidget* parent)
    : QWidget(parent)
    , m_list(new ShellNavList(this))
{
    setObjectName(QStringLiteral("appShellDrawer"));
    const AppColors& colors = AppContext::of(this).colors();
    const AppLocalizations& l10n = AppContext::of(this).l10n();

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("shellDrawerHeader"));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 20, 16, 8);
    headerColumn->setSpacing(14);
    headerColumn->addWidget(AppLogo::wordmark(26, header), 0, Qt::AlignLeading);

    auto* storeBox = new NavPanel(header);
    auto* storeRow = new QHBoxLayout(storeBox);
    storeRow->setContentsMargins(12, 10, 12, 10);
    storeRow->setSpacing(12);
    m_avatar = new QLabel(initials(storeName), storeBox);
    m_avatar->setObjectName(QStringLiteral("shellDrawerAvatar"));
    // Without this, QLabel's automatic detection could treat text that looks like markup as rich
    // text.
    m_avatar->setTextFormat(Qt::PlainText);
    m_avatar->setAlignment(Qt::AlignCenter);
    m_avatar->setFixedSize(36, 36);
    // A radius of 18 is half the fixed 36 side, which makes a circle. The colours are written into
    // the style sheet as text, so unlike the painted parts they stay as they were at construction.
    m_avatar->setStyleSheet(QStringLiteral("background-color: %1; color: %2; border-radius: 18px; font-weight: 600;")
                                .arg(colors.primaryContainer.name(), colors.onPrimaryContainer.name()));
    m_storeName = new ElidedLabel(storeName, storeBox);
    m_storeName->setObjectName(QStringLiteral("shellDrawerStoreName"));
    m_storeName->setTextFormat(Qt::PlainText);
    ui::setTextStyle(m_storeName, ui::TextStyle::titleSmall);
    // The name's length is ignored for the row's width: it gets what the avatar leaves, and a long
    // name ends in an ellipsis instead of widening the drawer.
    m_storeName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QLabel* active = ui::mutedLabel(l10n.pick(QStringLiteral("فروشگاه فعال"), QStringLiteral("Active store")),
                                    ui::TextStyle::labelSmall, storeBox);
    active->setObjectName(QStringLiteral("shellDrawerActiveCaption"));
    active->setWordWrap(false);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(m_storeName);
    names->addWidget(active);
    storeRow->addWidget(m_avatar);
    storeRow->addLayout(names, 1);
    headerColumn->addWidget(storeBox);

    addSecondaryGroups(m_list, canManage, workspaceMode, isAvailable, onSelect);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    // The list takes all height left under the header, so the header stays in place while the
    // groups scroll.
    column->addWidget(m_list, 1);
}

QString AppShellDrawer::initials(const QString& storeName)
{
    const QString name = storeName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("O");
    // Cutting at a grapheme boundary keeps a surrogate pair or a letter with combining marks
    // whole, where left(1) could split it. For a name starting with a plain N the boundary is 1;
    // for one starting with a two-unit emoji it is 2.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : 1);
}

void AppShellDrawer::paintEvent(QPaintEvent*)
{
    paintMenuBackground(this, true);
}

AppShellSidebar::AppShellSidebar(int selectedIndex, bool canManage, WorkspaceMode workspaceMode,
                                 std::function<void(int)> onPrimarySelected, std::function<void(ShellNavId)> onSelect,
                                 ShellNavFilter isAvailable, QWidget* parent)
    : QWidget(parent)
    , m_list(new ShellNavList(this))
{
    setObjectName(QStringLiteral("appShellSidebar"));
    const AppLocalizations& l10n = AppContext::of(this).l10n();
    // The tabs are always there; their pages show a placeholder until built.
    m_list->addGroup(ShellNavSectionLabel::localize(ShellNavSection::primary, l10n),
                     AppShellDestinations::primaryFor(workspaceMode), selectedIndex, {},
                     [onPrimarySelected](int index, ShellNavId) {
                         if (onPrimarySelected)
                             onPrimarySelected(index);
                     });
    addSecondaryGroups(m_list, canManage, workspaceMode, isAvailable, onSelect);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_list);
}

void AppShellSidebar::paintEvent(QPaintEvent*)
{
    paintMenuBackground(this, false);
}

} // namespace orvanta::shell
