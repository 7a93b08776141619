/*
 * Shows a store's SMS wallet and starts payments that top it up. The constructor builds the
 * sections empty and asks for a loud load; load() fetches wallet, transactions and top-ups,
 * apply() copies them into members, and render() redraws the widgets from those members. A filter
 * chip takes a shorter path: it fetches the transactions alone through m_txState and redraws just
 * their rows. The two paths share m_txFilter, the filter last chosen, and m_shownTxFilter, the
 * filter of the rows held in m_transactions. Top-ups run under the page's actions(), which also
 * decide when the refresh button is enabled.
 */
#include "features/sms/store_sms_wallet_page.h"
#include "core/api/answer_reader.h"
#include "core/widgets/page_scroll_area.h"

#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/open_url_sheet.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/routes.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/ui.h"
#include "features/sms/sms_labels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::sms {

namespace {

// The language is read at the call, so a text set once in the constructor stays in the language of
// that moment.
QString bilingual(const QString& fa, const QString& en)
{
    return AppFormatters::isFa() ? fa : en;
}

// The objects of a log's "data" list; absent, the log is empty. An answer
// whose list is of another kind cannot be read: it is not "nothing yet".
Json listOf(const Json& answer)
{
    // Entries that are not objects are dropped without an error, so a list of {"amount": 5}, 7 and
    // null gives one row. The render methods can then read fields from each entry.
    Json items = Json::array();
    for (const Json& item : answer::formRecord(answer, {.list = true, .missingIsEmpty = true}).value) {
        if (item.is_object())
            items.push_back(item);
    }
    return items;
}

// The wallet, the first page of its log for the filter and of its top-ups, one after another.
QCoro::Task<Json> fetchWallet(SessionState* session, Query transactionQuery)
{
    // The query is a by-value parameter and lives in the coroutine's frame across the awaits; the
    // session is a bare pointer and must outlive the three requests.
    Json wallet = co_await session->api().get(QStringLiteral("/sms-wallet"));
    // A wallet's "data" may be absent (one never used); the answer itself is there.
    if (!wallet.is_object())
        answer::throwUnreadable();
    // Sent after the wallet has been checked, so an unreadable wallet ends the fetch before the
    // two lists are asked for.
    Json transactions = co_await session->api().get(QStringLiteral("/sms-wallet/transactions"), GetOptions{.query = transactionQuery});
    Json topups = co_await session->api().get(QStringLiteral("/sms-wallet/topups"),
                                              GetOptions{.query = Query{{QStringLiteral("per_page"), QStringLiteral("30")}}});
    // load() depends on these key names: it finds the wallet under the path "wallet", "data" and
    // hands "transactions" and "topups" to listOf(). A wallet answer {"data": {"balance": 5}}
    // therefore ends up as {"wallet": {"data": {"balance": 5}}, ...}.
    co_return Json{{"wallet", std::move(wallet)}, {"transactions", std::move(transactions)}, {"topups", std::move(topups)}};
}

// Empties a layout so that a render method can fill it again. It expects widgets added straight to
// the layout: a nested layout would be deleted while its widgets stayed behind on the parent.
void clearRows(QVBoxLayout* rows)
{
    while (QLayoutItem* item = rows->takeAt(0)) {
        // The layout does not own its widgets, their parent does, so they need a deletion of their
        // own. It is deferred because a button in the row may still be in the middle of its click
        // signal.
        if (QWidget* w = item->widget())
            w->deleteLater();
        // takeAt() passes ownership of the item to the caller; without this delete each cleared
        // row would leak one.
        delete item;
    }
}

} // namespace

