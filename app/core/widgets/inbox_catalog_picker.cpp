/*
 * Lets the user search products and categories and pick one, or tick several products in showcase
 * mode. Typing, the category filter and a retry all lead to reload(), which launches load(); the
 * answers land in m_products and m_categories, and PageState's change signal runs render(). Ticked
 * ids are kept in m_selected and their records in m_selectedRecords, so a choice survives a new
 * search. A pick ends in finish(), which writes the shared result before closing the sheet, and
 * showPicker() reads it once the sheet has closed.
 */
#include "core/widgets/inbox_catalog_picker.h"

#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/timings.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/row_image_cache.h"
#include "core/widgets/row_painter.h"
#include "core/widgets/sheet_dialog.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace orvanta {

namespace {

constexpr int thumbSide = 44;
constexpr int rowPadding = 10;
constexpr int sidePadding = 16;
constexpr int iconSide = 22;
constexpr int filterTouch = 36;
// load() asks for a single page of this size; products beyond it are reached by narrowing the
// search.
constexpr int perPage = 30;
constexpr QSize dialogSize(560, 620);

// The list of an answer: "data" as a list, or the "data" of a paged "data".
Json listOf(const Json& answer)
{
    const Json& data = json::field(answer, "data");
    const Json& list = data.is_object() ? json::field(data, "data") : data;
    // An answer of any other shape ends as an empty array. Entries that are not objects are
    // dropped, so {"data":{"data":[{"id":1},5]}} gives one record.
    Json out = Json::array();
    if (list.is_array()) {
        for (const Json& item : list) {
            if (item.is_object())
                out.push_back(item);
        }
    }
    return out;
}

QString nameOf(const Json& record)
{
    return json::text(record, "name");
}

} // namespace

namespace catalog_picker {

std::optional<qint64> productId(const Json& product)
{
    // A product without a whole-number id can still be listed, but pickProduct() ignores it.
    return json::wholePart(json::field(product, "id"));
}

QString thumbnailUrl(const Json& product)
{
    const Json& images = json::field(product, "images");
    // The first image decides, even when its url is blank; "primary_image" is read only when
    // "images" is missing, empty or not a list. An empty result makes paintRow() draw the icon
    // instead.
    if (images.is_array() && !images.empty())
        return json::text(images.front(), "url").trimmed();
    const Json& primary = json::field(product, "primary_image");
    if (primary.is_object())
        return json::text(primary, "url").trimmed();
    return {};
}

QString priceText(const Json& product)
{
    const std::optional<double> low = json::number(json::field(product, "min_price"));
    if (!low)
        return {};
    const std::optional<double> high = json::number(json::field(product, "max_price"));
    const QString money = AppFormatters::money(*low);
    // The "from" prefix appears only for a real range: prices 100 and 250 show it before 100,
    // while 100 and 100 show the plain amount.
    return high && *high > *low ? QStringLiteral("از ") + money : money;
}

bool inStock(const Json& product)
{
    const Json& stock = json::field(product, "in_stock");
    // JSON true and the number 1 are different types and do not compare equal, so each has its own
    // test. Anything else, such as the text "1", counts as out of stock.
    return stock == true || (stock.is_number() && stock == 1);
}

QString productSubtitle(const Json& product)
{
    const QString stock = inStock(product) ? QStringLiteral("موجود") : QStringLiteral("ناموجود");
    const QString price = priceText(product);
    return price.isEmpty() ? stock : AppFormatters::joined({price, stock});
}

QString categorySubtitle(const Json& category)
{
    // A missing or unreadable count is shown as zero.
    return AppFormatters::integer(json::wholePart(json::field(category, "products_count")).value_or(0)) + QStringLiteral(" محصول");
}

} // namespace catalog_picker

// ---- rows ----

