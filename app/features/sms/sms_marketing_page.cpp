/*
 * Shows the page for SMS campaigns: the state of the store's own gateway, a composer with audience
 * filters, file upload and test message, and the history of campaigns. load() fetches wallet,
 * tiers and history as one answer and copies them into members, from which render() draws. The
 * composer is visible only while a custom gateway is active. Filter controls write members that
 * audienceBody() turns into a request, and each filter change drops the counted audience, which
 * belonged to the old filters. Buttons start coroutines through launch(), and those that send or
 * transfer something are guarded by actions().
 */
#include "features/sms/sms_marketing_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/api/answer_reader.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/routes.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/ui.h"
#include "features/sms/sms_labels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextCursor>
#include <QVBoxLayout>

namespace orvanta::sms {

namespace {

// The gateway, then the tiers and the history, whose failures leave them
// empty; an answer of theirs that came but cannot be read fails the page (a
// history that could not be read is not "no campaigns").
QCoro::Task<Json> fetchCampaignPage(SessionState* session)
{
    // Outside any try block: without the wallet there is no gateway to judge, so its failure fails
    // the whole load.
    Json wallet = co_await session->api().get(QStringLiteral("/sms-wallet"));
    Json tiers = Json::array();
    try {
        const Json answer = co_await session->api().get(QStringLiteral("/store/loyalty"));
        const Json club = answer::dataObject(answer);
        const Json& list = json::field(club, "loyalty_tiers");
        // A club without a tier list leaves the empty array in place, which hides the tier box.
        if (list.is_array())
            tiers = list;
    } catch (const ApiException& e) {
        // An answer that came but cannot be read is passed on; other API failures, such as a
        // refused request, leave the tiers empty and the page usable.
        if (answer::isUnreadable(e))
            throw;
    }
    // Null when it could not be read: shown as none, but no campaign sent
    // later is told from the ones before by it.
    Json campaigns;
    // The same rule as for the tiers, but the value left behind is null and not an empty array, so
    // load() can tell an unread history from an empty one.
    try {
        campaigns = answer::dataList(co_await session->api().get(QStringLiteral("/sms-wallet/campaigns")));
    } catch (const ApiException& e) {
        if (answer::isUnreadable(e))
            throw;
    }
    // The three parts travel as one object; load() reads them back under these same keys.
    co_return Json{{"wallet", std::move(wallet)}, {"tiers", std::move(tiers)}, {"campaigns", std::move(campaigns)}};
}

} // namespace

SmsMarketingPage::SmsMarketingPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("کمپین و بازاریابی پیامک"), parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("smsMarketingPage"));
    auto* refresh = ui::iconButton(QStringLiteral("refresh"), QStringLiteral("تازه‌سازی"));
    refresh->setObjectName(QStringLiteral("refreshButton"));
    connect(refresh, &QToolButton::clicked, this, [this] { reload(LoadMode::loud); });
    auto* settings = ui::iconButton(QStringLiteral("settings"), QStringLiteral("تنظیمات درگاه پیامک"));
    settings->setObjectName(QStringLiteral("gatewaySettingsButton"));
    connect(settings, &QToolButton::clicked, this, [this] { launch(this, openWallet()); });
    if (AppBar* bar = appBar()) {
        bar->addActionWidget(refresh);
        bar->addActionWidget(settings);
    }
    m_refresh = nullptr;

    auto* body = new QWidget;
    ui::rightToLeft(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(12);
    column->addWidget(buildGatewayCard());
    // Wraps everything needed to write and send a campaign, so render() can hide it with one call
    // when no custom gateway is active.
    m_composerArea = new QWidget(body);
    m_composerArea->setObjectName(QStringLiteral("composerArea"));
    auto* composer = new QVBoxLayout(m_composerArea);
    composer->setContentsMargins(0, 0, 0, 0);
    composer->setSpacing(12);
    composer->addWidget(buildComposer());
    composer->addWidget(buildAudience());
    composer->addWidget(buildTest());
    // Sits below the cards and outside the audience box, so refreshControls() has to hide it
    // separately in file mode.
    m_start = ui::button(QStringLiteral("تأیید و شروع ارسال کمپین به مخاطبان"), ui::ButtonKind::filled, QStringLiteral("send"), m_composerArea);
    m_start->setObjectName(QStringLiteral("startCampaign"));
    connect(m_start, &QPushButton::clicked, this, [this] { launch(this, createAudienceCampaign()); });
    composer->addWidget(m_start);
    column->addWidget(m_composerArea);
    column->addWidget(buildHistory());
    column->addStretch(1);
    PageScrollArea* scroll = scrollingBody(body);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContent(scroll);
    // Applies the starting mode to chips, boxes and the start button. It touches widgets made by
    // buildAudience() as well as m_start, so it must come after all of them exist.
    setMode(m_mode);
    // These five start work through actions(). The settings button and the filters are not in the
    // list.
    for (QWidget* control : std::initializer_list<QWidget*>{m_count, m_test, m_start, m_sample, m_upload})
        actions().guard(control);
    refreshControls();
    // Comes last, so the first load finds all widgets that render() fills already built.
    reload(LoadMode::loud);
}