StoreSmsWalletPage::StoreSmsWalletPage(SessionState& session, bool embedded, QWidget* parent)
    : AppPage(bilingual(QStringLiteral("کیف پول"), QStringLiteral("Wallet")), parent)
    , m_session(session)
    , m_txState(new PageState(this))
{
    setObjectName(QStringLiteral("storeSmsWalletPage"));
    setEmbedded(embedded);
    m_refresh = ui::iconButton(QStringLiteral("refresh"), bilingual(QStringLiteral("تازه‌سازی"), QStringLiteral("Refresh")));
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { reload(LoadMode::loud); });

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("walletBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);
    // The refresh button has one of two homes: the app bar, or, when the page has none, a row of
    // its own above the content, pushed to the end by the stretch.
    if (AppBar* bar = appBar()) {
        bar->addActionWidget(m_refresh);
    } else {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(m_refresh);
        column->addLayout(row);
    }

    // A wallet never used opens with the defaults under this line.
    QLabel* emptyNote = ui::mutedLabel(EditSession::emptyNoteText(), ui::TextStyle::bodySmall, body);
    emptyNote->setObjectName(QStringLiteral("startsEmptyNote"));
    emptyNote->setWordWrap(true);
    column->addWidget(emptyNote);

    QWidget* balanceCard = ui::card(body);
    auto* balance = new QVBoxLayout(balanceCard);
    balance->addWidget(ui::label(bilingual(QStringLiteral("موجودی کیف پول"), QStringLiteral("Wallet balance")), ui::TextStyle::titleSmall, balanceCard));
    m_balanceLabel = ui::label({}, ui::TextStyle::headlineMedium, balanceCard);
    m_balanceLabel->setObjectName(QStringLiteral("walletBalance"));
    balance->addWidget(m_balanceLabel);
    column->addWidget(balanceCard);
    m_low = ui::label({}, ui::TextStyle::bodyMedium, body);
    m_low->setObjectName(QStringLiteral("lowBalanceCard"));
    m_low->setContentsMargins(12, 10, 12, 10);
    m_low->setStyleSheet(QStringLiteral("QLabel { background-color: palette(base); border: 1px solid #C62828; color: #C62828; border-radius: 8px; }"));
    // Stays hidden until render() has a loaded wallet to judge by, so no warning shows while the
    // balance is still unknown.
    m_low->hide();
    column->addWidget(m_low);

    // The order of these calls is the order on the page. They also create widgets that the code
    // below uses, such as m_pay and the filter chips, so the guards must come after them.
    column->addWidget(buildGatewayCard());
    column->addWidget(buildDispatchCard());
    column->addWidget(buildSettingsSection());
    column->addWidget(buildTopupSection());
    column->addWidget(buildCampaignCard());
    column->addWidget(buildLogSection());
    column->addStretch(1);

    PageScrollArea* scroll = scrollingBody(body);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContent(scroll);
    bindGateway();
    m_gateway->setEmptyNote(emptyNote);
    // The package buttons are missing here because they do not exist yet; renderPackages() guards
    // them as it makes them. The amount field is left out as well: Enter pressed during another
    // action gets as far as topup(), which returns at its hold() check.
    for (QWidget* control : std::initializer_list<QWidget*>{m_pay, m_statusMode, m_providerBox, m_dispatchBox, m_apiKey, m_senderLine,
                                                            m_testMobile, m_test})
        actions().guard(control);
    for (QPushButton* chip : std::as_const(m_filterChips))
        actions().guard(chip);
    for (QLineEdit* field : std::as_const(m_patternFields))
        actions().guard(field);
    // The refresh button is not guarded like the others, since it also depends on loading; its
    // state is worked out again whenever busy changes.
    connect(&actions(), &PageActions::busyChanged, this, [this] { refreshControls(); });
    refreshControls();
    reload(LoadMode::loud);
}

StoreSmsWalletPage::~StoreSmsWalletPage() = default;

// Runs one full load. The fetch captures the session's address and a ready query instead of the
// page, and the filter is captured at the same moment, so apply() can tell later whether the rows
// still match the chosen chip.
OwnedTask<> StoreSmsWalletPage::load(LoadMode mode)
{
    m_refresh->setEnabled(false);
    // An answer that cannot be read is no balance of 0 and no settings to
    // save over the stored ones; an absent "data" is a wallet never used.
    co_await m_gateway->load(
        mode, [session = &m_session, query = sms::transactionQuery(m_txFilter)] { return fetchWallet(session, query); },
        {.path = {"wallet", "data"}, .missingIsEmpty = true},
        [filter = m_txFilter](const Json& wallet, const Json& answer) { return Loaded{wallet, listOf(answer["transactions"]), listOf(answer["topups"]), filter}; },
        [this](Loaded&& loaded) { apply(std::move(loaded)); });
    // The load has ended here, so the button disabled at the top is enabled again, unless an
    // action is running.
    refreshControls();
}

