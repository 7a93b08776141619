/*
 * Builds a right-to-left settings page of five cards, laid out in one or two columns by the page's
 * width. Loaded settings pass through valuesOf() into the bound form, and bodyOf() turns the
 * form's values back into the body that a save checks and sends. The statistics come in the same
 * answer but live outside the form, so a test message can refresh them without touching unsaved
 * edits. The constructor has to build the cards before it arranges them and starts the first load.
 */
#include "features/bots/bale_safir_page.h"

#include "config/app_config.h"
#include "core/api/api_client.h"
#include "core/api/answer_reader.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/page/page_state.h"
#include "core/session/session_state.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::bots {

namespace {

// These names key the form's bindings and values, and two of them also name the field an error
// belongs to. bodyOf() and the save checks spell some of them as literals, so a changed name has
// to change there too.
const QString enabledKey = QStringLiteral("enabled");
const QString accessKey = QStringLiteral("api_access_key");
const QString botIdKey = QStringLiteral("bot_id");
constexpr int twoColumnsFrom = 840;

// One row of the events card. The key serves four ends: the name given to the switch row, the
// form's binding, the field read from the settings and the field written to the request. The texts
// are UTF-8 bytes and need QString::fromUtf8().
struct EventSwitch
{
    const char* key;
    const char* title;
    const char* line;
};
// The card, valuesOf() and bodyOf() each loop over this table, so a new entry is shown, loaded and
// saved without further code. Its order is the order on the page.
const EventSwitch eventSwitches[] = {
    {"send_order_created", "ثبت سفارش جدید", "ارسال پیام خوش\u200Cآمد و مشخصات سفارش به خریدار"},
    {"send_order_paid", "پرداخت موفق سفارش", "اطلاع\u200Cرسانی تأیید پرداخت و ورود به صف آماده\u200Cسازی"},
    {"send_order_shipped", "ارسال مرسوله و رهگیری پستی", "ارسال پیام حاوی کد رهگیری و دکمه سامانه پست"},
    {"fallback_to_sms", "جایگزینی هوشمند با پیامک (کاهش هزینه)",
     "در صورت ارسال موفق پیام در سفیر بله، پیامک تکراری ارسال نشود تا هزینه پیامک شما کاهش یابد"},
};

QLabel* wrapped(const QString& text, ui::TextStyle style, QWidget* parent)
{
    QLabel* label = ui::label(text, style, parent);
    label->setWordWrap(true);
    return label;
}

// The settings inside the Bale envelope: "data" of "data", empty when missing.
// The statistics' reading: what is no object has none.
Json settingsOf(const Json& answer)
{
    // An answer of {"data": {"data": {"enabled": true}}} yields {"enabled": true}; an inner null
    // or list yields an empty object, from which takeStats() can still read.
    const Json& envelope = json::field(answer, "data");
    const Json& settings = json::field(envelope, "data");
    return settings.is_object() ? settings : Json::object();
}

} // namespace

// The page is the parent of m_stats, so Qt deletes the two together.
BaleSafirPage::BaleSafirPage(SessionState& session)
    : BotPage(session, true, QStringLiteral("سفیر بله (پیام با شماره موبایل)"), QStringLiteral("baleSafirPage"))
    , m_stats(new PageState(this))
{
    // Persian and laid out right to left whatever the app's language.
    setLayoutDirection(Qt::RightToLeft);
    appBarSave()->setText(QStringLiteral("ذخیره تغییرات"));
    ui::setButtonKind(appBarSave(), ui::ButtonKind::tonal);

    auto* column = new QWidget;
    m_frame = column;
    m_wallet_card = walletCard(column);
    m_guide = guideCard(column);
    // Has to come before eventsCard(), which reads m_enabled at once to set its switches; in the
    // other order that pointer would still be null.
    m_config = configCard(column);
    m_eventsCard = eventsCard(column);
    m_testCard = testCard(column);
    m_columns = new QBoxLayout(QBoxLayout::TopToBottom, column);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_first = new QVBoxLayout;
    m_first->setSpacing(16);
    m_second = new QVBoxLayout;
    m_second->setSpacing(16);
    m_columns->addLayout(m_first, 11);
    m_columns->addLayout(m_second, 9);
    setContent(form_ui::scrollingBody(column, QStringLiteral("safirScroll")));
    // Until this call the cards sit in no layout. It does its work whatever the width, because
    // m_laidTwo is still empty.
    arrange();
    // Connected ahead of reload(), so that a change the first load reports is not missed.
    connect(&state(), &PageState::changed, this, [this] { appBarSave()->setVisible(!state().isLoading()); });
    reload();
}