SmsMarketingPage::~SmsMarketingPage() = default;

// Builds the card without texts; render() sets title, text, icon, button and border, since all of
// them depend on whether the gateway is active.
QWidget* SmsMarketingPage::buildGatewayCard()
{
    QFrame* box = ui::card();
    m_gatewayCard = box;
    // The style sheet in render() selects the card by this name; renaming it here alone would lose
    // the red border.
    box->setObjectName(QStringLiteral("gatewayStatusCard"));
    auto* column = new QVBoxLayout(box);
    auto* header = new QHBoxLayout;
    m_gatewayIcon = new QLabel(box);
    m_gatewayIcon->setObjectName(QStringLiteral("gatewayIcon"));
    header->addWidget(m_gatewayIcon);
    m_gatewayTitle = ui::faLabel({}, ui::TextStyle::titleMedium, box);
    m_gatewayTitle->setObjectName(QStringLiteral("gatewayTitle"));
    header->addWidget(m_gatewayTitle, 1);
    column->addLayout(header);
    m_gatewayText = ui::faLabel({}, ui::TextStyle::bodyMedium, box);
    m_gatewayText->setObjectName(QStringLiteral("gatewayText"));
    column->addWidget(m_gatewayText);
    m_gatewayButton = ui::button({}, ui::ButtonKind::text, {}, box);
    m_gatewayButton->setObjectName(QStringLiteral("gatewayButton"));
    connect(m_gatewayButton, &QPushButton::clicked, this, [this] { launch(this, openWallet()); });
    // AlignAbsolute keeps the button on the right: in a right-to-left layout a plain AlignRight
    // would be mirrored to the left.
    column->addWidget(m_gatewayButton, 0, Qt::AlignRight | Qt::AlignAbsolute);
    return box;
}

QWidget* SmsMarketingPage::buildComposer()
{
    QFrame* box = ui::card();
    auto* column = new QVBoxLayout(box);
    column->addWidget(ui::faLabel(QStringLiteral("متن پیامک بازاریابی"), ui::TextStyle::titleMedium, box));
    column->addWidget(ui::faMutedLabel(QStringLiteral("می‌توانید از متغیرهای هوشمند برای شخصی‌سازی پیام هر مشتری استفاده کنید:"), ui::TextStyle::bodySmall, box));
    // The chips wrap on a narrow window.
    auto* chipBox = new QWidget(box);
    auto* chips = new FlowLayout(chipBox);
    // The first text is the chip's label, the second is what goes into the message. Only the
    // second matters to what is sent.
    const std::pair<QString, QString> variables[] = {
        {QStringLiteral("{name} نام مشتری"), QStringLiteral("{name}")},
        {QStringLiteral("{store} نام فروشگاه"), QStringLiteral("{store}")},
        {QStringLiteral("{phone} شماره موبایل"), QStringLiteral("{phone}")},
    };
    int index = 0;
    for (const auto& [label, variable] : variables) {
        QPushButton* chip = ui::actionChip(label, QStringLiteral("add"), box);
        chip->setObjectName(QStringLiteral("variable_") + QString::number(index++));
        // The variable is captured by value, because the array it comes from is gone once this
        // function returns.
        connect(chip, &QPushButton::clicked, this, [this, variable] { insertVariable(variable); });
        chips->addWidget(chip);
    }
    column->addWidget(chipBox);
    m_message = new QPlainTextEdit(box);
    m_message->setObjectName(QStringLiteral("messageField"));
    m_message->setPlaceholderText(QStringLiteral("سلام {name} عزیز، جشنواره ویژه فروشگاه {store} آغاز شد..."));
    // Tab moves on to the next control instead of putting a tab character into the message.
    m_message->setTabChangesFocus(true);
    followTypedDirection(m_message);
    // The field's height runs from three to six lines of its own font plus 24 pixels: a line
    // spacing of 20 gives 84 to 144.
    const int line = m_message->fontMetrics().lineSpacing();
    m_message->setMinimumHeight(3 * line + 24);
    m_message->setMaximumHeight(6 * line + 24);
    column->addWidget(m_message);
    m_counter = ui::faMutedLabel(counterText({}), ui::TextStyle::bodySmall, box);
    m_counter->setObjectName(QStringLiteral("counter"));
    // Counts the text as typed, including the outer spaces that are trimmed before sending.
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] { m_counter->setText(counterText(m_message->toPlainText())); });
    // Once the user placed the cursor, variables go there.
    connect(m_message, &QPlainTextEdit::cursorPositionChanged, this, [this] { m_message->setProperty("cursorPlaced", true); });
    column->addWidget(m_counter, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    return box;
}