CatalogProductRowDelegate::CatalogProductRowDelegate(QWidget* view, bool showcase)
    : RecordRowDelegate(view)
    , m_images(new RowImageCache(view, 120))
    , m_showcase(showcase)
{
    // The delegate becomes the owner, so the cache is deleted together with the one object here
    // that paints from it.
    m_images->setParent(this);
}

int CatalogProductRowDelegate::rowHeight(const Json&, int) const
{
    const AppTextStyles& text = row_paint::textStyles(this);
    const int content = row_paint::lineHeight(text.bodyLarge.font) + 2 + row_paint::lineHeight(text.bodySmall.font);
    // Neither the record nor the width matters, so the rows are equally tall. The last 1 is for
    // the divider that paintRow() draws on the bottom line: with text lines of 24 and 16 the
    // height is 20 + 44 + 1 = 65.
    return 2 * rowPadding + qMax(thumbSide, content) + 1;
}

void CatalogProductRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                         const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const AppTextStyles& text = row_paint::textStyles(this);
    const bool rtl = state.rightToLeft;
    // Selection wins over hover, so a ticked row keeps its colour under the pointer.
    if (state.selected)
        painter->fillRect(rect, c.secondaryContainer);
    else if (state.hovered || state.pressed || state.focused)
        painter->fillRect(rect, c.surfaceContainerHigh);
    // RowLine hands out space from both ends, and whatever is left goes to the texts. The order of
    // the take and skip calls below therefore is the layout of the row.
    row_paint::RowLine line(rect.adjusted(sidePadding, 0, -sidePadding, -1), rtl);

    const QRect thumb = line.takeStart(thumbSide, thumbSide);
    line.skipStart(12);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(thumb), 8, 8);
    const QString url = catalog_picker::thumbnailUrl(record);
    // The side is asked for in device pixels to stay sharp: 44 at a ratio of 1.5 asks for 66.
    const QImage image = url.isEmpty() ? QImage() : m_images->image(url, int(thumbSide * view->devicePixelRatioF()));
    if (!image.isNull()) {
        // The clip lasts until the restore() after this block; without that, the texts and the end
        // icon would be cut to the thumbnail.
        painter->setClipPath(rounded);
        painter->drawImage(QRectF(thumb), image);
    } else {
        painter->fillPath(rounded, c.primaryContainer);
        // Ends the antialiasing set for the rounded shape, then saves again so that the restore()
        // after the block still has its partner.
        painter->restore();
        painter->save();
        row_paint::drawIcon(painter, thumb.adjusted(11, 11, -11, -11), QStringLiteral("inventory_2"), 22, c.onPrimaryContainer);
    }
    painter->restore();

    const QRect end = line.takeEnd(iconSide, iconSide);
    // In showcase mode a tap ticks the row, so its end holds a check mark; otherwise a chevron
    // points in the reading direction.
    if (m_showcase) {
        const bool selected = state.selected;
        row_paint::drawIcon(painter, end, selected ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"), iconSide,
                            selected ? c.primary : c.outline, selected ? AppAssets::IconStyle::Filled : AppAssets::IconStyle::Outlined);
    } else {
        row_paint::drawIcon(painter, end, rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"), iconSide, c.onSurfaceVariant);
    }
    line.skipEnd(8);

    const QRect texts = line.rest();
    const int first = row_paint::lineHeight(text.bodyLarge.font);
    const int second = row_paint::lineHeight(text.bodySmall.font);
    // Centres the two lines as one block with a gap of 2: an area 64 high with lines of 24 and 16
    // leaves 22, so the block starts 11 down.
    int y = texts.top() + (texts.height() - first - 2 - second) / 2;
    row_paint::text(painter, QRect(texts.left(), y, texts.width(), first), nameOf(record), text.bodyLarge.font, c.onSurface);
    y += first + 2;
    row_paint::text(painter, QRect(texts.left(), y, texts.width(), second), catalog_picker::productSubtitle(record), text.bodySmall.font,
                    catalog_picker::inStock(record) ? c.onSurfaceVariant : c.error);
    painter->setPen(c.outlineVariant);
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
}