BaleSafirPage::~BaleSafirPage() = default;

QWidget* BaleSafirPage::walletCard(QWidget* parent)
{
    const form_ui::Card card = form_ui::card(QStringLiteral("کیف پول و اعتبار سفیر بله"),
                                             QStringLiteral("مدیریت شارژ، صورتحساب و تراکنش\u200Cهای سفیر"), QStringLiteral("walletCard"),
                                             parent);
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(12);
    // Takes the label pointer by reference, so each call fills the member passed to it, which
    // render() later writes to. Both frames get stretch 1 and so share the width evenly.
    auto box = [&](const QString& caption, QLabel*& value, const QString& name) {
        QFrame* frame = ui::card(card.widget);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(12, 10, 12, 10);
        layout->addWidget(form_ui::muted(caption, frame));
        value = ui::label({}, ui::TextStyle::titleMedium, frame);
        value->setObjectName(name);
        // QLabel would otherwise guess the format. The time can be shown just as the server sent
        // it, so markup in it has to stay literal text.
        value->setTextFormat(Qt::PlainText);
        layout->addWidget(value);
        boxes->addWidget(frame, 1);
    };
    box(QStringLiteral("پیام\u200Cهای ارسالی اروانتا"), m_totalSent, QStringLiteral("totalSent"));
    box(QStringLiteral("آخرین ارسال موفق"), m_lastSent, QStringLiteral("lastSent"));
    card.content->addLayout(boxes);
    card.content->addWidget(wrapped(
        QStringLiteral("سامانه پیام\u200Cرسان بله، شارژ و اعتبار مالی سرویس سفیر را منحصراً در پنل کسب\u200Cوکار بله متمرکز کرده است و "
                       "هنوز API عمومی جهت استعلام لحظه\u200Cای مانده ریالی کیف\u200Cپول ارائه نداده است. برای شارژ اعتبار و مشاهده "
                       "باقیمانده، از طریق دکمه زیر وارد پنل بله شوید:"),
        ui::TextStyle::bodySmall, card.widget));
    m_wallet = ui::button(QStringLiteral("مشاهده کیف پول و افزایش اعتبار در پنل بله"), ui::ButtonKind::tonal, QStringLiteral("open_in_new"),
                          card.widget);
    m_wallet->setObjectName(QStringLiteral("walletButton"));
    connect(m_wallet, &QPushButton::clicked, this, [this] {
        launch(this, openExternalUrl(QUrl(AppConfig::baleBusinessPanelUrl())), {.context = QStringLiteral("open Bale's business panel")});
    });
    card.content->addWidget(m_wallet, 0, Qt::AlignLeading);
    return card.widget;
}