QWidget* SmsMarketingPage::buildAudience()
{
    QFrame* box = ui::card();
    auto* column = new QVBoxLayout(box);
    column->addWidget(ui::faLabel(QStringLiteral("انتخاب مخاطبان هدف"), ui::TextStyle::titleMedium, box));
    auto* modes = new QHBoxLayout;
    m_audienceMode = ui::choiceChip(QStringLiteral("مشتریان فروشگاه"), true, box);
    m_audienceMode->setObjectName(QStringLiteral("audienceMode"));
    connect(m_audienceMode, &QPushButton::clicked, this, [this] { setMode(QStringLiteral("audience")); });
    m_fileMode = ui::choiceChip(QStringLiteral("آپلود اکسل / CSV"), false, box);
    m_fileMode->setObjectName(QStringLiteral("fileMode"));
    connect(m_fileMode, &QPushButton::clicked, this, [this] { setMode(QStringLiteral("file")); });
    modes->addWidget(m_audienceMode);
    modes->addWidget(m_fileMode);
    modes->addStretch(1);
    column->addLayout(modes);

    m_audienceBox = new QWidget(box);
    auto* audience = new QVBoxLayout(m_audienceBox);
    audience->setContentsMargins(0, 0, 0, 0);
    m_segmentBox = new QComboBox(m_audienceBox);
    m_segmentBox->setObjectName(QStringLiteral("segmentBox"));
    // The item's data is the key sent as "segment"; the text is only for display, so it can change
    // without touching requests.
    m_segmentBox->addItem(QStringLiteral("همه مشتریان و ثبت‌نامی‌ها"), QStringLiteral("all"));
    m_segmentBox->addItem(QStringLiteral("مشتریان دارای سفارش (خریداران)"), QStringLiteral("buyers"));
    m_segmentBox->addItem(QStringLiteral("کاربران بدون سفارش"), QStringLiteral("non_buyers"));
    // Connected after the items are added. The first item moves the index from -1 to 0, which
    // would otherwise call chooseSegment() and so setValidCount(), while m_countChip does not
    // exist yet.
    connect(m_segmentBox, &QComboBox::currentIndexChanged, this, [this] { chooseSegment(m_segmentBox->currentData().toString()); });
    audience->addWidget(m_segmentBox);
    m_tierRow = new QWidget(m_audienceBox);
    auto* tierLine = new QVBoxLayout(m_tierRow);
    tierLine->setContentsMargins(0, 0, 0, 0);
    m_tierBox = new QComboBox(m_tierRow);
    m_tierBox->setObjectName(QStringLiteral("tierBox"));
    // The box is still empty here. renderTiers() fills it with signals blocked, so this runs when
    // the user picks a tier and not when the list is rebuilt.
    connect(m_tierBox, &QComboBox::currentIndexChanged, this, [this] { chooseTier(m_tierBox->currentData().toString()); });
    tierLine->addWidget(m_tierBox);
    audience->addWidget(m_tierRow);
    m_wallet = new QCheckBox(QStringLiteral("فقط مشتریان دارای موجودی کیف پول باشگاه"), m_audienceBox);
    m_wallet->setObjectName(QStringLiteral("walletFilter"));
    connect(m_wallet, &QCheckBox::toggled, this, &SmsMarketingPage::setWalletFilter);
    audience->addWidget(m_wallet);
    auto* countRow = new QHBoxLayout;
    m_count = ui::button(QStringLiteral("محاسبه و شمارش مخاطبان"), ui::ButtonKind::tonal, QStringLiteral("groups"), m_audienceBox);
    m_count->setObjectName(QStringLiteral("countButton"));
    connect(m_count, &QPushButton::clicked, this, [this] { launch(this, countAudience()); });
    // Starts empty and hidden; setValidCount() shows it with a number and hides it again when the
    // filters change.
    m_countChip = ui::pill({}, QColor(0xE3, 0xF2, 0xFD), QColor(0x15, 0x65, 0xC0), m_audienceBox);
    m_countChip->setObjectName(QStringLiteral("countChip"));
    m_countChip->hide();
    countRow->addWidget(m_count);
    countRow->addWidget(m_countChip);
    countRow->addStretch(1);
    audience->addLayout(countRow);
    column->addWidget(m_audienceBox);

    // Shares the card with the audience box; setMode() shows the one that fits the chosen chip.
    m_fileBox = new QWidget(box);
    auto* file = new QVBoxLayout(m_fileBox);
    file->setContentsMargins(0, 0, 0, 0);
    file->addWidget(ui::faMutedLabel(QStringLiteral("ستون‌ها: phone (شماره موبایل) و name (نام، اختیاری). ابتدا فایل نمونه را دانلود و تکمیل فرمایید."),
                                     ui::TextStyle::bodySmall, m_fileBox));
    auto* fileButtons = new QHBoxLayout;
    m_sample = ui::button(QStringLiteral("دانلود فایل نمونه Excel"), ui::ButtonKind::outlined, QStringLiteral("download"), m_fileBox);
    m_sample->setObjectName(QStringLiteral("sampleButton"));
    connect(m_sample, &QPushButton::clicked, this, [this] { launch(this, downloadSample()); });
    m_upload = ui::button(QStringLiteral("آپلود CSV/XLSX و شروع"), ui::ButtonKind::filled, QStringLiteral("upload_file"), m_fileBox);
    m_upload->setObjectName(QStringLiteral("uploadButton"));
    connect(m_upload, &QPushButton::clicked, this, [this] { launch(this, uploadCampaign()); });
    fileButtons->addWidget(m_sample);
    fileButtons->addWidget(m_upload);
    fileButtons->addStretch(1);
    file->addLayout(fileButtons);
    column->addWidget(m_fileBox);
    return box;
}

