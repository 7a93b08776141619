/*
 * Builds one row of controls (search field, filter button, sort button, tools button) and turns
 * what the user does with them into the toolbar's own signals. It runs no search, filter or sort
 * itself: whoever listens does the work and passes state back through the setters. The sort menu
 * has fixed items whose check marks are refreshed on opening, while the tools menu is handed out
 * on each opening to be filled. A private style gives the items of that tools menu one height.
 */
#include "features/catalog/products_toolbar.h"

#include "core/widgets/app_assets.h"
#include "core/widgets/app_filter_button.h"
#include "core/widgets/app_style.h"
#include "core/widgets/search_field.h"
#include "core/widgets/ui.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QToolButton>

namespace orvanta::catalog {

namespace {

// Searches go out in the query string: a longer text is no search anyone types.
constexpr int searchMaxLength = 200;

// The app's style with menu items of one fixed height (separators keep
// theirs). The style sheet leaves an item's size to the style under it.
class MenuItemHeightStyle final : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the style passed to it, so the AppStyle made here is deleted
    // together with this one.
    explicit MenuItemHeightStyle(int height)
        : QProxyStyle(new AppStyle)
        , m_height(height)
    {
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override
    {
        // The base style measures first, so the width still fits the text and only the height is
        // replaced: with a height of 48, an item measured as 120 by 30 becomes 120 by 48.
        QSize fitted = QProxyStyle::sizeFromContents(type, option, size, widget);
        // The cast gives null when the option is missing or of another type, hence the check for
        // item below.
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type == CT_MenuItem && item && item->menuItemType != QStyleOptionMenuItem::Separator)
            fitted.setHeight(m_height);
        return fitted;
    }

private:
    int m_height;
};

} // namespace

ProductsToolbar::ProductsToolbar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("productsToolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    m_search = new SearchField(QStringLiteral("جستجوی نام محصول"), this);
    m_search->setObjectName(QStringLiteral("productSearch"));
    m_search->setMaxLength(searchMaxLength);
    m_scan = m_search->addAction(AppAssets::icon(QStringLiteral("qr_code_scanner")), QLineEdit::TrailingPosition);
    m_scan->setObjectName(QStringLiteral("searchScan"));
    m_scan->setToolTip(QStringLiteral("اسکن بارکد"));
    // Hidden until setScanAvailable(true) is called.
    m_scan->setVisible(false);
    connect(m_scan, &QAction::triggered, this, &ProductsToolbar::scanRequested);
    connect(m_search, &SearchField::clearRequested, this, &ProductsToolbar::clearRequested);
    // textChanged also fires when code sets the text, unlike textEdited. Code that must not start
    // a search goes through setSearchSilently.
    connect(m_search, &QLineEdit::textChanged, this, &ProductsToolbar::searchEdited);
    row->addWidget(m_search, 1);

    m_filter = new AppFilterButton(0, [this] { emit filtersRequested(); }, this);
    m_filter->setObjectName(QStringLiteral("filterButton"));
    row->addWidget(m_filter);

    m_sortButton = ui::iconButton(QStringLiteral("sort"), QStringLiteral("مرتب\u200cسازی"), this);
    m_sortButton->setObjectName(QStringLiteral("sortButton"));
    m_sortMenu = new QMenu(m_sortButton);
    m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
    // An action group is exclusive by default, so checking one sort unchecks the one before.
    auto* group = new QActionGroup(m_sortMenu);
    for (ProductSort sort : productSorts()) {
        QAction* action = m_sortMenu->addAction(productSortLabel(sort));
        action->setCheckable(true);
        action->setData(int(sort));
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, sort] { emit sortChosen(sort); });
    }
    // setSort only stores the value, so the marks are brought in line with m_sort here. This also
    // corrects a mark that a click moved without setSort following. setChecked does not emit
    // triggered, so opening the menu never sends sortChosen.
    connect(m_sortMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* action : m_sortMenu->actions())
            action->setChecked(action->data().toInt() == int(m_sort));
    });
    m_sortButton->setMenu(m_sortMenu);
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(m_sortButton);

    m_tools = ui::iconButton(QStringLiteral("more_vert"), QStringLiteral("بیشتر"), this);
    m_tools->setObjectName(QStringLiteral("toolsButton"));
    m_toolsMenu = new QMenu(m_tools);
    m_toolsMenu->setObjectName(QStringLiteral("toolsMenu"));
    auto* itemHeight = new MenuItemHeightStyle(toolsItemHeight);
    // QWidget::setStyle does not take ownership; the menu as parent deletes the style.
    itemHeight->setParent(m_toolsMenu);
    m_toolsMenu->setStyle(itemHeight);
    // aboutToShow comes before the menu is on screen, so a directly connected listener has its
    // items in place in time.
    connect(m_toolsMenu, &QMenu::aboutToShow, this, [this] { emit toolsMenuRequested(m_toolsMenu); });
    m_tools->setMenu(m_toolsMenu);
    m_tools->setPopupMode(QToolButton::InstantPopup);
    row->addWidget(m_tools);
}

QAction* ProductsToolbar::clearAction() const
{
    return m_search->clearAction();
}

void ProductsToolbar::setSearchSilently(const QString& text)
{
    m_search->setTextSilently(text);
}

void ProductsToolbar::setScanAvailable(bool available)
{
    m_scan->setVisible(available);
}

} // namespace orvanta::catalog
