/*
 * Runs the broadcast page: the filters decide an audience, a composed message is posted for those
 * filters, and its progress is then followed on a timer. A filter change restarts a debounce that
 * ends in loadAudience, whose rows and count reach the widgets through refreshAudience and
 * refreshControls. A send that succeeds stores the answer in m_broadcast and starts polling, and
 * each poll replaces that record and calls refreshStatus. Options, audience and poll have a
 * PageState each, so one can be invalidated without dropping the others. m_broadcast,
 * m_outcomeUnknown and m_pollId together decide the status card, so polling must be stopped before
 * the first two are changed for another message.
 */
#include "features/bots/telegram_broadcast_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/customer_message_dialog.h"
#include "core/widgets/embedded_record_list.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_scroll_area.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/reveal.h"
#include "core/widgets/routes.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/telegram_html.h"
#include "core/widgets/ui.h"
#include "core/widgets/width_class_watcher.h"
#include "features/bots/audience_row_delegate.h"
#include "features/bots/bot_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta::bots {

namespace {

const QString broadcastPath = QStringLiteral("/channels/telegram/broadcast");

// One page of the audience, its list where the list core reads one.
QCoro::Task<Json> fetchAudience(ApiClient& api, Query query)
{
    const Json reply = co_await api.get(QStringLiteral("/channels/telegram/broadcast/audience"), {.query = std::move(query)});
    const Json& data = json::field(reply, "data");
    const Json& customers = json::field(data, "customers");
    // Lifts the list out of data.customers to the top: {"data": {"customers": [a, b], "count":
    // 57}} becomes {"data": [a, b], "meta": {}, "count": 57}. A list or meta of the wrong type
    // becomes an empty one. The count is carried along because takeAudience prefers it to the
    // list's own total.
    Json shaped = Json::object();
    shaped["data"] = customers.is_array() ? customers : Json::array();
    shaped["meta"] = json::field(data, "meta").is_object() ? json::field(data, "meta") : Json::object();
    shaped["count"] = json::field(data, "count");
    co_return shaped;
}

} // namespace