// Moves a loaded answer into the members that render() reads, and gives the gateway form its
// stored values. It draws no rows itself.
void StoreSmsWalletPage::apply(Loaded&& loaded)
{
    // A reference, and so are the parts taken from it below. loaded.wallet must stay in place
    // until the last of them has been read; the two lists can be moved out because nothing here
    // refers to them.
    const Json& wallet = loaded.wallet;
    m_balance = sms::wholeNumber(json::field(wallet, "balance"));
    const Json& low = json::field(wallet, "low_balance");
    // Compared with a JSON true, so a 1 or the text "true" does not count as low.
    m_isLow = json::field(low, "is_low") == Json(true);
    m_threshold = sms::wholeNumber(json::field(low, "threshold_toman"));
    const Json& settings = json::field(wallet, "settings");
    // Anything but an object becomes an empty one, so later code can look up settings without
    // checking the kind first.
    m_settings = settings.is_object() ? settings : Json::object();
    m_packagesList = Json::array();
    // wallet is const, and indexing a const object needs the key to be present; the is_array()
    // test ahead of it makes sure of that. The loop runs over a copy, since one branch of the
    // choice is a temporary.
    for (const Json& package : json::field(wallet, "packages").is_array() ? wallet["packages"] : Json::array()) {
        if (package.is_object())
            m_packagesList.push_back(package);
    }
    const Json& minimum = json::field(wallet, "min_custom_topup_toman");
    // A null minimum becomes 10000 toman. A value that was sent is used as it is read, so a 0 is
    // not replaced by the default.
    m_minTopup = minimum.is_null() ? 10000 : sms::wholeNumber(minimum);
    const Json& gateway = json::field(wallet, "custom_gateway");
    m_savedKey = json::text(gateway, "api_key");
    // Keeps the provider exactly as stored, possibly empty, while the form below gets "orvanta" in
    // place of an empty one.
    m_savedProvider = json::text(gateway, "provider");
    // A reload keeps what was typed in the gateway form and not yet saved;
    // the key's field stays empty ("unchanged").
    const QString provider = json::text(gateway, "provider");
    const QString dispatch = json::text(wallet, "dispatch_mode");
    const Json& patterns = json::field(gateway, "patterns");
    // Empty texts are replaced by defaults, so a wallet with no gateway opens with provider
    // "orvanta" and mode "fallback_safir_then_sms". Patterns that are not an object become an
    // empty object.
    m_gateway->setLoaded({{"provider", json::toStd(provider.isEmpty() ? QStringLiteral("orvanta") : provider)},
                          {"dispatch_mode", json::toStd(dispatch.isEmpty() ? QStringLiteral("fallback_safir_then_sms") : dispatch)},
                          {"api_key", ""},
                          {"sender_line", json::toStd(json::text(gateway, "sender_line"))},
                          {"patterns", patterns.is_object() ? patterns : Json::object()}});
    // A filter chosen while this load was on its way brings its own rows.
    if (loaded.filter == m_txFilter) {
        // Rows and their filter change together, because setTransactionFilter() falls back to
        // m_shownTxFilter after a failure. Example: a load starts with filter A and the user picks
        // B before it ends; A differs from m_txFilter, so both lines are skipped and the chip's
        // own request brings the rows for B.
        m_transactions = std::move(loaded.transactions);
        m_shownTxFilter = loaded.filter;
    }
    // Top-ups do not depend on the filter, so they are taken even when the transaction rows were
    // skipped.
    m_topups = std::move(loaded.topups);
}

// Redraws from the members alone and can run any number of times: texts are set anew and the row
// methods clear their layout before filling it.
void StoreSmsWalletPage::render()
{
    m_balanceLabel->setText(AppFormatters::money(m_balance));
    m_low->setVisible(m_isLow);
    m_low->setText(bilingual(QStringLiteral("موجودی کیف پول رو به اتمام است"), QStringLiteral("Wallet balance is running low"))
                   + QStringLiteral(" (") + AppFormatters::money(m_balance) + QStringLiteral(" از آستانه ") + AppFormatters::money(m_threshold)
                   + QStringLiteral("). برای ادامه ارسال پیامک به مشتریان، کیف پول را شارژ کنید. اعلان تلگرام/بله هم از تنظیمات اعلان‌ها قابل فعال‌سازی است."));
    m_low->setWordWrap(true);
    // Shows the same m_minTopup that payCustomAmount() checks against, so the heading and the
    // error agree after each load.
    m_amountHeading->setText(QStringLiteral("شارژ دلخواه (حداقل ") + AppFormatters::integer(m_minTopup) + QStringLiteral(" تومان)"));
    renderPackages();
    renderGateway();
    renderSettings();
    renderTransactions();
    renderTopups();
    refreshControls();
    // Rows shown or hidden above change the body's height for its width; the scroll area asks again.
    if (auto* scroll = qobject_cast<QScrollArea*>(content())) {
        if (QWidget* body = scroll->widget()) {
            // A layout caches its size hints. They have to be dropped before updateGeometry()
            // reports the change, or the scroll area would be given the old height.
            if (QLayout* layout = body->layout())
                layout->invalidate();
            body->updateGeometry();
        }
    }
}

