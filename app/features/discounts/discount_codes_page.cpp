/*
 * Shows the discount codes as a searchable list below a summary card, and leads to the pages that
 * create, edit or show one. load() turns the search text and the status filter into a query,
 * fetches list, report and templates together and stores all three; render() redraws the card, the
 * filter chip and the list from them. Clicks start coroutines through launch(). Coming back from
 * the form loads again only if it returned true, coming back from the detail page does so
 * regardless, and rows ignore clicks while an action is running.
 */
#include "features/discounts/discount_codes_page.h"

#include "core/api/all_answers.h"
#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_filter_button.h"
#include "core/widgets/app_filter_sheet.h"
#include "core/widgets/app_form_sheet.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/navigator.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/row_buttons.h"
#include "core/widgets/search_field.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/discounts/discount_code_detail_page.h"
#include "features/discounts/discount_code_form_page.h"
#include "features/discounts/discount_record.h"
#include "features/discounts/discount_row_delegate.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace orvanta::discounts {

namespace {

// Carries the three answers as one value, so that load() stores them in a single step.
struct Loaded
{
    Json items, report, templates;
};

// The list, the report and the templates, sent at once; all three are
// awaited and the first failure fails the load.
QCoro::Task<Json> fetchAll(SessionState* session, discounts::QueryList query)
{
    // The query was taken by value, so the coroutine keeps its own copy while suspended. The
    // session is a bare pointer and must stay alive until the answers are in.
    ApiClient& api = session->api();
    std::vector<QCoro::Task<Json>> tasks;
    // The order of these three pushes is a contract with readAll, which picks the answers by
    // position: 0 list, 1 report, 2 templates. A request added in between shifts the indexes
    // there.
    tasks.push_back(api.get(QStringLiteral("/discount-codes"), {.query = query}));
    tasks.push_back(api.get(QStringLiteral("/discount-codes/report")));
    tasks.push_back(api.get(QStringLiteral("/discount-codes/templates")));
    co_return co_await allAnswers(std::move(tasks));
}

Loaded readAll(const Json& answers)
{
    Loaded loaded;
    loaded.items = answer::dataList(answers.at(0));
    // A report that cannot be read is no report of zeros.
    loaded.report = answer::dataObject(answers.at(1));
    loaded.templates = answer::dataList(answers.at(2));
    return loaded;
}

} // namespace