QWidget* SmsMarketingPage::buildTest()
{
    QFrame* box = ui::card();
    auto* column = new QVBoxLayout(box);
    column->addWidget(ui::faLabel(QStringLiteral("ارسال آزمایشی قبل از ارسال انبوه"), ui::TextStyle::titleMedium, box));
    column->addWidget(ui::faMutedLabel(QStringLiteral("پیشنهاد می‌شود قبل از ارسال به همه، یک بار پیام را به شماره خود تست کنید."), ui::TextStyle::bodySmall, box));
    column->addWidget(ui::faLabel(QStringLiteral("شماره موبایل تست"), ui::TextStyle::labelLarge, box));
    auto* row = new QHBoxLayout;
    m_testMobile = new QLineEdit(box);
    m_testMobile->setObjectName(QStringLiteral("testMobile"));
    m_testMobile->setPlaceholderText(QStringLiteral("09xxxxxxxxx"));
    // Only a hint for on-screen keyboards: other characters can still be typed, and sendTest()
    // does the trimming and the conversion of digits.
    m_testMobile->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_test = ui::button(QStringLiteral("ارسال تست"), ui::ButtonKind::outlined, QStringLiteral("send"), box);
    m_test->setObjectName(QStringLiteral("testButton"));
    connect(m_test, &QPushButton::clicked, this, [this] { launch(this, sendTest()); });
    row->addWidget(m_testMobile, 1);
    row->addWidget(m_test);
    column->addLayout(row);
    return box;
}

// Only the empty layout is made here. renderHistory() fills it and finds the card again as the
// layout's parent widget.
QWidget* SmsMarketingPage::buildHistory()
{
    QFrame* box = ui::card();
    box->setObjectName(QStringLiteral("campaignHistory"));
    m_history = new QVBoxLayout(box);
    return box;
}

QString SmsMarketingPage::counterText(const QString& message)
{
    // QString::size() counts UTF-16 units, so a Persian letter counts as one and most emoji as
    // two.
    return QString::number(message.size()) + QStringLiteral(" کاراکتر");
}