// The order matters: the cards come first, then the columns and m_bottomSend, then arrange, and
// the refreshes last, since those write to widgets from all the earlier steps. The signals that
// call the refreshes are connected after the widgets exist, for the same reason.
TelegramBroadcastPage::TelegramBroadcastPage(SessionState& session, bool bale)
    : AppPage(bale ? QStringLiteral("پیام گروهی بله") : QStringLiteral("پیام گروهی"))
    , m_session(session)
    , m_bale(bale)
    , m_options(new PageState(this))
    , m_audience(new PageState(this))
    , m_poll(new PageState(this))
    , m_debounce(new QTimer(this))
    , m_pollTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("botBroadcastPage"));
    // The audience and send requests are built from m_filters, so the channel flag is set there as
    // well as in m_bale.
    m_filters.bale = bale;
    // Each start begins the wait anew, so a burst of changes loads once: changes at 0, 100 and 200
    // ms lead to a single load at 500 ms.
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(300);
    connect(m_debounce, &QTimer::timeout, this, [this] { launch(this, loadAudience(), {.context = QStringLiteral("load the audience")}); });
    // A repeating timer, started by startPolling and not here.
    m_pollTimer->setInterval(2000);
    connect(m_pollTimer, &QTimer::timeout, this, [this] {
        // One poll in flight: a tick while one runs is skipped.
        if (!m_poll->isFetching())
            launch(this, poll(), {.context = QStringLiteral("follow a broadcast")});
    });

    if (AppBar* bar = appBar()) {
        QToolButton* refresh = ui::iconButton(QStringLiteral("refresh"), QStringLiteral("بروزرسانی"));
        refresh->setObjectName(QStringLiteral("refreshButton"));
        m_refresh = refresh;
        bar->addActionWidget(refresh);
        connect(refresh, &QToolButton::clicked, this, [this] { refreshAll(); });
        // The button is the connection's context, so the connection ends with it and the lambda
        // cannot reach a deleted button.
        connect(m_audience, &PageState::changed, refresh, [this, refresh] { refresh->setEnabled(!actions().isBusy() && !m_audience->isLoading()); });
        connect(&actions(), &PageActions::busyChanged, refresh, [this, refresh] { refresh->setEnabled(!actions().isBusy() && !m_audience->isLoading()); });
    }

    // The cards exist once and are moved between the two layouts by arrange, so there is no second
    // set of controls to keep in step.
    m_filtersCard = filtersCard();
    m_audienceCard = audienceCard();
    m_statusCard = statusCardWidget();

    m_layouts = new QStackedWidget;
    // Wide: a side column of the filters and the send button, the audience
    // and the progress in a column of their own; each scrolls by itself.
    m_wide = new QWidget;
    auto* wideRow = new QHBoxLayout(m_wide);
    wideRow->setSpacing(24);
    auto* sideColumn = new QWidget;
    m_side = new QVBoxLayout(sideColumn);
    m_side->setContentsMargins(0, 0, 0, 0);
    m_side->setSpacing(12);
    m_sideTitle = ui::label(bale ? QStringLiteral("کمپین بله") : QStringLiteral("کمپین تلگرام"), ui::TextStyle::titleLarge, sideColumn);
    m_sideIntro = form_ui::muted(QStringLiteral("فیلترها را تنظیم کنید و از همین ستون ارسال کنید."), sideColumn);
    auto* sideScroll = new PageScrollArea;
    sideScroll->setObjectName(QStringLiteral("sideScroll"));
    sideScroll->setFrameShape(QFrame::NoFrame);
    sideScroll->setWidgetResizable(true);
    sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideScroll->setWidget(sideColumn);
    wideRow->addWidget(sideScroll);
    auto* mainColumn = new QWidget;
    m_main = new QVBoxLayout(mainColumn);
    m_main->setContentsMargins(0, 0, 0, 0);
    m_main->setSpacing(16);
    auto* mainScroll = new PageScrollArea;
    mainScroll->setObjectName(QStringLiteral("mainScroll"));
    mainScroll->setFrameShape(QFrame::NoFrame);
    mainScroll->setWidgetResizable(true);
    mainScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mainScroll->setWidget(mainColumn);
    wideRow->addWidget(mainScroll, 1);
    m_layouts->addWidget(m_wide);

    // Compact: one list, the send button in a bar at the bottom.
    m_compact = new QWidget;
    auto* compactColumn = new QVBoxLayout(m_compact);
    compactColumn->setContentsMargins(0, 0, 0, 0);
    compactColumn->setSpacing(0);
    auto* single = new QWidget;
    m_single = new QVBoxLayout(single);
    m_single->setSpacing(12);
    m_compactIntro = form_ui::muted(QStringLiteral("مخاطب را فیلتر کنید، لیست را ببینید، سپس ارسال کنید."), single);
    compactColumn->addWidget(form_ui::scrollingBody(single, QStringLiteral("compactScroll")), 1);
    m_bottomBar = new QWidget;
    auto* bar = new QHBoxLayout(m_bottomBar);
    bar->setContentsMargins(16, 8, 16, 8);
    // Made without text: refreshControls writes it, with the number of recipients in it.
    m_bottomSend = ui::button({}, ui::ButtonKind::filled, QStringLiteral("campaign"), m_bottomBar);
    m_bottomSend->setObjectName(QStringLiteral("bottomSend"));
    connect(m_bottomSend, &QPushButton::clicked, this, [this] { composeAndSend(); });
    bar->addWidget(m_bottomSend, 1);
    compactColumn->addWidget(m_bottomBar);
    m_layouts->addWidget(m_compact);

    auto* framed = new QWidget;
    auto* framedLayout = new QVBoxLayout(framed);
    framedLayout->setContentsMargins(0, 0, 0, 0);
    framedLayout->addWidget(m_layouts);
    setContent(framed);

    auto* watcher = new WidthClassWatcher(framed);
    connect(watcher, &WidthClassWatcher::changed, this, [this](AppBreakpoints::WidthClass c) { arrange(c); });
    // The signal reports later changes; this first call is what puts the cards into a column at
    // all.
    arrange(watcher->widthClass());

    connect(m_audience, &PageState::changed, this, [this] { refreshAudience(); });
    connect(m_audience, &PageState::notice, this, [this](const QString& message) { m_error->setText(message); m_error->show(); });
    connect(m_poll, &PageState::changed, this, [this] { refreshStatus(); });
    connect(&actions(), &PageActions::busyChanged, this, [this] { refreshControls(); });
    // Brings the widgets in line with the state before anything is loaded, so the page does not
    // show its raw, unfilled controls while reload is under way.
    refreshOptions();
    refreshAudience();
    refreshStatus();
    reload();
}