// Speaks the subtitle that is painted, so the stock is told in words and not only by the error
// colour.
QString CatalogProductRowDelegate::accessibleText(const Json& record) const
{
    return nameOf(record) + QStringLiteral("، ") + catalog_picker::productSubtitle(record);
}

int CatalogCategoryRowDelegate::rowHeight(const Json&, int) const
{
    const AppTextStyles& text = row_paint::textStyles(this);
    return 2 * rowPadding + qMax(filterTouch, row_paint::lineHeight(text.bodyLarge.font) + 2 + row_paint::lineHeight(text.bodySmall.font)) + 1;
}

// Gives the square of the filter button by the same steps from the row's end that paintRow()
// takes: chevron, gap of 4, then the square. A change to one must be made in the other, or clicks
// will miss the drawn icon.
QRect CatalogCategoryRowDelegate::filterRect(const QRect& row, bool rightToLeft)
{
    row_paint::RowLine line(row.adjusted(sidePadding, 0, -sidePadding, -1), rightToLeft);
    line.takeEnd(iconSide);
    line.skipEnd(4);
    return line.takeEnd(filterTouch, filterTouch);
}

RecordRowPart CatalogCategoryRowDelegate::partAt(const Json&, const QRect& rect, const QPoint& pos, bool rightToLeft) const
{
    // The whole touch square counts, not just the icon in it; the rest of the row is the body.
    return filterRect(rect, rightToLeft).contains(pos) ? filterPart : RecordRowPart::body;
}

void CatalogCategoryRowDelegate::paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                                          const QWidget* view) const
{
    const AppColors& c = AppContext::of(view).colors();
    const AppTextStyles& text = row_paint::textStyles(this);
    const bool rtl = state.rightToLeft;
    if (state.hovered || state.pressed || state.focused)
        painter->fillRect(rect, c.surfaceContainerHigh);
    row_paint::RowLine line(rect.adjusted(sidePadding, 0, -sidePadding, -1), rtl);
    row_paint::drawIcon(painter, line.takeStart(iconSide, iconSide), QStringLiteral("folder"), iconSide, c.primary);
    line.skipStart(12);
    row_paint::drawIcon(painter, line.takeEnd(iconSide, iconSide), rtl ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"),
                        iconSide, c.onSurfaceVariant);
    line.skipEnd(4);
    const QRect filter = line.takeEnd(filterTouch, filterTouch);
    // The 36 wide square less 7 on either side leaves the 22 of the icon.
    row_paint::drawIcon(painter, filter.adjusted(7, 7, -7, -7), QStringLiteral("filter_alt"), 22, c.onSurfaceVariant);
    line.skipEnd(8);
    const QRect texts = line.rest();
    const int first = row_paint::lineHeight(text.bodyLarge.font);
    const int second = row_paint::lineHeight(text.bodySmall.font);
    int y = texts.top() + (texts.height() - first - 2 - second) / 2;
    row_paint::text(painter, QRect(texts.left(), y, texts.width(), first), nameOf(record), text.bodyLarge.font, c.onSurface);
    row_paint::text(painter, QRect(texts.left(), y + first + 2, texts.width(), second), catalog_picker::categorySubtitle(record),
                    text.bodySmall.font, c.onSurfaceVariant);
    painter->setPen(c.outlineVariant);
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
}

QString CatalogCategoryRowDelegate::accessibleText(const Json& record) const
{
    return nameOf(record) + QStringLiteral("، ") + catalog_picker::categorySubtitle(record);
}

// ---- the picker ----