QWidget* BaleSafirPage::guideCard(QWidget* parent)
{
    const form_ui::Card card
        = form_ui::card(QStringLiteral("سرویس سفیر بله چیست و چرا استفاده کنیم؟"), {}, QStringLiteral("guideCard"), parent);
    card.content->addWidget(wrapped(
        QStringLiteral("سرویس «سفیر» بله به شما اجازه می\u200Cدهد تنها با داشتن شماره تلفن همراه مشتریان، پیام\u200Cهای وضعیت سفارش، فاکتور و "
                       "رهگیری را به صورت مستقیم در پیام\u200Cرسان بله برای آن\u200Cها ارسال کنید — حتی اگر مشتری تا به حال وارد ربات "
                       "فروشگاه شما نشده باشد!"),
        ui::TextStyle::bodyMedium, card.widget));
    card.content->addWidget(ui::label(QStringLiteral("مزایای فوق\u200Cالعاده سفیر بله برای فروشگاه شما:"), ui::TextStyle::titleSmall, card.widget));
    const AppColors& colors = AppContext::of(parent).colors();
    const std::pair<const char*, const char*> benefits[] = {
        {"savings", "کاهش شدید هزینه\u200Cها: هزینه بسیار کمتر در مقایسه با ارسال پیامک متنی انبوه."},
        {"block", "عبور از بلک\u200Cلیست: بدون مشکل مسدودی پیامک\u200Cهای تبلیغاتی توسط اپراتورها."},
        {"touch_app", "دکمه\u200Cهای شیشه\u200Cای و تعاملی: ارسال مستقیم لینک رهگیری مرسوله پستی و جزئیات سفارش."},
        {"backup", "جایگزینی هوشمند با پیامک: در صورت رسیدن پیام در بله، هزینه پیامک ذخیره می\u200Cشود."},
    };
    for (const auto& [icon, text] : benefits) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new AppIconView(QString::fromUtf8(icon), 20, colors.primary, AppAssets::IconStyle::Outlined, card.widget), 0,
                       Qt::AlignTop);
        row->addWidget(wrapped(QString::fromUtf8(text), ui::TextStyle::bodyMedium, card.widget), 1);
        card.content->addLayout(row);
    }
    card.content->addWidget(ui::label(QStringLiteral("راهنمای ۴ مرحله\u200Cای دریافت اطلاعات از بله:"), ui::TextStyle::titleSmall, card.widget));
    // The address comes from the same setting that the wallet button opens, so the written step
    // and the button cannot drift apart.
    const QString steps[] = {
        QStringLiteral("ورود به سامانه کسب\u200Cوکار بله به آدرس ") + AppConfig::baleBusinessPanelUrl(),
        QStringLiteral("احراز هویت حساب تجاری (حقوقی یا حقیقی)"),
        QStringLiteral("انتخاب بات فروشگاه خود و فعال\u200Cسازی سرویس «سفیر»"),
        QStringLiteral("کپی کردن کلید دسترسی (API Access Key) و شناسه بات عددی و ثبت در کادرهای روبه\u200Cرو"),
    };
    int number = 1;
    for (const QString& step : steps) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        QLabel* circle = ui::label(AppFormatters::toFaDigits(QString::number(number++)), ui::TextStyle::labelLarge, card.widget);
        circle->setAlignment(Qt::AlignCenter);
        // The style's radius of 13 is half of this size, which makes the label a full circle;
        // change both together.
        circle->setFixedSize(26, 26);
        circle->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 13px; }")
                                  .arg(colors.primary.name(), colors.onPrimary.name()));
        row->addWidget(circle, 0, Qt::AlignTop);
        QLabel* text = wrapped(step, ui::TextStyle::bodyMedium, card.widget);
        text->setObjectName(QStringLiteral("guideStep"));
        row->addWidget(text, 1);
        card.content->addLayout(row);
    }
    return card.widget;
}