TelegramBroadcastPage::~TelegramBroadcastPage() = default;

// Moves the shared widgets into the one column of the compact layout or the two of the wide one.
// The widgets themselves stay the same, so choices, rows and progress survive a change of width.
void TelegramBroadcastPage::arrange(AppBreakpoints::WidthClass widthClass)
{
    if (m_laidOut == widthClass)
        return;
    m_laidOut = widthClass;
    const bool compact = widthClass == AppBreakpoints::WidthClass::Compact;
    // Where each widget sits now is not recorded, so it is removed from all three columns;
    // removeWidget does nothing in a layout that does not hold it.
    for (QWidget* w : {static_cast<QWidget*>(m_sideTitle), static_cast<QWidget*>(m_sideIntro), m_filtersCard, m_audienceCard, m_statusCard,
                       static_cast<QWidget*>(m_compactIntro)}) {
        m_side->removeWidget(w);
        m_main->removeWidget(w);
        m_single->removeWidget(w);
    }
    // What is left are the stretches added last time. Without this each change of width would
    // leave one more behind; takeAt passes ownership, hence the delete.
    for (QVBoxLayout* column : {m_side, m_main, m_single}) {
        while (QLayoutItem* item = column->takeAt(0))
            delete item;
    }
    if (compact) {
        m_single->addWidget(m_compactIntro);
        m_single->addWidget(m_filtersCard);
        m_single->addWidget(m_audienceCard);
        m_single->addWidget(m_statusCard);
        m_single->addStretch(1);
        m_layouts->setCurrentWidget(m_compact);
    } else {
        m_side->addWidget(m_sideTitle);
        m_side->addWidget(m_sideIntro);
        m_side->addWidget(m_filtersCard);
        m_side->addStretch(1);
        m_main->addWidget(m_audienceCard);
        m_main->addWidget(m_statusCard);
        m_main->addStretch(1);
        // Climbs from the side column to the scroll area's viewport and then to the scroll area,
        // which gets the fixed width. Putting another widget between them would make this size the
        // wrong one.
        m_side->parentWidget()->parentWidget()->parentWidget()->setFixedWidth(
            widthClass == AppBreakpoints::WidthClass::Tablet ? 340 : 380);
        m_wide->layout()->setContentsMargins(AppSpacing::pagePadding(m_wide));
        m_layouts->setCurrentWidget(m_wide);
    }
    // When compact, the comparison holds for m_compactIntro alone; otherwise it holds for the two
    // side labels.
    for (QWidget* w : {static_cast<QWidget*>(m_sideTitle), static_cast<QWidget*>(m_sideIntro), static_cast<QWidget*>(m_compactIntro)})
        w->setVisible(compact == (w == m_compactIntro));
    // The filters card is used in both layouts, but its send button only in the wide one: the
    // bottom bar has its own when compact.
    m_send->setVisible(!compact);
    m_bottomBar->setVisible(compact);
    refreshStatus();
}

// Tells whether the timer runs, not whether a broadcast is known: after "done" or "failed" this is
// false while m_pollId is still set.
bool TelegramBroadcastPage::isPolling() const
{
    return m_pollTimer->isActive();
}