DiscountCodesPage::DiscountCodesPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("کدهای تخفیف"), parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("discountCodesPage"));
    m_templatesButton = ui::iconButton(QStringLiteral("auto_awesome"), QStringLiteral("قالب آماده"));
    m_templatesButton->setObjectName(QStringLiteral("discountTemplates"));
    connect(m_templatesButton, &QToolButton::clicked, this, [this] { launch(this, showTemplates()); });
    if (AppBar* bar = appBar())
        bar->addActionWidget(m_templatesButton);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    const QMargins padding = AppSpacing::pagePadding(this);
    // With no bottom margin the list runs down to the lower edge of the body.
    column->setContentsMargins(padding.left(), padding.top(), padding.right(), 0);
    column->setSpacing(8);

    m_reportCard = new QFrame(body);
    m_reportCard->setObjectName(QStringLiteral("discountReport"));
    column->addWidget(m_reportCard);

    auto* searchRow = new QHBoxLayout;
    auto* search = new SearchField(QStringLiteral("جستجوی کد یا نام"), body);
    // The local variable keeps the SearchField type, which the clearRequested connection below
    // needs.
    m_search = search;
    m_search->setObjectName(QStringLiteral("discountSearch"));
    searchRow->addWidget(m_search, 1);
    m_filterButton = new AppFilterButton(0, [this] { launch(this, openFilters()); }, body);
    m_filterButton->setObjectName(QStringLiteral("discountFilterButton"));
    searchRow->addWidget(m_filterButton);
    column->addLayout(searchRow);
    // Typing sends nothing by itself; a search starts on Enter, or when the field becomes empty.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { reload(LoadMode::loud); });
    // Clearing just empties the field. The textChanged handler below then reloads, so a reload
    // here as well would load twice.
    connect(search, &SearchField::clearRequested, m_search, &QLineEdit::clear);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The clear button empties the field and loads all codes again.
        if (text.isEmpty())
            reload(LoadMode::loud);
    });

    m_chip = new QWidget(body);
    m_chip->setObjectName(QStringLiteral("discountChips"));
    auto* chipRow = new QHBoxLayout(m_chip);
    chipRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chip);

    m_list = new RecordListView(body);
    m_list->setObjectName(QStringLiteral("discountList"));
    m_delegate = new DiscountRowDelegate(m_list);
    m_list->setRowDelegate(m_delegate);
    m_list->setEndPadding(72);
    m_list->records()->setAccessibleText([this](const Json& code) { return m_delegate->accessibleText(code); });
    connect(m_list, &RecordListView::rowActivated, this, [this](int row) {
        if (!actions().isBusy())
            launch(this, openDetail(m_list->records()->record(row)));
    });
    // Button places are asked of the delegate with the record, the row's rect and the current
    // direction, so they follow the layout when it is mirrored.
    auto* buttons = new RowButtons(m_list, [this](int row, const QRect& rect) {
        return m_delegate->buttons(m_list->records()->record(row), rect, layoutDirection() == Qt::RightToLeft);
    });
    connect(buttons, &RowButtons::clicked, this, [this](int row, const QString& id) {
        if (actions().isBusy())
            return;
        // A copy, because the coroutine started below outlives this handler and a load may replace
        // the model's records meanwhile.
        const Json code = m_list->records()->record(row);
        // Every id other than editButton leads to deletion, so a further button in the delegate
        // needs a branch of its own here.
        if (id == DiscountRowDelegate::editButton)
            launch(this, openEdit(code));
        else
            launch(this, remove(code));
    });
    column->addWidget(m_list, 1);

    m_create = ui::button(QStringLiteral("کد تخفیف"), ui::ButtonKind::filled, QStringLiteral("add"));
    m_create->setObjectName(QStringLiteral("createDiscount"));
    connect(m_create, &QPushButton::clicked, this, [this] { launch(this, openCreate()); });
    scaffold()->setFloatingActionButton(m_create);
    actions().guard(m_create);
    // Row buttons are drawn by the delegate and are not widgets, so they cannot be disabled one by
    // one: the delegate is told the state and the viewport repainted to show it.
    connect(&actions(), &PageActions::busyChanged, this, [this](bool busy) {
        m_delegate->setActionsEnabled(!busy);
        m_list->viewport()->update();
    });

    setContent(new AppContentFrame(body, 1280));
    // Comes last because load() and render() use the search field, list, chip row and buttons
    // created above.
    reload();
}

DiscountCodesPage::~DiscountCodesPage() = default;

const Json& DiscountCodesPage::codes() const
{
    // The reference points into the list's model; copy it to keep the codes across a load.
    return m_list->records()->records();
}

OwnedTask<> DiscountCodesPage::load(LoadMode mode)
{
    m_templatesButton->setEnabled(false);
    // The query is built as the closure is created, so text typed during the request does not
    // alter it. The last step receives a complete Loaded, which means list, report and templates
    // are replaced together, from one round of answers.
    co_await state().load(
        mode,
        [session = &m_session, query = discounts::listQuery(m_search->text(), m_status)] { return fetchAll(session, query); },
        [](const Json& answers) { return readAll(answers); },
        [this](Loaded&& loaded) {
            m_list->records()->setRecords(std::move(loaded.items));
            m_report = std::move(loaded.report);
            m_templates = std::move(loaded.templates);
        });
    // Asks the state instead of simply enabling, so the button stays off if a load is still
    // running at this point.
    m_templatesButton->setEnabled(!state().isLoading());
}

void DiscountCodesPage::render()
{
    m_templatesButton->setEnabled(!state().isLoading());
    // The status is the one filter counted, so the number is 0 or 1; search text does not add to
    // it.
    m_filterButton->setActiveCount(m_status ? 1 : 0);
    renderReport();
    renderChip();
    // A search or filter without matches takes this branch too, since the test looks only at the
    // rows in the model.
    if (m_list->records()->rowCount() == 0)
        m_list->showEmpty(new AppEmptyState(QStringLiteral("هنوز کد تخفیفی نیست."), QStringLiteral("local_offer")));
    else
        m_list->showContent();
    m_list->viewport()->update();
}