InboxCatalogPicker::InboxCatalogPicker(SessionState& session, Options options, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_options(std::move(options))
    , m_state(new PageState(this))
    , m_debounce(new QTimer(this))
{
    // Has to come before the tabs are decided below: a showcase has no category tab, whatever the
    // caller set.
    if (m_options.vitrineMode)
        m_options.productOnly = true;
    setObjectName(QStringLiteral("inboxCatalogPicker"));
    // Its texts are Persian in either language: it reads right to left in either.
    ui::rightToLeft(this);
    // Repeated ids are dropped and the first order is kept, which is also the order
    // selectedProducts() returns.
    for (const qint64 id : m_options.initialSelectedIds) {
        if (!m_selected.contains(id))
            m_selected << id;
    }
    const bool showcase = m_options.vitrineMode;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(sidePadding, 0, 8, 0);
    m_title = ui::label(showcase ? QStringLiteral("ویترین محصولات") : QStringLiteral("ارسال از کاتالوگ"), ui::TextStyle::titleMedium, this);
    // The window it opens in is named after it.
    setWindowTitle(m_title->text());
    m_close = ui::iconButton(QStringLiteral("close"), QStringLiteral("بستن"), this);
    m_close->setObjectName(QStringLiteral("catalogPickerClose"));
    header->addWidget(m_title, 1);
    header->addWidget(m_close);
    column->addLayout(header);
    // Passes no value, unlike finish(); showPicker() takes a pick only from a sheet that closed
    // with a valid one.
    connect(m_close, &QToolButton::clicked, this, [this] { closeSheet(this); });

    if (showcase) {
        m_counter = ui::mutedLabel({}, ui::TextStyle::bodyMedium, this);
        m_counter->setObjectName(QStringLiteral("catalogPickerCounter"));
        m_counter->setContentsMargins(sidePadding, 0, sidePadding, 0);
        column->addWidget(m_counter);
    }

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(sidePadding, 0, sidePadding, 0);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("catalogPickerSearch"));
    m_search->setPlaceholderText(QStringLiteral("جستجوی محصول یا دسته…"));
    m_search->addAction(ui::buttonGlyph(QStringLiteral("search"), AppContext::of(this).colors().onSurfaceVariant, layoutDirection()),
                        QLineEdit::LeadingPosition);
    m_clearFilter = ui::iconButton(QStringLiteral("filter_alt_off"), QStringLiteral("حذف فیلتر دسته"), this);
    m_clearFilter->setObjectName(QStringLiteral("catalogPickerClearFilter"));
    m_clearFilter->hide();
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_clearFilter);
    column->addLayout(searchRow);
    connect(m_clearFilter, &QToolButton::clicked, this, &InboxCatalogPicker::clearCategoryFilter);

    m_productList = new RecordListView(this);
    m_productList->setObjectName(QStringLiteral("catalogPickerProducts"));
    m_productList->setRowDelegate(new CatalogProductRowDelegate(m_productList, showcase));
    // The model reads ids by the same rule as pickProduct(), so the ids handed to setSelectedIds()
    // match those in m_selected.
    m_productList->records()->setIdReader(&catalog_picker::productId);
    connect(m_productList, &RecordListView::rowActivated, this, [this](int row) {
        launch(this, pickProduct(m_productList->records()->record(row)), {.context = QStringLiteral("pick product")});
    });

    // Without the tabs, m_tabs and m_categoryList are not created, so code shared by both forms
    // tests them before use.
    const bool plain = !m_options.productOnly;
    if (plain) {
        m_tabs = new QTabBar(this);
        m_tabs->setObjectName(QStringLiteral("catalogPickerTabs"));
        m_tabs->addTab(QStringLiteral("محصولات"));
        m_tabs->addTab(QStringLiteral("دسته\u200Cها"));
        m_tabs->setExpanding(true);
        m_tabs->setDrawBase(true);
        column->addWidget(m_tabs);
        m_categoryList = new RecordListView(this);
        m_categoryList->setObjectName(QStringLiteral("catalogPickerCategories"));
        m_categoryList->setRowDelegate(new CatalogCategoryRowDelegate(m_categoryList));
        connect(m_categoryList, &RecordListView::rowActivated, this,
                [this](int row) { pickCategory(m_categoryList->records()->record(row)); });
        // Only the filter button is handled here; picking the category itself comes through
        // rowActivated.
        connect(m_categoryList, &RecordListView::rowPartClicked, this, [this](int row, int part) {
            if (part == int(CatalogCategoryRowDelegate::filterPart))
                filterByCategory(m_categoryList->records()->record(row));
        });
    }
    m_pages = new QStackedWidget(this);
    // The page order must match the tab order, because the tab index goes straight to the stack
    // and filterByCategory() counts on products being index 0.
    m_pages->addWidget(m_productList);
    if (m_categoryList)
        m_pages->addWidget(m_categoryList);
    column->addWidget(m_pages, 1);
    if (m_tabs)
        connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    if (showcase) {
        m_confirm = ui::button({}, ui::ButtonKind::filled, QStringLiteral("check"), this);
        m_confirm->setObjectName(QStringLiteral("catalogPickerConfirm"));
        auto* footer = new QHBoxLayout;
        footer->setContentsMargins(sidePadding, 0, sidePadding, 0);
        footer->addWidget(m_confirm, 1);
        column->addLayout(footer);
        connect(m_confirm, &QPushButton::clicked, this, &InboxCatalogPicker::confirm);
    }

    // Labels start where the app's language starts; these Persian ones start at the right.
    for (QLabel* label : findChildren<QLabel*>()) {
        // Only labels fixed to the absolute left are turned, and their vertical alignment is kept.
        // This runs once, after the picker's labels exist; the heading made later in pickProduct()
        // sets its own alignment.
        const Qt::Alignment at = label->alignment();
        if ((at & Qt::AlignAbsolute) && (at & Qt::AlignLeft))
            label->setAlignment((at & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight | Qt::AlignAbsolute);
    }

    m_debounce->setSingleShot(true);
    connect(m_debounce, &QTimer::timeout, this, &InboxCatalogPicker::reload);
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        // Starting a running timer begins its wait again, so a search goes out only after a pause
        // in typing, with the latest text.
        m_debounce->start(AppTimings::current().pickerSearchDebounce);
    });
    // Connected before the first reload(), so that its state changes are drawn too.
    connect(m_state, &PageState::changed, this, &InboxCatalogPicker::render);
    // Gives the counter and the confirm button, both made without text, their first texts before
    // an answer arrives.
    refreshSelection();
    reload();
    // The zero delay waits for the event loop, giving the caller time to place the picker in its
    // window. With the field as context, the call is dropped if the field is gone by then.
    QTimer::singleShot(0, m_search, [field = m_search] { field->setFocus(Qt::OtherFocusReason); });
}