void TelegramBroadcastPage::changeFilters(const std::function<void(BroadcastFilters&)>& change)
{
    // Nothing changes while a broadcast is being handed over.
    if (actions().isBusy())
        return;
    // settle runs before anything reads the changed filters, so the controls and the next request
    // both work from the settled set.
    change(m_filters);
    m_filters.settle();
    refreshControls();
    // What is on its way was asked for other filters: it is dropped.
    m_audience->invalidate();
    m_debounce->start();
}

void TelegramBroadcastPage::refreshAll()
{
    reload(LoadMode::quiet);
}

// The mode is not read: a refresh clears the rows and loads the audience just as the first load
// does.
OwnedTask<> TelegramBroadcastPage::load(LoadMode)
{
    // The page itself is shown at once; loading and failure are reported inside the audience card.
    state().setContent();
    // Stopped before the options are awaited, or a pending debounce could fire meanwhile and load
    // the audience a second time.
    m_debounce->stop();
    co_await loadOptions();
    co_await loadAudience();
    // After a send whose outcome was unknown, the last broadcast shows where it is.
    if (m_pollId)
        co_await poll();
}

OwnedTask<> TelegramBroadcastPage::loadOptions()
{
    Query query;
    if (m_bale)
        query.append({QStringLiteral("channel"), QStringLiteral("bale")});
    ApiClient& api = m_session.api();
    // A failure keeps the options there are; the audience loads anyway.
    co_await m_options->load(
        LoadMode::quiet, [&api, query] { return api.get(QStringLiteral("/channels/telegram/broadcast/filter-options"), {.query = query}); },
        [](const Json& answer) {
            const Json& data = json::field(answer, "data");
            // A missing list, or one that is not an array, comes back empty, and entries that are
            // not objects are dropped, so refreshOptions can read fields from each entry.
            const auto list = [&](const char* key) {
                Json out = Json::array();
                if (const Json& items = json::field(data, key); items.is_array()) {
                    for (const Json& item : items) {
                        if (item.is_object())
                            out.push_back(item);
                    }
                }
                return out;
            };
            return Json{{"cities", list("cities")}, {"categories", list("categories")}, {"loyalty_tiers", list("loyalty_tiers")}};
        },
        [this](Json&& options) {
            m_cities = std::move(options["cities"]);
            m_categories = std::move(options["categories"]);
            m_tiers = std::move(options["loyalty_tiers"]);
            refreshOptions();
        });
}

// Reads m_filters at the time of the call. Later pages still match the rows already shown because
// changeFilters invalidates the audience as soon as the filters differ.
QCoro::Task<Json> TelegramBroadcastPage::audiencePage(int page)
{
    Query query = m_filters.textForm();
    query.append({QStringLiteral("page"), QString::number(page)});
    query.append({QStringLiteral("per_page"), QString::number(perPage)});
    return fetchAudience(m_session.api(), std::move(query));
}

void TelegramBroadcastPage::takeAudience(answer::ListPage&& page, bool first)
{
    // The first page replaces the rows and sets the total; later pages add rows and leave the
    // total alone.
    if (first) {
        const std::optional<qint64> count = json::readId(json::field(page.answer, "count"));
        // The answer's own count wins, then the list's total, then 0: with no count and a total of
        // 45, m_total is 45. It is set in each case, so a first page that has landed makes the
        // count known.
        m_total = count ? count : page.total ? page.total : std::optional<qint64>(0);
        m_list->records()->setRecords(std::move(page.items));
    } else {
        m_list->records()->appendRecords(std::move(page.items));
    }
    fitRows(m_list);
}

OwnedTask<> TelegramBroadcastPage::loadAudience()
{
    // A refresh can get here while a filter change is still waiting; its load would only repeat
    // this one.
    m_debounce->stop();
    m_error->hide();
    // A page-1 load starts from no rows; the count is known again once it lands.
    m_list->records()->setRecords(Json::array());
    fitRows(m_list);
    co_await m_audience->loadList(
        LoadMode::loud, [this](int page) { return audiencePage(page); },
        [this](answer::ListPage&& page) { takeAudience(std::move(page), true); });
}

void TelegramBroadcastPage::loadMore()
{
    launch(this, loadNextPage(), {.context = QStringLiteral("load more of the audience")});
}