QWidget* BaleSafirPage::configCard(QWidget* parent)
{
    const form_ui::Card card = form_ui::card(QStringLiteral("اطلاعات اتصال سفیر بله"), {}, QStringLiteral("configCard"), parent);
    const form_ui::SwitchRow enabled = form_ui::switchRow(QStringLiteral("فعال"), {}, QStringLiteral("safirEnabled"), card.widget);
    m_enabled = enabled.check;
    card.content->addWidget(enabled.widget);
    form().bind(enabledKey, m_enabled);
    guard(m_enabled);

    const form_ui::LineField key = form_ui::lineField(QStringLiteral("کلید دسترسی (API Access Key)"), accessKey,
                                                      {.hint = QStringLiteral("مثال: 3fa9c1..."), .leftToRight = true}, card.widget);
    m_accessKey = key.edit;
    // Shown only on the eye; held only in this field.
    m_accessKey->setEchoMode(QLineEdit::Password);
    m_accessKey->addAction(AppAssets::icon(QStringLiteral("key")), QLineEdit::LeadingPosition);
    form().bind(accessKey, m_accessKey);
    guard(m_accessKey);
    m_reveal = ui::iconButton(QStringLiteral("visibility"), QStringLiteral("نمایش کلید"), key.widget);
    m_reveal->setObjectName(QStringLiteral("revealKey"));
    connect(m_reveal, &QToolButton::clicked, this, [this] {
        // Holds the state before the click. A hidden key thus becomes readable, and the icon and
        // tooltip switch to offering to hide it again.
        const bool hidden = m_accessKey->echoMode() == QLineEdit::Password;
        m_accessKey->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        m_reveal->setIcon(AppAssets::icon(hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility")));
        m_reveal->setToolTip(hidden ? QStringLiteral("پنهان کردن کلید") : QStringLiteral("نمایش کلید"));
    });
    auto* keyRow = new QHBoxLayout;
    keyRow->setContentsMargins(0, 0, 0, 0);
    keyRow->addWidget(key.widget, 1);
    keyRow->addWidget(m_reveal, 0, Qt::AlignBottom);
    card.content->addLayout(keyRow);

    // A number of 18 digits stays below the qint64 limit of about 9.22e18, so the length limit
    // keeps typed digits from overflowing when bodyOf() parses them.
    const form_ui::LineField botId = form_ui::lineField(QStringLiteral("شناسه عددی بات (Bot ID)"), botIdKey,
                                                        {.hint = QStringLiteral("مثال: 12345678"), .leftToRight = true, .maxLength = 18},
                                                        card.widget);
    m_botId = botId.edit;
    // The pattern accepts empty text too, so the number can be cleared. Whether one is required is
    // decided only at saving, and only while the service is on.
    m_botId->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_botId));
    m_botId->setInputMethodHints(Qt::ImhDigitsOnly);
    m_botId->addAction(AppAssets::icon(QStringLiteral("smart_toy")), QLineEdit::LeadingPosition);
    // Persian digits typed become ASCII before the field's check refuses them.
    connect(m_botId, &QLineEdit::textEdited, this, [this](const QString& typed) {
        if (const QString ascii = AppFormatters::toEnDigits(typed); ascii != typed)
            m_botId->setText(ascii);
    });
    form().bind(botIdKey, m_botId);
    guard(m_botId);
    card.content->addWidget(botId.widget);
    return card.widget;
}

QWidget* BaleSafirPage::eventsCard(QWidget* parent)
{
    const form_ui::Card card = form_ui::card(QStringLiteral("رویدادهای خودکار ارسال پیام"), {}, QStringLiteral("eventsCard"), parent);
    bool first = true;
    for (const EventSwitch& event : eventSwitches) {
        // A divider goes before each row but the first, so none is left above the first row or
        // below the last.
        if (!first)
            card.content->addWidget(ui::divider(card.widget));
        first = false;
        const form_ui::SwitchRow row = form_ui::switchRow(QString::fromUtf8(event.title), QString::fromUtf8(event.line),
                                                          QString::fromUtf8(event.key), card.widget);
        card.content->addWidget(row.widget);
        form().bind(QString::fromUtf8(event.key), row.check);
        m_eventSwitches.append(row.check);
    }
    // Operable only while Safir is on; their values go out either way.
    const auto follow = [this] {
        for (QCheckBox* check : std::as_const(m_eventSwitches))
            check->setEnabled(m_enabled->isChecked() && !actions().isBusy());
    };
    // Two things decide whether the switches can be used, so both are watched. With Safir on and
    // an action running they are disabled, and they come back when the action ends; with Safir off
    // they stay disabled through both changes.
    connect(m_enabled, &QCheckBox::toggled, this, follow);
    connect(&actions(), &PageActions::busyChanged, this, follow);
    // Sets the state at the start, before either signal has fired.
    follow();
    return card.widget;
}