InboxCatalogPicker::~InboxCatalogPicker() = default;

QString InboxCatalogPicker::defaultConfirmText(int selected)
{
    // The ten is written into the text and not taken from maxShowcase, so a new limit has to be
    // changed here as well. Three chosen products give "(۳/۱۰)".
    return QStringLiteral("انتخاب ویترین (") + AppFormatters::toFaDigits(QString::number(selected)) + QStringLiteral("/۱۰)");
}

void InboxCatalogPicker::reload()
{
    // load() reads the current search text anyway, so a search still waiting would only ask for
    // the same thing again.
    m_debounce->stop();
    launch(this, load(), {.context = QStringLiteral("catalog picker")});
}

OwnedTask<> InboxCatalogPicker::load()
{
    // Persian digits become ASCII ones first, so a number finds the same records whichever way it
    // is typed.
    const QString q = AppFormatters::toEnDigits(m_search->text()).trimmed();
    Query products{{QStringLiteral("status"), QStringLiteral("active")}, {QStringLiteral("per_page"), QString::number(perPage)}};
    Query categories;
    if (!q.isEmpty()) {
        products.append({QStringLiteral("q"), q});
        categories.append({QStringLiteral("q"), q});
    }
    // The filter narrows the products only; the category list keeps following just the search
    // text.
    if (m_categoryFilter)
        products.append({QStringLiteral("category_id"), QString::number(*m_categoryFilter)});
    categories.append({QStringLiteral("active"), QStringLiteral("1")});
    auto request = [this, products, categories]() -> QCoro::Task<std::pair<Json, Json>> {
        // Both go out at once; the tasks start as they are made.
        GetOptions productOptions;
        productOptions.query = products;
        GetOptions categoryOptions;
        categoryOptions.query = categories;
        auto productAnswer = m_session.api().get(QStringLiteral("/products"), productOptions);
        auto categoryAnswer = m_session.api().get(QStringLiteral("/categories"), categoryOptions);
        // Both requests are already running, so waiting for them in turn takes about as long as
        // the slower one. If either wait throws, no pair is returned, so one list is not replaced
        // without the other.
        Json first = co_await std::move(productAnswer);
        Json second = co_await std::move(categoryAnswer);
        co_return std::pair<Json, Json>{std::move(first), std::move(second)};
    };
    // The three callables are the steps of one load: fetch both answers, cut each down to its list
    // of records, then store the lists in the picker.
    co_await m_state->load(
        LoadMode::loud, request,
        [](const std::pair<Json, Json>& answers) { return std::pair<Json, Json>{listOf(answers.first), listOf(answers.second)}; },
        [this](std::pair<Json, Json>&& lists) {
            m_products = std::move(lists.first);
            m_categories = std::move(lists.second);
            // Ids given at the start come without records. Each answer fills in or refreshes the
            // records of the chosen products it contains; those it lacks keep what they had.
            for (const Json& product : m_products) {
                const std::optional<qint64> id = catalog_picker::productId(product);
                if (id && m_selected.contains(*id))
                    m_selectedRecords.insert(*id, product);
            }
        });
}