// Covers actions such as a top-up; a load on its way does not count as busy here.
bool StoreSmsWalletPage::isBusy() const
{
    return actions().isBusy();
}

void StoreSmsWalletPage::refreshControls()
{
    // A load started by a filter chip is tracked in m_txState and not looked at here, so the page
    // can still be refreshed during it.
    m_refresh->setEnabled(!actions().isBusy() && !state().isLoading() && !state().isFetching());
}

// Builds the frame of the section: the package list and the amount heading stay empty until
// render() fills them from the loaded wallet.
QWidget* StoreSmsWalletPage::buildTopupSection()
{
    auto* section = new QWidget;
    ui::rightToLeft(section);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ui::faLabel(QStringLiteral("بسته‌های شارژ"), ui::TextStyle::titleMedium, section));
    m_packages = new QWidget(section);
    m_packages->setObjectName(QStringLiteral("packages"));
    m_packageRows = new QVBoxLayout(m_packages);
    m_packageRows->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_packages);
    m_amountHeading = ui::faLabel({}, ui::TextStyle::titleMedium, section);
    column->addWidget(m_amountHeading);
    auto* row = new QHBoxLayout;
    m_amount = new QLineEdit(section);
    m_amount->setObjectName(QStringLiteral("customAmount"));
    m_amount->setPlaceholderText(QStringLiteral("مبلغ به تومان"));
    // A hint for on-screen keyboards. It does not stop other characters from being typed or
    // pasted, so the text is still checked before payment.
    m_amount->setInputMethodHints(Qt::ImhDigitsOnly);
    m_pay = ui::button(QStringLiteral("پرداخت"), ui::ButtonKind::filled, {}, section);
    m_pay->setObjectName(QStringLiteral("payButton"));
    connect(m_pay, &QPushButton::clicked, this, [this] { launch(this, payCustomAmount()); });
    connect(m_amount, &QLineEdit::returnPressed, this, [this] { launch(this, payCustomAmount()); });
    // textEdited fires for the user's typing and not for setText(). The error label is created a
    // few lines below, before any typing can reach this handler.
    connect(m_amount, &QLineEdit::textEdited, this, [this] { m_amountError->hide(); });
    row->addWidget(m_amount, 1);
    row->addWidget(m_pay);
    column->addLayout(row);
    m_amountError = ui::errorLabel({}, section);
    m_amountError->setObjectName(QStringLiteral("customAmountError"));
    column->addWidget(m_amountError);
    return section;
}

void StoreSmsWalletPage::renderPackages()
{
    clearRows(m_packageRows);
    // These pointers belong to the buttons just scheduled for deletion, so the list has to be
    // emptied along with the rows.
    m_packageButtons.clear();
    for (const Json& package : m_packagesList) {
        QWidget* box = ui::card(m_packages);
        box->setObjectName(QStringLiteral("packageCard"));
        auto* line = new QHBoxLayout(box);
        auto* texts = new QVBoxLayout;
        texts->addWidget(ui::faLabel(json::text(package, "label"), ui::TextStyle::titleSmall, box));
        QString amount = AppFormatters::money(sms::wholeNumber(json::field(package, "amount_toman")));
        const qint64 bonus = sms::wholeNumber(json::field(package, "bonus_toman"));
        // An amount of 100000 with a bonus of 5000 shows both, joined by a plus sign; with a bonus
        // of 0 the amount stands alone.
        if (bonus > 0)
            amount += QStringLiteral(" + ") + AppFormatters::money(bonus) + QStringLiteral(" هدیه");
        QLabel* amountLabel = ui::faMutedLabel(amount, ui::TextStyle::bodyMedium, box);
        amountLabel->setObjectName(QStringLiteral("packageAmount"));
        texts->addWidget(amountLabel);
        line->addLayout(texts, 1);
        QPushButton* buy = ui::button(QStringLiteral("شارژ"), ui::ButtonKind::tonal, {}, box);
        buy->setObjectName(QStringLiteral("buyPackage"));
        // The code is copied into the handler, because the package belongs to m_packagesList,
        // which the next apply() replaces. The empty amount tells topup() to send the code.
        connect(buy, &QPushButton::clicked, this, [this, code = json::text(package, "code")] { launch(this, topup(std::nullopt, code)); });
        line->addWidget(buy);
        m_packageRows->addWidget(box);
        // The buttons are new after each render, so they have to be guarded here and not once in
        // the constructor.
        actions().guard(buy);
        m_packageButtons << buy;
    }
}