QWidget* BaleSafirPage::testCard(QWidget* parent)
{
    const form_ui::Card card = form_ui::card(QStringLiteral("آزمایش ارسال پیام سفیر بله"), {}, QStringLiteral("testCard"), parent);
    card.content->addWidget(wrapped(QStringLiteral("می\u200Cتوانید یک پیام آزمایشی به شماره موبایل خود ارسال کنید تا از صحت تنظیمات و اتصال "
                                                   "به سرویس سفیر اطمینان حاصل فرمایید."),
                                    ui::TextStyle::bodyMedium, card.widget));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    const form_ui::LineField phone = form_ui::lineField(QStringLiteral("شماره موبایل تست"), QStringLiteral("testPhone"),
                                                        {.hint = QStringLiteral("09121234567"), .leftToRight = true}, card.widget);
    // Not bound to the form, so the typed number is no part of what a save sends, and load() fills
    // it separately.
    m_testPhone = phone.edit;
    // Only a hint for on-screen keyboards: a hardware keyboard can still type other characters,
    // and test() sends them as they are.
    m_testPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_testPhone->addAction(AppAssets::icon(QStringLiteral("phone_iphone")), QLineEdit::LeadingPosition);
    row->addWidget(phone.widget, 1);
    m_test = ui::button(QStringLiteral("ارسال تست"), ui::ButtonKind::filled, QStringLiteral("send"), card.widget);
    m_test->setObjectName(QStringLiteral("testButton"));
    guard(m_test);
    connect(m_test, &QPushButton::clicked, this, [this] { sendTest(); });
    connect(m_testPhone, &QLineEdit::returnPressed, this, [this] { sendTest(); });
    row->addWidget(m_test, 0, Qt::AlignBottom);
    card.content->addLayout(row);
    return card.widget;
}