void InboxCatalogPicker::render()
{
    m_productList->records()->setRecords(m_products);
    // Comes after the new records are set, so the ticks are applied to the rows now in the list.
    refreshSelection();
    m_productList->showState(*m_state, [this] { reload(); },
                             {QStringLiteral("محصولی پیدا نشد"), QStringLiteral("inventory_2"), QStringLiteral("catalogPickerNoProducts")});
    if (m_categoryList) {
        m_categoryList->records()->setRecords(m_categories);
        // One load serves both lists, so they show the same state, and a retry from either one
        // fetches both again.
        m_categoryList->showState(*m_state, [this] { reload(); },
                                  {QStringLiteral("دسته\u200Cای پیدا نشد"), QStringLiteral("category"), QStringLiteral("catalogPickerNoCategories")});
    }
    m_clearFilter->setVisible(m_categoryFilter.has_value());
}

void InboxCatalogPicker::refreshSelection()
{
    // The counter and the confirm button exist only in showcase mode; without this return the
    // lines below would use widgets that were not made.
    if (!m_options.vitrineMode)
        return;
    m_productList->records()->setSelectedIds(QSet<qint64>(m_selected.begin(), m_selected.end()));
    m_productList->viewport()->update();
    // The counter's figures are ASCII; the confirm label's are Persian.
    m_counter->setText(QStringLiteral("تا ۱۰ محصول انتخاب کنید (") + QString::number(m_selected.size()) + QLatin1Char('/')
                       + QString::number(catalog_picker::maxShowcase) + QLatin1Char(')'));
    // A text from the caller replaces the whole label, so the number chosen is then seen only in
    // the counter above.
    m_confirm->setText(m_options.confirmButtonText.value_or(defaultConfirmText(int(m_selected.size()))));
    m_confirm->setEnabled(!m_selected.isEmpty());
}

void InboxCatalogPicker::tell(const QString& text, std::chrono::milliseconds duration)
{
    // Without a host for the message, it is dropped silently.
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(text, duration);
}