// Handles the pay button and Enter alike. An empty error text means the amount is accepted.
// Nothing suspends between the check and parseAmount(), so both read the same text.
OwnedTask<> StoreSmsWalletPage::payCustomAmount()
{
    const QString error = sms::customAmountError(m_amount->text(), m_minTopup);
    m_amountError->setText(error);
    m_amountError->setVisible(!error.isEmpty());
    if (!error.isEmpty())
        co_return;
    co_await topup(sms::parseAmount(m_amount->text()), {});
}

// Starts a payment for either a free amount or a package; when an amount is given the package code
// is ignored. Both parameters are by value, as the coroutine outlives the click that started it.
OwnedTask<> StoreSmsWalletPage::topup(std::optional<qint64> amount, QString packageCode)
{
    // The page stays busy until the payment sheet is closed.
    const BusyScope busy = actions().hold();
    // No hold was granted, so this click is dropped instead of starting a second payment.
    if (!busy)
        co_return;
    // topup(50000, {}) posts {"amount": 50000}, while topup(std::nullopt, "p1") posts
    // {"package_code": "p1"}.
    const Json body = amount ? Json{{"amount", *amount}} : Json{{"package_code", json::toStd(packageCode)}};
    // The hold taken above is handed on, so the request runs inside it. No reload follows the
    // post; the callback given to the payment sheet does that instead.
    const std::optional<Json> answer = co_await actions().run(
        {.request = [this, body] { return m_session.api().post(QStringLiteral("/sms-wallet/topup"), body); }, .reload = false}, busy);
    if (!answer)
        co_return;
    const std::optional<QUrl> link = sms::paymentLink(*answer);
    if (!link) {
        showSnack(QStringLiteral("لینک پرداخت دریافت نشد"));
        co_return;
    }
    // A browser that did not open is not the end: the sheet appears in both cases, and the result
    // just picks its title and message, so the user can still go on from its buttons.
    const bool opened = co_await openExternalUrl(*link);
    const QString title = opened ? bilingual(QStringLiteral("شارژ کیف پول"), QStringLiteral("Top up wallet")) : QStringLiteral("باز کردن درگاه پرداخت");
    const QString message = opened ? QStringLiteral("صفحه پرداخت باز شد. پس از پرداخت موفق، موجودی را تازه کنید.")
                                   : QStringLiteral("برای ادامه پرداخت از دکمه‌های زیر استفاده کنید.");
    co_await showOpenUrlSheet(this, title, message, *link, [this] { reload(LoadMode::quiet); });
}

QWidget* StoreSmsWalletPage::buildCampaignCard()
{
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("campaignCard"));
    ui::setButtonKind(button, ui::ButtonKind::outlined);
    ui::rightToLeft(button);
    // A push button works out its size from its own text and icon, not from a layout placed inside
    // it, so the height for the two lines of text is set by hand.
    button->setMinimumHeight(72);
    auto* line = new QHBoxLayout(button);
    auto* icon = new QLabel(button);
    icon->setPixmap(AppAssets::icon(QStringLiteral("campaign")).pixmap(28, 28));
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->addWidget(ui::faLabel(QStringLiteral("کمپین و بازاریابی پیامک"), ui::TextStyle::titleSmall, button));
    m_campaignSubtitle = ui::faMutedLabel({}, ui::TextStyle::bodySmall, button);
    m_campaignSubtitle->setObjectName(QStringLiteral("campaignSubtitle"));
    texts->addWidget(m_campaignSubtitle);
    line->addLayout(texts, 1);
    auto* arrow = new QLabel(button);
    arrow->setPixmap(AppAssets::icon(QStringLiteral("chevron_left")).pixmap(20, 20));
    line->addWidget(arrow);
    // The labels lie on top of the button and would otherwise be what the mouse hits. This must
    // come after they have all been created, since it looks them up as children.
    for (QLabel* l : button->findChildren<QLabel*>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(button, &QPushButton::clicked, this, [this] {
        RouteArgs args;
        args.session = &m_session;
        args.context = this;
        launch(this, Routes::open(RouteId::smsMarketing, std::move(args)));
    });
    // The card is hidden when no page is registered for the route, so it cannot lead nowhere.
    button->setVisible(Routes::has(RouteId::smsMarketing));
    return button;
}