// Picks the column count and lays the cards out again only when that count changes, since this
// runs on every resize. The margins take 48 of the width: a page 888 wide leaves 840 and gets two
// columns, one of 887 gets a single column.
void BaleSafirPage::arrange()
{
    // The body's width: the page less its margins.
    const bool two = width() - 2 * 24 >= twoColumnsFrom;
    m_twoColumns = two;
    // m_laidTwo is optional for the sake of the first call: a plain false would look like a
    // finished one-column layout, and a narrow page would never receive its cards.
    if (m_laidTwo == two)
        return;
    m_laidTwo = two;
    // Each card is taken out of both columns, as removeWidget() does nothing for a widget the
    // layout does not hold. The cards themselves live on, since their parent owns them and not the
    // layout.
    for (QWidget* card : {m_wallet_card, m_guide, m_config, m_eventsCard, m_testCard}) {
        m_first->removeWidget(card);
        m_second->removeWidget(card);
    }
    // With the cards gone only the stretch from the last layout is left. takeAt() hands the item
    // to the caller, who has to delete it; if it stayed, another stretch would pile up with each
    // change of columns.
    while (QLayoutItem* item = m_first->takeAt(0))
        delete item;
    while (QLayoutItem* item = m_second->takeAt(0))
        delete item;
    // QBoxLayout mirrors a horizontal direction inside a right-to-left widget, so on this page the
    // first column stands on the right.
    m_columns->setDirection(two ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_columns->setSpacing(two ? 24 : 16);
    if (two) {
        // The guide is the one card that changes its place: alone in the second column here, but
        // directly after the wallet card when there is a single column.
        for (QWidget* card : {m_wallet_card, m_config, m_eventsCard, m_testCard})
            m_first->addWidget(card);
        m_second->addWidget(m_guide);
    } else {
        for (QWidget* card : {m_wallet_card, m_guide, m_config, m_eventsCard, m_testCard})
            m_first->addWidget(card);
    }
    m_first->addStretch(1);
    m_second->addStretch(1);
    // The indexes follow the order in which the constructor added the two columns. A body of 840
    // less the spacing of 24 leaves 816, split into about 449 and 367 where the contents allow it.
    // In one column the second holds no card, and its 0 leaves the spare height to the first.
    m_columns->setStretch(0, two ? 11 : 1);
    m_columns->setStretch(1, two ? 9 : 0);
    m_frame->setMaximumWidth(two ? 1100 : 680);
}

void BaleSafirPage::resizeEvent(QResizeEvent* event)
{
    BotPage::resizeEvent(event);
    // A resize may arrive before the constructor has made the column; there is nothing to arrange
    // then, and the layout pointers are still null.
    if (m_frame)
        arrange();
}

// Builds the form's values with an entry for each bound key, even when the settings lack the
// field. The bot number becomes text because a line edit shows it; bodyOf() makes it a number
// again. The main switch is read by another rule than the event switches, so the two helpers are
// not interchangeable.
Json BaleSafirPage::valuesOf(const Json& settings)
{
    Json values = Json::object();
    values[enabledKey.toStdString()] = bot_value::onlyTrue(json::field(settings, "enabled"));
    values[accessKey.toStdString()] = bot_value::textOr(json::field(settings, "api_access_key"), {}).toStdString();
    values[botIdKey.toStdString()] = bot_value::textOr(json::field(settings, "bot_id"), {}).toStdString();
    for (const EventSwitch& event : eventSwitches)
        values[event.key] = bot_value::onUnlessFalse(json::field(settings, event.key));
    return values;
}

// Turns the form's values into the request's settings. The values have to hold the main switch and
// each event key, since the const operator[] of the JSON type does not add a missing one; what
// valuesOf() builds meets that.
Json BaleSafirPage::bodyOf(const Json& values)
{
    Json body = Json::object();
    // Comparing with true makes the result a real boolean: any other value, null included, is sent
    // as false.
    body["enabled"] = values[enabledKey.toStdString()] == Json(true);
    body["api_access_key"] = json::text(values, "api_access_key").trimmed().toStdString();
    bool parsed = false;
    const qint64 botId = AppFormatters::toEnDigits(json::text(values, "bot_id").trimmed()).toLongLong(&parsed);
    // " 123 " is sent as the number 123, while an empty or unreadable text is sent as null. Zero
    // does parse, so the save check has to refuse it by its value.
    body["bot_id"] = parsed ? Json(botId) : Json();
    for (const EventSwitch& event : eventSwitches)
        body[event.key] = values[event.key] == Json(true);
    return body;
}

// Serves both the page's load and the refresh after a test message. It changes the two statistics
// and their labels and leaves the form alone.
void BaleSafirPage::takeStats(const Json& settings)
{
    const Json& stats = json::field(settings, "stats");
    m_sentCount = bot_value::truncated(json::field(stats, "total_sent")).value_or(0);
    const Json& last = json::field(stats, "last_sent_at");
    // An empty optional means that nothing was sent yet, which render() words differently from a
    // time it has.
    m_lastSentAt = last.is_null() ? std::nullopt : std::optional<QString>(json::text(last));
    render();
}

OwnedTask<> BaleSafirPage::load(LoadMode mode)
{
    ApiClient& api = session().api();
    // The settings pass through the middle step unchanged, because the last one needs them twice:
    // for the form and for the statistics.
    co_await form().load(
        mode, [&api] { return api.get(QStringLiteral("/channels/bale/settings/safir")); }, section(QStringLiteral("safir")).shape(),
        [](const Json& settings) { return settings; },
        [this](Json&& settings) {
            // valuesOf() only reads the settings, so they are still whole for takeStats() on the
            // next line.
            form().setLoaded(valuesOf(settings));
            takeStats(settings);
            // The owner's number, unless a number is typed already.
            if (m_testPhone->text().trimmed().isEmpty())
                m_testPhone->setText(json::text(session().user(), "phone"));
        });
}

// Works from the stored members alone, so it can also run before an answer has arrived: it then
// shows a count of 0 and the text for no message yet.
void BaleSafirPage::render()
{
    m_totalSent->setText(AppFormatters::integer(m_sentCount) + QStringLiteral(" پیام"));
    // A time that does not read as one is shown as it came.
    m_lastSent->setText(!m_lastSentAt ? QStringLiteral("هنوز ارسالی ثبت نشده") : AppFormatters::jalaliFromIso(*m_lastSentAt, true));
    m_lastSent->setToolTip(m_lastSent->text());
}

// Describes the save instead of performing it. The request receives the form's values, and its
// checks throw before anything is put, so a refused save never reaches the server. The request
// captures the client but not the page, and so touches no widget.
EditSession::Save BaleSafirPage::saveRequest()
{
    ApiClient& api = session().api();
    return {.request =
                [&api](const Json& values) {
                    // The checks look at the finished body and not at the raw values, so a key of
                    // blanks, trimmed to nothing, counts as missing.
                    const Json body = bodyOf(values);
                    // While the service is off neither credential is checked, so an incomplete
                    // pair can be stored: an empty key goes out as "" and an empty number as null.
                    if (body["enabled"] == Json(true)) {
                        if (body["api_access_key"] == Json(""))
                            throw EditSession::fieldError(accessKey, QStringLiteral("لطفاً کلید دسترسی (API Access Key) را وارد کنید."));
                        // The type test has to stand first, since get() throws on the null of an
                        // unparsed number. An empty field and 0 are both refused, and 1 is the
                        // smallest number that passes. The key is checked earlier, so with both
                        // missing the error goes to the key.
                        if (!body["bot_id"].is_number_integer() || body["bot_id"].get<qint64>() < 1)
                            throw EditSession::fieldError(botIdKey,
                                                          QStringLiteral("لطفاً شناسه عددی بات (Bot ID) را به درستی وارد کنید."));
                    }
                    return api.put(QStringLiteral("/channels/bale/settings/safir"), Json{{"mode", "own"}, {"data", body}});
                },
            // The form keeps what it sent; nothing is read again.
            .successText = QStringLiteral("تنظیمات با موفقیت ذخیره شد.")};
}

// The button and the Enter key in the number field both come through here. It starts the coroutine
// and does not hand back its result; test() reports to the user itself.
void BaleSafirPage::sendTest()
{
    launch(this, test(), {.context = QStringLiteral("test Safir")});
}

// Sends one test message, then reads the statistics again. The request carries only the phone
// number, so unsaved edits to the key or the bot number play no part in it.
OwnedTask<> BaleSafirPage::test()
{
    // Sent as typed, only trimmed: the backend reads the number itself.
    const QString phone = m_testPhone->text().trimmed();
    // An empty number ends here with a message, before any request is made.
    if (phone.isEmpty()) {
        actions().tell(QStringLiteral("لطفاً شماره موبایل تست را وارد کنید."), SnackTone::error);
        co_return;
    }
    ApiClient& api = session().api();
    // The request holds its own copy of the number, so typing in the field while the answer is
    // awaited changes neither the request nor the value recorded in sent. With reload off, the
    // action does not load the page again, which would put the edits in the form at risk.
    const std::optional<Json> sent = co_await actions().run(
        {.request = [&api, phone] { return api.post(QStringLiteral("/channels/bale/safir/test"), Json{{"phone", phone.toStdString()}}); },
         .successText = QStringLiteral("پیام تست با موفقیت ارسال شد."),
         .preferAnswerMessage = true,
         .reload = false,
         // A test message leaves no record that names it: when its answer
         // is lost, nothing tells whether it went, and sending again asks.
         .lookup = []() -> QCoro::Task<std::optional<Json>> {
             answer::cannotTell();
             co_return std::nullopt;
         },
         .writeKey = QStringLiteral("safirTest"),
         .sent = Json{{"phone", phone.toStdString()}}});
    // An empty result means there is no answer to build on, so the statistics are left as they
    // were.
    if (!sent)
        co_return;
    // Only the statistics change: unsaved edits and the typed number stay.
    co_await m_stats->load(
        LoadMode::quiet, [&api] { return api.get(QStringLiteral("/channels/bale/settings/safir")); },
        [](const Json& answer) { return settingsOf(answer); }, [this](Json&& settings) { takeStats(settings); });
}

} // namespace orvanta::bots