// Ends the picker with a result. The value is written before the sheet closes, because
// showPicker() reads it as soon as its wait is over. The timer is stopped so that no search starts
// from a closing picker. The true passed on only marks the close as a pick; the pick itself
// travels through m_result.
void InboxCatalogPicker::finish(InboxCatalogPickResult result)
{
    *m_result = std::move(result);
    m_debounce->stop();
    closeSheet(this, true);
}

// Handles a tap on a product in one of three ways: a showcase ticks or unticks it and stays open,
// a product-only picker finishes with the product card, and the plain picker first asks how to
// send it. The product is taken by value because the coroutine still needs it after the second
// sheet closes, when a new answer may have replaced the list's records.
OwnedTask<> InboxCatalogPicker::pickProduct(Json product)
{
    const std::optional<qint64> id = catalog_picker::productId(product);
    if (!id)
        co_return;
    if (m_options.vitrineMode) {
        // Tested before the limit, so a ticked product can still be taken off when the showcase is
        // full. The id and its record go together.
        if (m_selected.contains(*id)) {
            m_selected.removeAll(*id);
            m_selectedRecords.remove(*id);
        } else if (m_selected.size() >= catalog_picker::maxShowcase) {
            tell(QStringLiteral("حداکثر ۱۰ محصول مجاز است (محدودیت اینستاگرام)"), std::chrono::seconds(2));
            co_return;
        } else {
            // Appending keeps the order of ticking, and confirm() hands the products over in that
            // order.
            m_selected << *id;
            m_selectedRecords.insert(*id, product);
        }
        refreshSelection();
        co_return;
    }
    if (m_options.productOnly) {
        finish({.product = product, .kind = InboxCatalogPickKind::productCard});
        co_return;
    }
    // How to send it: a second sheet over the picker.
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("sendKindSheet"));
    ui::rightToLeft(sheet);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(4);
    const QString name = nameOf(product);
    QLabel* heading = ui::label(name.isEmpty() ? QStringLiteral("محصول") : name, ui::TextStyle::titleMedium, sheet);
    heading->setObjectName(QStringLiteral("sendKindName"));
    heading->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    column->addWidget(heading);
    // The key only serves the button's object name; what the sheet returns is the kind, so the
    // choices can be reordered without changing the result.
    struct Choice
    {
        const char* key;
        const char* icon;
        QString text;
        InboxCatalogPickKind kind;
    };
    const QList<Choice> choices{
        {"card", "view_carousel", QStringLiteral("کارت محصول اینستاگرام"), InboxCatalogPickKind::productCard},
        {"telegram", "send", QStringLiteral("لینک خرید در تلگرام"), InboxCatalogPickKind::productTelegram},
        {"bale", "chat_bubble", QStringLiteral("لینک خرید در بله"), InboxCatalogPickKind::productBale},
        {"website", "public", QStringLiteral("لینک محصول در سایت"), InboxCatalogPickKind::productWebsite},
    };
    for (const Choice& choice : choices) {
        QPushButton* button = ui::button(choice.text, ui::ButtonKind::text, QString::fromLatin1(choice.icon), sheet);
        button->setObjectName(QStringLiteral("sendKind_") + QString::fromLatin1(choice.key));
        // Travels as a plain int in the sheet's QVariant and is read back with toInt() below.
        const int kind = int(choice.kind);
        connect(button, &QPushButton::clicked, sheet, [button, kind] { closeSheet(button, kind); });
        // At the reading edge: a style sheet's "right" turns to the left in a right-to-left widget.
        column->addWidget(button, 0, Qt::AlignLeading);
    }
    const QVariant chosen = co_await showBottomSheet(this, sheet, BottomSheet::Options{.dragHandle = true});
    bool ok = false;
    const int kind = chosen.toInt(&ok);
    // A sheet closed without a choice gives an invalid value. The upper bound relies on
    // productWebsite being the highest kind offered above, so a new choice with a higher value
    // must raise it. The picker may also have been closed while this sheet was up, and then there
    // is nothing left to finish.
    if (!chosen.isValid() || !ok || kind < 0 || kind > int(InboxCatalogPickKind::productWebsite) || !isSheetOpen(this))
        co_return;
    finish({.product = product, .kind = InboxCatalogPickKind(kind)});
}