void DiscountCodesPage::renderReport()
{
    // A widget accepts one layout at a time, so the old one has to go before a new one is set.
    // Deleting a layout leaves its widgets alive, hence the loop after it. On the first call
    // layout() is null and the delete does nothing.
    delete m_reportCard->layout();
    // Direct children only: deleting a child destroys its own descendants, and a recursive search
    // would list those too, leading to a second delete of the same labels.
    for (QWidget* child : m_reportCard->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    const AppColors& colors = AppContext::of(this).colors();
    // The selector names the card, which keeps the border off the labels and containers inside it.
    m_reportCard->setStyleSheet(QStringLiteral("QFrame#discountReport { border: 1px solid %1; border-radius: 12px; }")
                                    .arg(colors.outlineVariant.name()));
    auto* column = new QVBoxLayout(m_reportCard);
    column->setContentsMargins(12, 10, 12, 10);
    column->addWidget(ui::label(QStringLiteral("گزارش کلی"), ui::TextStyle::titleSmall, m_reportCard));
    auto* figures = new QWidget(m_reportCard);
    auto* flow = new FlowLayout(figures, 24, 8);
    for (const auto& [label, value] : discounts::reportFigures(m_report)) {
        auto* item = new QWidget(figures);
        auto* itemColumn = new QVBoxLayout(item);
        itemColumn->setContentsMargins(0, 0, 0, 0);
        itemColumn->setSpacing(2);
        itemColumn->addWidget(ui::mutedLabel(label, ui::TextStyle::bodySmall, item));
        QLabel* number = ui::label(value, ui::TextStyle::titleMedium, item);
        // All figures share this name, so looking them up takes findChildren; findChild would give
        // just one.
        number->setObjectName(QStringLiteral("reportValue"));
        itemColumn->addWidget(number);
        flow->addWidget(item);
    }
    column->addWidget(figures);
}

void DiscountCodesPage::renderChip()
{
    auto* layout = m_chip->layout();
    // takeAt hands the item over to the caller, so both widget and item are deleted here. With a
    // chip shown there are two rounds: the chip, then the stretch, whose widget() is null.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A hidden widget takes no room in the column, so the list moves up when no status is set.
    m_chip->setVisible(m_status.has_value());
    if (!m_status)
        return;
    const AppColors& colors = AppContext::of(this).colors();
    auto* chip = new QFrame(m_chip);
    chip->setObjectName(QStringLiteral("statusChip"));
    chip->setStyleSheet(QStringLiteral("QFrame#statusChip { background-color: %1; border-radius: 8px; }").arg(colors.secondaryContainer.name()));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(12, 2, 4, 2);
    row->addWidget(ui::label(discounts::listStatusLabel(Json(m_status->toStdString())), ui::TextStyle::labelLarge, chip));
    QToolButton* clear = ui::iconButton(QStringLiteral("close"), QStringLiteral("حذف"), chip);
    clear->setObjectName(QStringLiteral("statusChipDelete"));
    // Setting the filter reloads and renderChip deletes this very button, so the call waits for
    // the event loop until the clicked signal has finished. With the page as context, it is
    // dropped if the page is destroyed first.
    connect(clear, &QToolButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { setStatusFilter(std::nullopt); }); });
    row->addWidget(clear);
    // The cast holds because the constructor gave m_chip a QHBoxLayout; change the two together.
    static_cast<QHBoxLayout*>(layout)->addWidget(chip);
    static_cast<QHBoxLayout*>(layout)->addStretch(1);
}

// Both the filter sheet and the chip's close button end here; nullopt means all statuses.
void DiscountCodesPage::setStatusFilter(std::optional<QString> status)
{
    // Choosing the chip already chosen loads again as well.
    m_status = std::move(status);
    reload(LoadMode::loud);
}

OwnedTask<> DiscountCodesPage::openFilters()
{
    // The entry without a value stands first and removes the filter. The loop below appends the
    // statuses, so four of them would give five choices.
    PickOneFilter filter{.title = QStringLiteral("فیلتر کدهای تخفیف"),
                         .name = QStringLiteral("discountFilters"),
                         .sectionTitle = QStringLiteral("وضعیت"),
                         .chipPrefix = QStringLiteral("status_"),
                         .clearName = QStringLiteral("clearDiscountFilters"),
                         .options = {{std::nullopt, QStringLiteral("همه وضعیت\u200Cها")}},
                         .current = m_status};
    for (const QString& status : discounts::statuses())
        filter.options.append({status, discounts::listStatusLabel(Json(status.toStdString()))});
    co_await showPickOneFilter(this, std::move(filter), [this](std::optional<QString> status) { setStatusFilter(std::move(status)); });
}