OwnedTask<> TelegramBroadcastPage::loadNextPage()
{
    m_error->hide();
    co_await m_audience->loadMore([this](int page) { return audiencePage(page); },
                                  [this](answer::ListPage&& page) { takeAudience(std::move(page), false); });
}

// Draws the audience card from the state of m_audience and the rows in the model. It ends in
// refreshControls because the count and the send buttons depend on the same state.
void TelegramBroadcastPage::refreshAudience()
{
    const bool loading = m_audience->isLoading();
    const bool failed = m_audience->hasError();
    if (failed) {
        m_error->setText(m_audience->errorMessage());
        m_error->show();
    }
    const int rows = m_list->records()->rowCount();
    // Loading wins over the rest. A failure reads as no result even when an earlier total is still
    // held, and so does a total that is not set.
    m_audienceLine->setText(loading ? QStringLiteral("در حال بارگذاری…")
                            : m_total.value_or(0) != 0 && !failed ? QStringLiteral("پیش\u200Cنمایش قبل از ارسال")
                                                                  : QStringLiteral("نتیجه\u200Cای نیست"));
    m_list->setVisible(rows > 0);
    if (loading && rows == 0)
        m_list->showLoading();
    else
        m_list->showContent();
    // An empty list stays visible while loading, so that its loading view can be seen.
    m_list->setVisible(rows > 0 || loading);
    m_empty->setVisible(!loading && !failed && rows == 0);
    // With 3 pages the button shows after pages 1 and 2 and goes after page 3. While the next page
    // loads it stays in place, disabled.
    const bool more = m_audience->lastPage() && m_audience->page() < *m_audience->lastPage() && !failed && !loading;
    m_more->setVisible(more);
    m_more->setEnabled(!m_audience->isLoadingMore());
    m_more->setText(m_audience->isLoadingMore() ? QStringLiteral("…") : QStringLiteral("نمایش بیشتر"));
    fitRows(m_list);
    refreshControls();
}

QString TelegramBroadcastPage::statusText(const Json& record)
{
    const Json& status = json::field(record, "status");
    if (status.is_null())
        return QStringLiteral("—");
    const QString s = json::text(status);
    if (s == QLatin1String("pending"))
        return QStringLiteral("در انتظار");
    if (s == QLatin1String("running"))
        return QStringLiteral("در حال ارسال");
    if (s == QLatin1String("done"))
        return QStringLiteral("تمام شد");
    if (s == QLatin1String("failed"))
        return QStringLiteral("ناموفق");
    // A status not listed above is shown as the server sent it.
    return s;
}

// The share of recipients already dealt with, from 0 to 1. Failed ones count as reached, so 30
// sent and 5 failed of 200 give 0.175, and a broadcast with failures can still fill the bar. A
// total that is missing or 0 gives 0 and avoids the division; the clamp holds the share when the
// counts exceed the total.
double TelegramBroadcastPage::progressOf(const Json& record)
{
    const double total = json::number(json::field(record, "total")).value_or(0);
    if (total <= 0)
        return 0;
    const double reached = json::number(json::field(record, "sent")).value_or(0) + json::number(json::field(record, "failed")).value_or(0);
    return std::clamp(reached / total, 0.0, 1.0);
}

QString TelegramBroadcastPage::unknownStatusText()
{
    return QStringLiteral("معلوم نیست در صف ارسال قرار گرفت یا نه");
}

QString TelegramBroadcastPage::unknownNoteText()
{
    return QStringLiteral("اگر به سرور رسیده باشد، برای مشتریان فرستاده می\u200Cشود؛ پیش از آنکه دوباره بفرستید، از شما پرسیده می\u200Cشود.");
}