// Builds the filter chips and the two empty row containers, which renderTransactions() and
// renderTopups() fill.
QWidget* StoreSmsWalletPage::buildLogSection()
{
    auto* section = new QWidget;
    ui::rightToLeft(section);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(ui::faLabel(QStringLiteral("لاگ پیامک‌ها"), ui::TextStyle::titleMedium, section));
    column->addWidget(ui::faMutedLabel(QStringLiteral("هر پیامک ارسال‌شده یا شارژ کیف پول در اینجا ثبت می‌شود."), ui::TextStyle::bodySmall, section));
    // Seven chips in one row would hold a narrow window wider than itself:
    // they wrap onto a second row instead.
    auto* chipRow = new QWidget(section);
    auto* chips = new FlowLayout(chipRow, 8, 8);
    for (const sms::Choice& filter : sms::transactionFilters()) {
        QPushButton* chip = ui::choiceChip(filter.label, filter.key == m_txFilter, chipRow);
        // The filter with an empty key gets the name "txFilter_all"; the others end in their key.
        chip->setObjectName(QStringLiteral("txFilter_") + (filter.key.isEmpty() ? QStringLiteral("all") : filter.key));
        connect(chip, &QPushButton::clicked, this, [this, key = filter.key] { launch(this, setTransactionFilter(key)); });
        chips->addWidget(chip);
        // Chips are stored in the order of sms::transactionFilters(). setTransactionFilter() pairs
        // chip i with filter i, so a chip added elsewhere or in another order would break the
        // marking.
        m_filterChips << chip;
    }
    column->addWidget(chipRow);
    auto* rows = new QWidget(section);
    rows->setObjectName(QStringLiteral("transactions"));
    m_txRows = new QVBoxLayout(rows);
    m_txRows->setContentsMargins(0, 0, 0, 0);
    column->addWidget(rows);
    column->addWidget(ui::faLabel(QStringLiteral("تاریخچه شارژ"), ui::TextStyle::titleMedium, section));
    auto* topups = new QWidget(section);
    topups->setObjectName(QStringLiteral("topups"));
    m_topupRows = new QVBoxLayout(topups);
    m_topupRows->setContentsMargins(0, 0, 0, 0);
    column->addWidget(topups);
    return section;
}

// Switches the log to another filter without reloading the wallet. The choice is shown at once and
// taken back if its request fails. The key is a copy, because it is needed again after the await.
OwnedTask<> StoreSmsWalletPage::setTransactionFilter(QString key)
{
    const auto filters = sms::transactionFilters();
    auto markChips = [this, filters] {
        for (int i = 0; i < m_filterChips.size(); ++i)
            ui::setChipSelected(m_filterChips.at(i), filters.at(i).key == m_txFilter);
    };
    if (key == m_txFilter || actions().isBusy()) {
        // A click toggled the chip; it keeps showing the current filter.
        markChips();
        co_return;
    }
    // Set before the request goes out, so that an answer or a full load arriving later can be
    // compared with the newest choice.
    m_txFilter = key;
    markChips();
    const bool shown = co_await m_txState->load(
        LoadMode::quiet,
        [this, key] { return m_session.api().get(QStringLiteral("/sms-wallet/transactions"), GetOptions{.query = sms::transactionQuery(key)}); },
        &listOf,
        [this, key](Json&& list) {
            // The same pair that apply() writes: the rows and the filter they belong to.
            m_transactions = std::move(list);
            m_shownTxFilter = key;
            renderTransactions();
        });
    // A later choice is on its way, or this one failed: then the chip goes
    // back to the filter of the list on screen.
    if (shown || key != m_txFilter || !m_txState->hasError())
        co_return;
    // With A on screen, choosing B sets m_txFilter to B; if that request fails, it returns to A,
    // the chips follow, and the error is shown. Had C been chosen meanwhile, B would differ from
    // m_txFilter and the check above would have left C alone.
    m_txFilter = m_shownTxFilter;
    markChips();
    showSnack(m_txState->errorMessage());
}