// All three parts are needed: a provider other than the shared wallet, an API key and a sender
// line. A key or line of spaces only counts as missing, so a half-filled gateway leaves the
// composer hidden.
bool SmsMarketingPage::isCustomGatewayActive() const
{
    return m_provider != QLatin1String("orvanta") && !m_apiKey.trimmed().isEmpty() && !m_senderLine.trimmed().isEmpty();
}

Json SmsMarketingPage::audienceBody() const
{
    Json body{{"segment", json::toStd(m_segment)}};
    const QList<sms::Choice> tiers = sms::tierChoices(m_tiers);
    // A reload can drop the chosen tier while m_tier still names it. Such a tier is left out of
    // the request, in line with renderTiers(), which then shows the entry for all tiers.
    const bool tierKnown = std::any_of(tiers.begin(), tiers.end(), [this](const sms::Choice& c) { return c.key == m_tier; });
    if (m_tier != QLatin1String("any") && tierKnown)
        body["loyalty_tier"] = json::toStd(m_tier);
    // Sent only when the filter is on; when it is off the key is absent, not false.
    if (m_hasWallet)
        body["has_wallet"] = true;
    return body;
}

OwnedTask<> SmsMarketingPage::load(LoadMode mode)
{
    // Three steps: the fetch, the reading of the answer into Loaded, and the storing into members.
    // The fetch captures only the session, not the page. Members change in the last step alone, so
    // an answer that fails to read leaves the earlier values in place.
    co_await state().load(
        mode, [session = &m_session] { return fetchCampaignPage(session); },
        [](const Json& answer) {
            // No gateway settings to show is none to save over the stored ones.
            return Loaded{answer::dataObject(answer["wallet"]), answer["tiers"], answer["campaigns"]};
        },
        [this](Loaded&& loaded) {
            const Json& gateway = json::field(loaded.wallet, "custom_gateway");
            const QString provider = json::text(gateway, "provider");
            // No stored provider means the shared wallet, which isCustomGatewayActive() treats as
            // no gateway of the store's own.
            m_provider = provider.isEmpty() ? QStringLiteral("orvanta") : provider;
            m_apiKey = json::text(gateway, "api_key");
            m_senderLine = json::text(gateway, "sender_line");
            // Only a JSON true counts; an absent field or a text such as "true" leaves the flag
            // off.
            m_safir = json::field(loaded.wallet, "bale_safir_configured") == Json(true);
            // Rebuilt from empty so that a reload replaces the tiers instead of adding to them.
            // Entries that are not objects are dropped.
            m_tiers = Json::array();
            for (const Json& tier : loaded.tiers)
                if (tier.is_object())
                    m_tiers.push_back(tier);
            m_campaigns = Json::array();
            // Kept apart from the list, because both an unread and an empty history leave
            // m_campaigns empty. campaignsBefore() needs the difference; the page shows the same
            // text for both.
            m_campaignsRead = loaded.campaigns.is_array();
            if (m_campaignsRead) {
                for (const Json& campaign : loaded.campaigns)
                    if (campaign.is_object())
                        m_campaigns.push_back(campaign);
            }
        });
}