// An unknown outcome takes precedence over m_broadcast. With neither, the card is hidden and its
// old texts are left as they are, since nobody sees them.
void TelegramBroadcastPage::refreshStatus()
{
    m_statusCard->setVisible(m_broadcast.is_object() || m_outcomeUnknown);
    m_progress->setVisible(!m_outcomeUnknown);
    if (m_outcomeUnknown) {
        // No figures: none are known of this message.
        m_statusLine->setText(unknownStatusText());
        m_progressLine->setText(unknownNoteText());
        m_bodyHeading->setVisible(!m_unknownBody.trimmed().isEmpty());
        m_body->setVisible(!m_unknownBody.trimmed().isEmpty());
        m_body->setHtml(m_unknownBody);
        return;
    }
    if (!m_broadcast.is_object())
        return;
    // A count that is missing or not a number reads as "0".
    const auto count = [&](const char* key) {
        const std::optional<double> n = json::number(json::field(m_broadcast, key));
        return n ? json::decimalText(*n) : QStringLiteral("0");
    };
    m_statusLine->setText(statusText(m_broadcast));
    m_progress->setValue(int(std::lround(progressOf(m_broadcast) * 1000)));
    m_progressLine->setText(QStringLiteral("موفق: ") + count("sent") + QStringLiteral(" · ناموفق: ") + count("failed")
                            + QStringLiteral(" · کل: ") + count("total"));
    const QString body = json::text(m_broadcast, "body");
    m_bodyHeading->setVisible(!body.trimmed().isEmpty());
    m_body->setVisible(!body.trimmed().isEmpty());
    m_body->setHtml(body);
}

void TelegramBroadcastPage::showStatusCard()
{
    // Under a long audience list the card would open out of sight: the send
    // brings it into view, so its progress is seen.
    ui::revealWhenLaidOut(m_statusCard, {.margin = 0});
}

void TelegramBroadcastPage::render()
{
    refreshAudience();
    refreshStatus();
}

void TelegramBroadcastPage::composeAndSend()
{
    launch(this, send(), {.context = QStringLiteral("send a broadcast")});
}

// Composes, holds the page, posts, then follows the broadcast. Each early return leaves
// m_broadcast untouched, so a cancelled dialog does not disturb the status of the broadcast
// before.
OwnedTask<> TelegramBroadcastPage::send()
{
    // The composer is window-modal, so nothing starts behind it; the page is
    // held (and its buttons read "در صف…") only once a message is to go out.
    if (actions().isBusy())
        co_return;
    // m_unsent is passed in so that the composer can start from a message whose send did not
    // succeed.
    const std::optional<CustomerMessageDraft> draft = co_await showCustomerMessageDialog(this, m_unsent);
    if (!draft || !draft->hasContent())
        co_return;
    // The check above was made before the dialog was awaited, and the page may have become busy
    // since, so the hold can still fail.
    auto busy = actions().hold();
    if (!busy) {
        actions().tell(QStringLiteral("صفحه مشغول است؛ پیام ارسال نشد. دوباره «نوشتن و ارسال» را بزنید."), SnackTone::error);
        co_return;
    }
    // Kept until a send of it is known to have landed.
    m_unsent = *draft;
    ApiClient& api = m_session.api();
    // Copies, so that the request and the record of what was sent describe the same filters and
    // message.
    const BroadcastFilters filters = m_filters;
    const CustomerMessageDraft message = *draft;
    const std::optional<Json> answer = co_await actions().run(
        {.request =
             [&api, filters, message]() -> QCoro::Task<Json> {
                 // Without a photo the filters and body go as JSON. With one they become text
                 // fields of a multipart request, next to the picture.
                 if (!message.photoBytes)
                     return api.post(broadcastPath, filters.jsonForm(message.body));
                 MultipartOptions parts;
                 parts.bytes = message.photoBytes;
                 parts.filename = message.photoName.value_or(QStringLiteral("broadcast.jpg"));
                 parts.fields = filters.textForm(&message.body);
                 return api.postMultipart(broadcastPath, QStringLiteral("photo"), std::move(parts));
             },
         .successText = QStringLiteral("در صف ارسال قرار گرفت"),
         .preferAnswerMessage = true,
         .onSuccess =
             [this](const Json& reply) {
                 m_unsent.reset();
                 m_outcomeUnknown = false;
                 const Json& data = json::field(reply, "data");
                 // Anything but an object becomes an empty one: the card still opens, but without
                 // an id no polling starts.
                 m_broadcast = data.is_object() ? data : Json::object();
                 // The card shows this broadcast now: no poll or refresh may
                 // bring back the one before.
                 stopPolling();
                 refreshStatus();
                 showStatusCard();
             },
         .reload = false,
         .onFailure =
             [this, body = message.body](const ApiException& failure) {
                 if (failure.outcomeUnknown())
                     sendOutcomeUnknown(body);
             },
         // A broadcast is read back only by the id its answer carries: once
         // that answer is lost, nothing tells whether it was queued, and a
         // send after it asks first.
         .lookup = []() -> QCoro::Task<std::optional<Json>> {
             answer::cannotTell();
             co_return std::nullopt;
         },
         .writeKey = QStringLiteral("broadcast"),
         .sent = Json{{"filters", filters.jsonForm({})}, {"message", message.sentValues()}}},
        busy);
    // No answer means the send did not succeed. m_unsent still holds the message, and the hold
    // ends with the coroutine.
    if (!answer) {
        // Brought into view again once the reload after it laid the page out.
        if (m_outcomeUnknown)
            showStatusCard();
        co_return;
    }
    // Released before polling starts: following a broadcast does not keep the page busy.
    busy.release();
    // Read from m_broadcast, which onSuccess has just filled from this send's answer.
    const Json& id = json::field(m_broadcast, "id");
    // An id may also arrive as a floating-point number, so 12.0 is followed as 12. The bound stays
    // just below 2^53, up to which a double holds each whole number exactly, and also keeps the
    // conversion to qint64 in range.
    if (id.is_number_integer())
        startPolling(id.get<qint64>());
    else if (id.is_number_float() && std::isfinite(id.get<double>()) && std::abs(id.get<double>()) < 9.0e15)
        startPolling(qint64(std::trunc(id.get<double>())));
}