void InboxCatalogPicker::pickCategory(const Json& category)
{
    finish({.category = category, .kind = InboxCatalogPickKind::category});
}

void InboxCatalogPicker::filterByCategory(const Json& category)
{
    const std::optional<qint64> id = json::wholePart(json::field(category, "id"));
    // A category without a whole-number id leaves the present filter and list as they are.
    if (!id)
        return;
    m_categoryFilter = id;
    // The filtered result is in the product list, so that tab is brought to the front.
    if (m_tabs)
        m_tabs->setCurrentIndex(0);
    // The search text stays, so the product request carries both "q" and "category_id" when both
    // are set.
    reload();
}

void InboxCatalogPicker::clearCategoryFilter()
{
    m_categoryFilter.reset();
    // Hidden at once rather than with the next render(), so it cannot be clicked again while the
    // products load.
    m_clearFilter->hide();
    reload();
}

QList<Json> InboxCatalogPicker::selectedProducts() const
{
    QList<Json> out;
    for (const qint64 id : m_selected) {
        const auto found = m_selectedRecords.constFind(id);
        // A product given at the start may not have appeared in any answer yet. It still gets a
        // small record, for id 12 {"id":12,"name":"#12"}, so the result holds as many products as
        // were chosen.
        out << (found != m_selectedRecords.cend() ? *found : Json{{"id", id}, {"name", "#" + std::to_string(id)}});
    }
    return out;
}

void InboxCatalogPicker::confirm()
{
    // Keeps the rule of the disabled button here too: an empty showcase is not a result.
    if (m_selected.isEmpty())
        return;
    finish({.products = selectedProducts(), .kind = InboxCatalogPickKind::productVitrine});
}

namespace {

QCoro::Task<std::optional<InboxCatalogPickResult>> showPicker(QWidget* context, InboxCatalogPicker* picker)
{
    // Read after the sheet closed, whenever it deletes the picker.
    const auto result = picker->resultHandle();
    QVariant closed;
    // The same picker fills a fixed-size dialog on a desktop layout and a bottom sheet elsewhere;
    // both waits end with the value given to closeSheet().
    if (AppBreakpoints::isDesktop(context))
        closed = co_await showSheetDialog(context, picker, dialogSize, SheetDialog::Sizing::Fill);
    else
        closed = co_await showBottomSheet(context, picker, BottomSheet::Options{.heightFactor = 0.85});
    // A close without a value becomes nullopt, so callers can tell a cancelled picker from a pick.
    if (!closed.isValid())
        co_return std::nullopt;
    co_return *result;
}

} // namespace

// The session is taken by reference and used for each search, so it has to outlive the open
// picker.
QCoro::Task<std::optional<InboxCatalogPickResult>> showInboxCatalogPicker(QWidget* context, SessionState& session, bool productOnly)
{
    co_return co_await showPicker(context, new InboxCatalogPicker(session, {.productOnly = productOnly}));
}

// Answers with the whole selection in `products`, while the plain picker fills `product` or
// `category`; `kind` tells which one to read. Ids passed in are ticked from the start.
QCoro::Task<std::optional<InboxCatalogPickResult>> showInboxVitrinePicker(QWidget* context, SessionState& session,
                                                                          std::optional<QString> confirmButtonText,
                                                                          QList<qint64> initialSelectedIds)
{
    co_return co_await showPicker(context, new InboxCatalogPicker(session, {.productOnly = true,
                                                                            .vitrineMode = true,
                                                                            .initialSelectedIds = std::move(initialSelectedIds),
                                                                            .confirmButtonText = std::move(confirmButtonText)}));
}

} // namespace orvanta
