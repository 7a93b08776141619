/*
 * Lays out the bar shown while products are selected: a count, a button that selects the page, and
 * a row of bulk buttons that shares its place with a spinner. The bar holds no selection and runs
 * nothing itself; its owner pushes the state in through setCount and setBusy, and presses go out
 * as signals. Each bulk button is known by one name, which is its object name, the argument of
 * triggered and the key for button().
 */
#include "features/catalog/product_selection_bar.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>

namespace orvanta::catalog {

// The names are a contract: whoever handles triggered compares against these texts, and the
// constructor pairs them by position with its icons and tooltips.
const QStringList& ProductSelectionBar::buttonNames()
{
    static const QStringList names{QStringLiteral("printSelected"),  QStringLiteral("changePrices"),
                                   QStringLiteral("activateSelected"), QStringLiteral("draftSelected"),
                                   QStringLiteral("archiveSelected"), QStringLiteral("deleteSelected"),
                                   QStringLiteral("clearSelection")};
    return names;
}

ProductSelectionBar::ProductSelectionBar(QWidget* parent)
    : QFrame(parent)
{
    const AppColors& colors = AppContext::of(parent).colors();
    setObjectName(QStringLiteral("selectionBar"));
    // The selector names this one object because QLabel is a QFrame too; a plain QFrame rule would
    // paint the background and the round corners on the count as well.
    setStyleSheet(QStringLiteral("QFrame#selectionBar { background-color: %1; border-radius: 12px; }")
                      .arg(colors.secondaryContainer.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 8, 4);
    row->setSpacing(4);
    m_count = ui::label({}, ui::TextStyle::titleSmall, this);
    m_count->setObjectName(QStringLiteral("selectionCount"));
    m_count->setWordWrap(false);
    row->addWidget(m_count);
    m_page = ui::button(QStringLiteral("صفحه"), ui::ButtonKind::text, {}, this);
    m_page->setObjectName(QStringLiteral("selectPage"));
    connect(m_page, &QPushButton::clicked, this, &ProductSelectionBar::selectPage);
    row->addWidget(m_page);
    row->addStretch(1);

    // The spinner takes the buttons' place in a box as big as theirs: busy or
    // not, the bar keeps its size and the grid under it stays where it is.
    auto* place = new QWidget(this);
    // A stacked layout takes its size hint from the largest of its pages, which is what keeps the
    // place as wide as the buttons while the small spinner shows.
    m_place = new QStackedLayout(place);
    m_buttons = new QWidget(place);
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    const QStringList icons{QStringLiteral("print"),   QStringLiteral("price_change"),   QStringLiteral("check_circle"),
                            QStringLiteral("edit_note"), QStringLiteral("archive"), QStringLiteral("delete_forever"),
                            QStringLiteral("close")};
    const QStringList tooltips{QStringLiteral("چاپ بارکد اقلام انتخابی"), QStringLiteral("تغییر قیمت"),
                               QStringLiteral("فعال\u200cسازی"),          QStringLiteral("پیش\u200cنویس"),
                               QStringLiteral("بایگانی"),                QStringLiteral("حذف دائمی"),
                               QStringLiteral("لغو انتخاب")};
    // Names, icons and tooltips are read by the same index, so a new button needs an entry at the
    // same position in all three lists.
    for (int i = 0; i < buttonNames().size(); ++i) {
        const QString name = buttonNames().at(i);
        QToolButton* button = ui::iconButton(icons.at(i), tooltips.at(i), m_buttons);
        button->setObjectName(name);
        // Deleting for good is set apart by the error colour; the icon made by iconButton is
        // replaced.
        if (name == QLatin1String("deleteSelected"))
            button->setIcon(AppAssets::icon(icons.at(i), AppAssets::IconStyle::Outlined, colors.error));
        // The name is captured by value, as the local is gone when the click arrives.
        connect(button, &QToolButton::clicked, this, [this, name] { emit triggered(name); });
        buttons->addWidget(button);
    }
    m_place->addWidget(m_buttons);
    m_spinnerBox = new QWidget(place);
    auto* spinnerRow = new QHBoxLayout(m_spinnerBox);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ProgressRing(18, 2, m_spinnerBox);
    m_spinner->setObjectName(QStringLiteral("selectionSpinner"));
    spinnerRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_place->addWidget(m_spinnerBox);
    row->addWidget(place);
}

void ProductSelectionBar::setCount(int count)
{
    m_count->setText(AppFormatters::integer(count) + QStringLiteral(" انتخاب"));
}

void ProductSelectionBar::setBusy(bool busy)
{
    // The page button sits outside the stacked place and stays visible, so it has to be disabled
    // separately or the selection could grow during a bulk operation.
    m_place->setCurrentWidget(busy ? m_spinnerBox : m_buttons);
    m_page->setEnabled(!busy);
}

// Finds the button by the object name given in the constructor; an unknown name gives null.
QToolButton* ProductSelectionBar::button(const QString& name) const
{
    return m_buttons->findChild<QToolButton*>(name);
}

} // namespace orvanta::catalog