// Called by render() and by the filter's own load, so it draws from m_transactions and takes no
// list of its own.
void StoreSmsWalletPage::renderTransactions()
{
    clearRows(m_txRows);
    // The layout was set on the "transactions" widget, so that widget is the parent of the new
    // rows.
    QWidget* parent = m_txRows->parentWidget();
    if (m_transactions.empty()) {
        QLabel* none = ui::faMutedLabel(QStringLiteral("تراکنشی ثبت نشده."), ui::TextStyle::bodyMedium, parent);
        none->setObjectName(QStringLiteral("noTransactions"));
        m_txRows->addWidget(none);
        return;
    }
    for (const Json& tx : m_transactions) {
        QWidget* row = ui::card(parent);
        row->setObjectName(QStringLiteral("transactionRow"));
        auto* line = new QHBoxLayout(row);
        auto* texts = new QVBoxLayout;
        QLabel* title = ui::faLabel(sms::transactionTitle(tx), ui::TextStyle::titleSmall, row);
        title->setObjectName(QStringLiteral("transactionTitle"));
        texts->addWidget(title);
        // The date comes first and the remaining balance last; phone and note are added between
        // them when present, so a line has two to four parts.
        QStringList details{AppFormatters::jalaliFromIso(json::field(tx, "created_at"))};
        const QString phone = json::text(tx, "phone");
        if (!phone.isEmpty())
            // Isolated, so the number's groups keep their order inside the Persian line.
            details << QStringLiteral("شماره: ") + ui::ltrIsolate(AppFormatters::phoneDisplay(phone));
        const QString note = json::text(tx, "note");
        if (!note.isEmpty())
            details << note;
        details << QStringLiteral("مانده: ") + AppFormatters::money(sms::wholeNumber(json::field(tx, "balance_after")));
        // Beside a Persian digit a middle dot reads as zero.
        QLabel* detail = ui::faMutedLabel(AppFormatters::joined(details), ui::TextStyle::bodySmall, row);
        detail->setObjectName(QStringLiteral("transactionDetails"));
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        // The sign is worked out from the whole transaction and put in front of the formatted
        // amount.
        QLabel* amount = ui::label(sms::transactionSign(tx) + AppFormatters::money(sms::wholeNumber(json::field(tx, "amount"))), ui::TextStyle::titleSmall, row);
        amount->setObjectName(QStringLiteral("transactionAmount"));
        line->addWidget(amount);
        m_txRows->addWidget(row);
    }
}

// Draws the payment history, with one muted line in place of the rows when there is none. It runs
// on full loads; choosing a filter leaves these rows untouched.
void StoreSmsWalletPage::renderTopups()
{
    clearRows(m_topupRows);
    QWidget* parent = m_topupRows->parentWidget();
    if (m_topups.empty()) {
        QLabel* none = ui::faMutedLabel(QStringLiteral("شارژی ثبت نشده."), ui::TextStyle::bodyMedium, parent);
        none->setObjectName(QStringLiteral("noTopups"));
        m_topupRows->addWidget(none);
        return;
    }
    // Inside this loop the name topup means the entry and hides the method that starts a payment.
    for (const Json& topup : m_topups) {
        QWidget* row = ui::card(parent);
        row->setObjectName(QStringLiteral("topupRow"));
        auto* line = new QHBoxLayout(row);
        auto* texts = new QVBoxLayout;
        texts->addWidget(ui::label(AppFormatters::money(sms::wholeNumber(json::field(topup, "amount"))), ui::TextStyle::titleSmall, row));
        QLabel* status = ui::faMutedLabel(sms::topupStatusLabel(json::field(topup, "status")), ui::TextStyle::bodySmall, row);
        status->setObjectName(QStringLiteral("topupStatus"));
        texts->addWidget(status);
        line->addLayout(texts, 1);
        line->addWidget(ui::mutedLabel(json::text(topup, "ref_id"), ui::TextStyle::bodySmall, row));
        m_topupRows->addWidget(row);
    }
}

} // namespace orvanta::sms