// Each branch sets the same properties, since the widgets are reused and a reload may switch
// between the two states. A property set in one branch only would keep its old value in the other.
void SmsMarketingPage::render()
{
    const bool active = isCustomGatewayActive();
    if (active) {
        m_gatewayTitle->setText(QStringLiteral("درگاه فعال: ") + sms::providerBrand(m_provider) + QStringLiteral(" (خط ") + m_senderLine + QStringLiteral(")"));
        m_gatewayText->setText(m_safir ? QStringLiteral("هماهنگی چندکاناله با سفیر بله فعال است.")
                                       : QStringLiteral("هزینه ارسال مستقیم از پنل پیامک شما کسر خواهد شد."));
        m_gatewayButton->setText(QStringLiteral("تغییر درگاه"));
        ui::setButtonKind(m_gatewayButton, ui::ButtonKind::text);
        // Removes the red border and text colour that the other branch may have set earlier.
        m_gatewayCard->setStyleSheet(QString());
        m_gatewayIcon->setPixmap(AppAssets::icon(QStringLiteral("check_circle"), AppAssets::IconStyle::Outlined, QColor(0x2E, 0x7D, 0x32)).pixmap(24, 24));
        // A pixmap does not tell which icon it was made from, so the name is kept beside it.
        m_gatewayIcon->setProperty("icon", QStringLiteral("check_circle"));
    } else {
        m_gatewayTitle->setText(QStringLiteral("نیازمند درگاه اختصاصی پیامک"));
        m_gatewayText->setText(QStringLiteral("طبق ضوابط رگولاتوری ارتباطات (CRA)، ارسال پیامک‌های تبلیغاتی و بازاریابی با خطوط خدماتی اشتراکی سامانه ممنوع است.\n\n"
                                              "برای راه‌اندازی کمپین پیامک، لطفاً پنل اختصاصی فروشگاه خود (کاوه‌نگار، فراز اس‌ام‌اس یا SMS.ir) را با خط تجاری متصل کنید."));
        m_gatewayButton->setText(QStringLiteral("تنظیم درگاه اختصاصی پیامک"));
        ui::setButtonKind(m_gatewayButton, ui::ButtonKind::filled);
        // The border is tied to the card's name so that it does not reach inner frames, while the
        // colour applies to the labels inside the card.
        m_gatewayCard->setStyleSheet(QStringLiteral("QFrame#gatewayStatusCard { border: 1px solid #C62828; } QLabel { color: #C62828; }"));
        m_gatewayIcon->setPixmap(AppAssets::icon(QStringLiteral("shield"), AppAssets::IconStyle::Outlined, QColor(0xC6, 0x28, 0x28)).pixmap(24, 24));
        m_gatewayIcon->setProperty("icon", QStringLiteral("shield"));
    }
    m_composerArea->setVisible(active);
    renderTiers();
    renderHistory();
    refreshControls();
}

// Rebuilds the list from the loaded tiers and keeps the user's choice where it still exists.
void SmsMarketingPage::renderTiers()
{
    const QList<sms::Choice> tiers = sms::tierChoices(m_tiers);
    m_tierRow->setVisible(!tiers.isEmpty());
    // Clearing and refilling moves the current index. With signals on, each move would reach
    // chooseTier(), overwrite m_tier before it is looked up below, and drop the counted audience.
    m_tierBox->blockSignals(true);
    m_tierBox->clear();
    m_tierBox->addItem(QStringLiteral("همه سطوح باشگاه مشتریان"), QStringLiteral("any"));
    for (const sms::Choice& tier : tiers)
        m_tierBox->addItem(tier.label, tier.key);
    // findData() gives -1 for a tier that is gone, and the box falls back to index 0, the entry
    // for all tiers. m_tier itself is not changed, so the choice shows again if a later load
    // brings the tier back.
    const int index = m_tierBox->findData(m_tier);
    m_tierBox->setCurrentIndex(index < 0 ? 0 : index);
    m_tierBox->blockSignals(false);
}