OwnedTask<> DiscountCodesPage::showTemplates()
{
    // Checked here as well as through the button's enabled state, so that a call from elsewhere
    // opens no empty sheet either.
    if (m_templates.empty() || state().isLoading())
        co_return;
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("discountTemplateList"));
    auto* column = new QVBoxLayout(list);
    for (size_t i = 0; i < m_templates.size(); ++i) {
        const Json& item = m_templates[i];
        auto* row = new QPushButton(list);
        row->setObjectName(QStringLiteral("template_") + QString::number(i));
        row->setFlat(true);
        row->setText(json::text(item, "title") + QLatin1Char('\n') + json::text(item, "description"));
        // A style sheet's "left" is the start edge: Qt mirrors it right to left.
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px; }"));
        // The sheet closes with the row's index, which is looked up in m_templates again once the
        // await returns.
        connect(row, &QPushButton::clicked, list, [list, i] { closeSheet(list, static_cast<int>(i)); });
        column->addWidget(row);
    }
    auto* sheet = new AppFormSheet(QStringLiteral("قالب\u200Cهای آماده"), list);
    const QVariant chosen = co_await showAppFormSheet(this, sheet);
    // Closing without a choice gives an invalid QVariant. This test must precede toInt(), which
    // would turn it into 0, the first template.
    if (!chosen.isValid())
        co_return;
    const int index = chosen.toInt();
    // A load may have replaced m_templates while the sheet was open. If index 3 of five was chosen
    // and two remain, no form opens.
    if (index < 0 || static_cast<size_t>(index) >= m_templates.size())
        co_return;
    // Defaults that are not a JSON object lead to a blank form. Otherwise they are copied into the
    // optional, so the form does not depend on m_templates afterwards.
    const Json& defaults = json::field(m_templates[static_cast<size_t>(index)], "defaults");
    co_await openCreate(defaults.is_object() ? std::optional<Json>(defaults) : std::nullopt);
}

OwnedTask<> DiscountCodesPage::openCreate(std::optional<Json> defaults)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QVariant saved = co_await navigator->push(new DiscountCodeFormPage(m_session, std::nullopt, std::move(defaults)));
    // An invalid or false result reads as false, so leaving the form without a change costs no
    // request.
    if (saved.toBool())
        co_await load(LoadMode::quiet);
}

OwnedTask<> DiscountCodesPage::openEdit(Json code)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Passing the code as the record is what puts the form into editing mode; openCreate passes
    // nullopt in that place.
    const QVariant saved = co_await navigator->push(new DiscountCodeFormPage(m_session, std::move(code)));
    if (saved.toBool())
        co_await load(LoadMode::quiet);
}

OwnedTask<> DiscountCodesPage::openDetail(Json code)
{
    Navigator* navigator = Navigator::of(this);
    // The detail page gets only the id, not the record, so a code whose id does not parse as an
    // integer opens nothing.
    const std::optional<qint64> id = discounts::parseInt(json::text(code, "id"));
    if (!navigator || !id)
        co_return;
    co_await navigator->push(new DiscountCodeDetailPage(m_session, *id));
    // Whatever was done there shows here.
    co_await load(LoadMode::quiet);
}

bool DiscountCodesPage::isBusy() const
{
    return actions().isBusy();
}

OwnedTask<> DiscountCodesPage::remove(Json code)
{
    // The code was taken by value, so the row confirmed is the row deleted even if the list
    // changes behind the dialog.
    const bool confirmed = co_await confirmInPersian(this, QStringLiteral("deleteDiscount"), QStringLiteral("حذف کد تخفیف"),
                                                     QStringLiteral("«") + json::text(code, "code") + QStringLiteral("» حذف شود؟"),
                                                     QStringLiteral("حذف"));
    if (!confirmed)
        co_return;
    // An id that does not parse ends the deletion without a request, although it was confirmed.
    const std::optional<qint64> id = discounts::parseInt(json::text(code, "id"));
    if (!id)
        co_return;
    const QString path = QStringLiteral("/discount-codes/") + QString::number(*id);
    // The request is passed as a function, so the deletion is not sent before run() calls it; the
    // path is captured by value to last until then.
    co_await actions().run({.request = [this, path] { return m_session.api().del(path); }});
}

} // namespace orvanta::discounts