// Called from onFailure when it cannot be told whether the message was queued. The flag stays set
// until a later send succeeds and onSuccess clears it.
void TelegramBroadcastPage::sendOutcomeUnknown(const QString& body)
{
    // The card tells of this message, not of the broadcast before it (nor
    // of one typed since).
    m_outcomeUnknown = true;
    m_unknownBody = body;
    stopPolling();
    m_broadcast = Json();
    refreshStatus();
    showStatusCard();
}

// Takes all three steps to end the following: the timer makes no new polls, invalidate drops the
// one under way, and without an id poll returns at once, also when load calls it. Leaving out the
// second would let a late answer overwrite m_broadcast.
void TelegramBroadcastPage::stopPolling()
{
    m_pollTimer->stop();
    m_poll->invalidate();
    m_pollId.reset();
}

// Drops a poll for the earlier id before the new one is set. The first poll is launched by hand,
// as the timer's first tick comes two seconds later.
void TelegramBroadcastPage::startPolling(qint64 id)
{
    m_poll->invalidate();
    m_pollId = id;
    m_pollTimer->start();
    launch(this, poll(), {.context = QStringLiteral("follow a broadcast")});
}

OwnedTask<> TelegramBroadcastPage::poll()
{
    // The id is gone after stopPolling, so a poll launched before it and run after it asks for
    // nothing.
    if (!m_pollId)
        co_return;
    ApiClient& api = m_session.api();
    const QString path = QStringLiteral("/channels/telegram/broadcasts/") + QString::number(*m_pollId);
    // A failed poll is let go: the next tick asks again.
    co_await m_poll->load(
        LoadMode::quiet, [&api, path] { return api.get(path); },
        [](const Json& answer) {
            const Json& data = json::field(answer, "data");
            return data.is_object() ? data : Json::object();
        },
        [this](Json&& record) {
            m_broadcast = std::move(record);
            const QString status = json::text(m_broadcast, "status");
            // The broadcast has ended, so the ticks stop. The id is kept, which lets a refresh
            // read the record again.
            if (status == QLatin1String("done") || status == QLatin1String("failed"))
                m_pollTimer->stop();
            refreshStatus();
        });
}

} // namespace orvanta::bots