void SmsMarketingPage::renderHistory()
{
    // takeAt() hands over the layout item but not its widget, so the two are released separately.
    // The loop takes index 0 until nothing is left, because the remaining items move up.
    while (QLayoutItem* item = m_history->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    QWidget* parent = m_history->parentWidget();
    // Also reached when the history could not be read, since load() leaves the list empty then.
    if (m_campaigns.empty()) {
        QLabel* none = ui::faMutedLabel(QStringLiteral("هنوز کمپین بازاریابی ارسال نشده است."), ui::TextStyle::bodyMedium, parent);
        none->setObjectName(QStringLiteral("noCampaigns"));
        none->setAlignment(Qt::AlignCenter);
        m_history->addWidget(none);
        return;
    }
    m_history->addWidget(ui::faLabel(QStringLiteral("تاریخچه کمپین‌ها"), ui::TextStyle::titleMedium, parent));
    const AppColors& colors = AppContext::of(this).colors();
    for (const Json& campaign : m_campaigns) {
        auto* row = new QWidget(parent);
        row->setObjectName(QStringLiteral("campaignRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        // The SMS icon in a circle.
        auto* icon = new QLabel(row);
        icon->setObjectName(QStringLiteral("campaignIcon"));
        icon->setFixedSize(40, 40);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(AppAssets::icon(QStringLiteral("sms"), AppAssets::IconStyle::Outlined, colors.onSecondaryContainer).pixmap(22, 22));
        // A radius of 20 is half of the fixed 40 by 40 size, which makes the square a circle.
        icon->setStyleSheet(QStringLiteral("QLabel#campaignIcon { background-color: %1; border-radius: 20px; }").arg(colors.secondaryContainer.name()));
        line->addWidget(icon, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        QLabel* title = ui::faLabel(sms::campaignTitle(campaign), ui::TextStyle::titleSmall, row);
        title->setObjectName(QStringLiteral("campaignTitle"));
        texts->addWidget(title);
        // With sent_count 3 and queued_count 10 the line reads as status, then 3 of 10. Missing
        // counts show as 0 through wholeNumber().
        QLabel* subtitle = ui::faMutedLabel(sms::campaignStatusLabel(json::field(campaign, "status")) + QStringLiteral(" · ارسال ")
                                                + AppFormatters::integer(sms::wholeNumber(json::field(campaign, "sent_count"))) + QStringLiteral(" از ")
                                                + AppFormatters::integer(sms::wholeNumber(json::field(campaign, "queued_count"))),
                                            ui::TextStyle::bodySmall, row);
        subtitle->setObjectName(QStringLiteral("campaignSubtitle"));
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        line->addWidget(ui::mutedLabel(AppFormatters::jalaliFromIso(json::field(campaign, "created_at")), ui::TextStyle::bodySmall, row));
        m_history->addWidget(row);
    }
}

bool SmsMarketingPage::isBusy() const
{
    return actions().isBusy();
}

// File mode has its own button that uploads and starts, so the audience campaign's start button is
// hidden there.
void SmsMarketingPage::refreshControls()
{
    m_start->setVisible(m_mode == QLatin1String("audience"));
}

void SmsMarketingPage::setMode(const QString& mode)
{
    // The count stays across mode switches.
    m_mode = mode;
    // The chips are set from the mode and not left to their own clicks, so exactly the chosen one
    // looks selected. A mode other than "audience" or "file" would hide both boxes.
    ui::setChipSelected(m_audienceMode, mode == QLatin1String("audience"));
    ui::setChipSelected(m_fileMode, mode == QLatin1String("file"));
    m_audienceBox->setVisible(mode == QLatin1String("audience"));
    m_fileBox->setVisible(mode == QLatin1String("file"));
    refreshControls();
}

// Keeps the number and its chip together, so no caller should write m_validCount directly. A count
// of 0 is a result and is shown; only an empty optional hides the chip.
void SmsMarketingPage::setValidCount(std::optional<qint64> count)
{
    m_validCount = count;
    m_countChip->setVisible(count.has_value());
    if (count)
        m_countChip->setText(AppFormatters::integer(*count) + QStringLiteral(" مخاطب واجد شرایط"));
}

void SmsMarketingPage::chooseSegment(const QString& segment)
{
    m_segment = segment;
    // The count was made for the previous segment. Left in place, it would also appear in the
    // confirmation dialog as the size of the new audience.
    setValidCount(std::nullopt);
}

void SmsMarketingPage::chooseTier(const QString& tier)
{
    m_tier = tier;
    // The tier is part of what was counted, so the number no longer holds; the user has to count
    // again.
    setValidCount(std::nullopt);
}

void SmsMarketingPage::setWalletFilter(bool on)
{
    m_hasWallet = on;
    // Switching this filter either way changes the audience, so the count is dropped in both
    // cases.
    setValidCount(std::nullopt);
}

void SmsMarketingPage::insertVariable(const QString& variable)
{
    // textCursor() returns a copy: moving it or inserting through it does not move the visible
    // cursor until it is set back below.
    QTextCursor cursor = m_message->textCursor();
    // A field never focused appends at the end.
    if (!m_message->property("cursorPlaced").toBool())
        cursor.movePosition(QTextCursor::End);
    // Replaces the selected text, if there is a selection, as typing would.
    cursor.insertText(variable);
    // Leaves the cursor behind the inserted text, so pressing the chips for name and store in turn
    // gives {name}{store} in that order.
    m_message->setTextCursor(cursor);
    // Typing goes on in the message, not on the chip (whose Space inserted again).
    m_message->setFocus(Qt::OtherFocusReason);
}

// Used by both the app bar's settings button and the button on the gateway card.
OwnedTask<> SmsMarketingPage::openWallet()
{
    // Without a registered wallet page the click does nothing, and the reload is skipped too.
    if (!Routes::has(RouteId::smsWallet))
        co_return;
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    co_await Routes::open(RouteId::smsWallet, std::move(args));
    // The gateway may have been changed on the wallet page, and it decides whether the composer is
    // shown, so the data is fetched again once that route completes.
    co_await load(LoadMode::loud);
}

} // namespace orvanta::sms
