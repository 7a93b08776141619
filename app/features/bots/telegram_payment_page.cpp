/*
 * Builds a settings page from four cards (customer details, payment methods, order QR, loyalty
 * link) and ties its switches and fields to one edit form by key. A load turns the backend's
 * section into form values through valuesOf(), the form fills the controls, and a save turns the
 * values back into a request through bodyOf(). The store's own card and merchant details travel in
 * the form for display and are left out of the request; copiedBack() picks the keys taken from a
 * save's answer. The widgets must exist before arrange() or refreshLines() runs, as both use the
 * pointers the build functions fill in.
 */
#include "features/bots/telegram_payment_page.h"

#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/ui.h"
#include "core/widgets/width_class_watcher.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orvanta::bots {

namespace {

// Handed on as plain text: the placeholders in braces are not filled in here, and bodyOf() sends
// them as they stand.
const QString defaultTemplate = QStringLiteral("ORVANTA-ORDER-{order_id}|{store_slug}");

// The flags in the order a save sends them, with the side a missing value takes.
struct PaymentFlag
{
    // The same key serves the backend's section, the form values and the request body, so no
    // mapping between names is needed.
    const char* key;
    // Selects the reader in flagOf(): onUnlessFalse() when true, onlyTrue() when false.
    bool onUnlessFalse;
};
// valuesOf() walks this table, while bodyOf() names its keys itself. A new flag therefore needs an
// entry here, a line in bodyOf() and a binding in the form.
const PaymentFlag paymentFlags[] = {{"collect_phone", true},          {"collect_address", true},       {"iran_phone_only", false},
                      {"cod_enabled", true},            {"card_enabled", true},          {"wallet_enabled", true},
                      {"bale_wallet_enabled", false},   {"shetab_verify_enabled", false}, {"send_order_qr", true},
                      {"discount_codes_enabled", true}, {"zarinpal_enabled", false}};

// A text setting and the value valuesOf() hands to textOr() as its replacement.
struct PaymentText
{
    const char* key;
    QString fallback;
};
// The list holds more than a save sends: card_number and zarinpal_merchant_id are loaded for
// refreshLines() but have no place in bodyOf(). The size is text here, because it is edited in a
// line field, and becomes a number in qrSizeOf().
const QList<PaymentText>& paymentTexts()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // callers.
    static const QList<PaymentText> all{{"bale_provider_token", {}},   {"qr_size", QStringLiteral("280")},
                                 {"qr_payload_template", defaultTemplate}, {"qr_caption", {}},
                                 {"qr_color", QStringLiteral("000000")}, {"qr_bgcolor", QStringLiteral("ffffff")},
                                 {"card_number", {}},           {"zarinpal_merchant_id", {}}};
    return all;
}

// copiedBack() reads three of these flags with the readers written out by hand. They must match
// the table, or a flag could change sides between a load and a save's answer.
bool flagOf(const Json& section, const PaymentFlag& flag)
{
    const Json& value = json::field(section, flag.key);
    return flag.onUnlessFalse ? bot_value::onUnlessFalse(value) : bot_value::onlyTrue(value);
}

// The size as typed: digits of any script, 280 when it is no number.
qint64 qrSizeOf(const Json& typed)
{
    bool ok = false;
    // Digits are converted before parsing, so "۳۰۰" gives 300. An empty field fails to parse and
    // so does a number too large for int; both end as 280, the same size paymentTexts() uses as
    // fallback.
    const int size = AppFormatters::toEnDigits(json::text(typed).trimmed()).toInt(&ok, 10);
    return ok ? size : 280;
}

} // namespace

// The order matters: content and bottom bar first, then the connections, then the first arrange(),
// and the load last, so that its results meet a complete page.
TelegramPaymentPage::TelegramPaymentPage(SessionState& session, bool bale)
    : BotPage(session, bale, QStringLiteral("پرداخت و چکاوت ربات"), QStringLiteral("botPaymentPage"))
{
    setContent(form_ui::scrollingBody(buildContent(), QStringLiteral("paymentScroll"), 96));

    m_bottomBar = addCompactSaveBar(QStringLiteral("paymentBottomBar"));

    m_watcher = new WidthClassWatcher(this);
    connect(m_watcher, &WidthClassWatcher::changed, this, [this] { arrange(); });
    // The bottom bar depends on state().hasContent() as well as on the width, so a state change
    // needs a new pass too.
    connect(&state(), &PageState::changed, this, [this] { arrange(); });
    // Connected after the build because refreshLines() writes to m_cardLine and m_zarinpalLine,
    // which buildMethods() sets.
    connect(&form(), &EditSession::changed, this, [this] { refreshLines(); });
    // The signals report later changes; this call places the cards for the first time.
    arrange();
    reload();
}

TelegramPaymentPage::~TelegramPaymentPage() = default;

// Adds a switch row and registers its check box under one key, both with the form and in
// m_toggles, where toggle() finds it. The check box is returned so that a caller can make other
// widgets follow it. A key must be used once per page, since a second insert would replace the
// first in m_toggles.
QCheckBox* TelegramPaymentPage::addSwitch(QVBoxLayout* layout, QWidget* parent, const QString& key, const QString& title,
                                          const QString& line, QLabel** lineLabel)
{
    const form_ui::SwitchRow row = form_ui::switchRow(title, line, key, parent);
    layout->addWidget(row.widget);
    form().bind(key, row.check);
    guard(row.check);
    m_toggles.insert(key, row.check);
    // Just the callers that rewrite the line later pass a pointer; for the others the label stays
    // with the row.
    if (lineLabel)
        *lineLabel = row.line;
    return row.check;
}

// The phone switch is kept in a variable because it governs the row for Iranian numbers; the
// address switch stands alone.
QWidget* TelegramPaymentPage::buildCollect()
{
    const form_ui::Card card = form_ui::card(QStringLiteral("جمع\u200Cآوری اطلاعات"), QStringLiteral("چه چیزهایی در چکاوت از مشتری بگیرید"),
                                             QStringLiteral("collectCard"));
    QCheckBox* phone = addSwitch(card.content, card.widget, QStringLiteral("collect_phone"), QStringLiteral("دریافت شماره تماس"));
    addSwitch(card.content, card.widget, QStringLiteral("collect_address"), QStringLiteral("دریافت آدرس تحویل"));
    // Only while phones are asked for; its value is sent all the same.
    auto* iranOnly = new QWidget(card.widget);
    // The wrapper is enabled and disabled as a whole, which takes the row's texts along and leaves
    // the check box's own checked state untouched.
    auto* iranLayout = new QVBoxLayout(iranOnly);
    iranLayout->setContentsMargins(0, 0, 0, 0);
    addSwitch(iranLayout, iranOnly, QStringLiteral("iran_phone_only"), QStringLiteral("فقط شماره موبایل ایران"),
              QStringLiteral("سفارش فقط با شماره ۰۹xxxxxxxxx"));
    card.content->addWidget(iranOnly);
    // From the switch as it is, not only from its changes: a load of phones
    // off into a switch already off changes nothing.
    iranOnly->setEnabled(phone->isChecked());
    connect(phone, &QCheckBox::toggled, iranOnly, &QWidget::setEnabled);
    return card.widget;
}

// Both platforms end up with the same form keys: a setting without a control here is bound as a
// plain value, so valuesOf() and bodyOf() need no platform case.
QWidget* TelegramPaymentPage::buildMethods()
{
    const form_ui::Card card = form_ui::card(QStringLiteral("روش\u200Cهای پرداخت"), QStringLiteral("حداقل یک روش باید فعال بماند"),
                                             QStringLiteral("methodsCard"));
    m_storePayment = form_ui::linkRow(QStringLiteral("storefront"), QStringLiteral("مشخصات پرداخت فروشگاه"),
                                      QStringLiteral("شماره کارت، زرین\u200Cپال و شتاب — مشترک با اینستاگرام"), QStringLiteral("storePaymentLink"),
                                      card.widget);
    guard(m_storePayment);
    connect(m_storePayment, &QPushButton::clicked, this, [this] { openStorePayment(); });
    // Without a registered route the link would lead nowhere, so it is hidden.
    m_storePayment->setVisible(Routes::has(RouteId::storePayment));
    card.content->addWidget(m_storePayment);
    card.content->addWidget(ui::divider(card.widget));

    addSwitch(card.content, card.widget, QStringLiteral("cod_enabled"), QStringLiteral("پرداخت در محل"));
    // The blank line is a placeholder. refreshLines() puts the real text into m_cardLine once the
    // form reports a change; the Zarinpal row below works the same way.
    addSwitch(card.content, card.widget, QStringLiteral("card_enabled"), QStringLiteral("کارت\u200Cبه\u200Cکارت + رسید"), QStringLiteral(" "),
              &m_cardLine);
    addSwitch(card.content, card.widget, QStringLiteral("wallet_enabled"), QStringLiteral("پرداخت با کیف پول"),
              QStringLiteral("اگر موجودی مشتری کافی باشد در چکاوت نمایش داده می\u200Cشود"));
    addSwitch(card.content, card.widget, QStringLiteral("zarinpal_enabled"), QStringLiteral("پرداخت زرین\u200Cپال"), QStringLiteral(" "),
              &m_zarinpalLine);

    // The wallet switch and its token field exist on the Bale page alone, so baleTokenBlock()
    // returns null on the other one.
    if (isBale()) {
        QCheckBox* wallet = addSwitch(card.content, card.widget, QStringLiteral("bale_wallet_enabled"), QStringLiteral("پرداخت کیف\u200Cپول بله"),
                                      QStringLiteral("ارسال صورتحساب با توکن پرداخت BotFather"));
        const form_ui::LineField token = form_ui::lineField(QStringLiteral("توکن پرداخت کیف\u200Cپول بله"), QStringLiteral("bale_provider_token"),
                                                            {.hint = QStringLiteral("WALLET-… یا WALLET-TEST-1111111111111111"),
                                                             .note = QStringLiteral("از ") + AppFormatters::handle(QStringLiteral("botfather"))
                                                                     + QStringLiteral(" برای بازو دریافت کنید"),
                                                             .leftToRight = true},
                                                            card.widget);
        // It comes back from the backend in clear: shown obscured, never logged.
        token.edit->setEchoMode(QLineEdit::Password);
        // Asks the input method not to store or predict what is typed; the echo mode covers just
        // the display.
        token.edit->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
        form().bind(QStringLiteral("bale_provider_token"), token.edit);
        guard(token.edit);
        m_lines.insert(QStringLiteral("bale_provider_token"), token.edit);
        m_baleToken = token.widget;
        // A new check box is off and emits toggled() on a change only. Starting hidden therefore
        // fits a load of "off", and a load of "on" shows the field through the connection below.
        m_baleToken->setVisible(false);
        card.content->addWidget(m_baleToken);
        // Only the visibility follows the switch: a hidden token keeps its value, and bodyOf()
        // still sends it.
        connect(wallet, &QCheckBox::toggled, m_baleToken, &QWidget::setVisible);
    } else {
        // Not shown on the Telegram page: the loaded values go back as they came.
        form().bindValue(QStringLiteral("bale_wallet_enabled"), false);
        // bodyOf() sends this key on both platforms, so the form has to carry it even without a
        // field; otherwise a save from here could not return the loaded token.
        form().bindValue(QStringLiteral("bale_provider_token"), "");
    }

    addSwitch(card.content, card.widget, QStringLiteral("discount_codes_enabled"), QStringLiteral("کد تخفیف در چکاوت"),
              QStringLiteral("دکمه ورود کد تخفیف در صفحه پرداخت ربات نمایش داده می\u200Cشود"));
    addSwitch(card.content, card.widget, QStringLiteral("shetab_verify_enabled"), QStringLiteral("تأیید خودکار شتاب"),
              QStringLiteral("کلید و endpoint را در پرداخت فروشگاه تنظیم کنید"));
    // Shown only: what the store's payment settings hold.
    form().bindValue(QStringLiteral("card_number"), "");
    // Bound so that refreshLines() can read it from the form and copiedBack() can renew it;
    // bodyOf() leaves it out.
    form().bindValue(QStringLiteral("zarinpal_merchant_id"), "");
    return card.widget;
}

// The five fields sit in one container, so a single connection shows or hides them together with
// the switch.
QWidget* TelegramPaymentPage::buildQr()
{
    const form_ui::Card card = form_ui::card(QStringLiteral("رسید QR سفارش"), QStringLiteral("بعد از ثبت سفارش برای پیگیری ارسال می\u200Cشود"),
                                             QStringLiteral("qrCard"));
    QCheckBox* send = addSwitch(card.content, card.widget, QStringLiteral("send_order_qr"), QStringLiteral("ارسال QR کد سفارش"));
    m_qrFields = new QWidget(card.widget);
    m_qrFields->setObjectName(QStringLiteral("qrFields"));
    auto* fields = new QVBoxLayout(m_qrFields);
    fields->setContentsMargins(0, 4, 0, 0);
    fields->setSpacing(12);

    const form_ui::LineField size = form_ui::lineField(QStringLiteral("اندازه QR (پیکسل)"), QStringLiteral("qr_size"),
                                                       {.note = QStringLiteral("بین ۱۲۰ تا ۱۰۰۰"), .leftToRight = true}, m_qrFields);
    // Accepts Latin, Persian and Arabic-Indic digits, and also an empty field, which qrSizeOf()
    // turns into 280. Signs, spaces and letters cannot be typed.
    size.edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9\u06F0-\u06F9\u0660-\u0669]*")), size.edit));
    size.edit->setInputMethodHints(Qt::ImhDigitsOnly);
    fields->addWidget(size.widget);
    m_lines.insert(QStringLiteral("qr_size"), size.edit);
    form().bind(QStringLiteral("qr_size"), size.edit);

    const form_ui::TextField payload = form_ui::textField(
        QStringLiteral("محتوای QR (قالب)"), QStringLiteral("qr_payload_template"), 2,
        {.note = QStringLiteral("{order_id} {store_slug} {store_name} {total} {currency} {phone} {recipient}")}, m_qrFields);
    fields->addWidget(payload.widget);
    m_texts.insert(QStringLiteral("qr_payload_template"), payload.edit);
    form().bind(QStringLiteral("qr_payload_template"), payload.edit);

    const form_ui::TextField caption = form_ui::textField(QStringLiteral("کپشن زیر QR (اختیاری)"), QStringLiteral("qr_caption"), 2,
                                                          {.note = QStringLiteral("خالی = متن پیش\u200Cفرض از بخش متون بات")}, m_qrFields);
    fields->addWidget(caption.widget);
    m_texts.insert(QStringLiteral("qr_caption"), caption.edit);
    form().bind(QStringLiteral("qr_caption"), caption.edit);

    auto* colours = new QHBoxLayout;
    colours->setSpacing(12);
    const form_ui::LineField colour = form_ui::lineField(QStringLiteral("رنگ QR"), QStringLiteral("qr_color"),
                                                         {.note = QStringLiteral("مثل 000000"), .leftToRight = true}, m_qrFields);
    const form_ui::LineField background = form_ui::lineField(QStringLiteral("پس\u200Cزمینه"), QStringLiteral("qr_bgcolor"),
                                                             {.note = QStringLiteral("مثل ffffff"), .leftToRight = true}, m_qrFields);
    colours->addWidget(colour.widget, 1);
    colours->addWidget(background.widget, 1);
    fields->addLayout(colours);
    // Both colours are registered under the keys that valuesOf() and bodyOf() use; they are kept
    // as text and trimmed on a save.
    for (const auto& [key, edit] : {std::pair{QStringLiteral("qr_color"), colour.edit}, std::pair{QStringLiteral("qr_bgcolor"), background.edit}}) {
        m_lines.insert(key, edit);
        form().bind(key, edit);
    }
    // The casts give the braced list one element type, which the loop needs because line edits and
    // plain text edits are different classes.
    for (QWidget* control : {static_cast<QWidget*>(size.edit), static_cast<QWidget*>(payload.edit), static_cast<QWidget*>(caption.edit),
                             static_cast<QWidget*>(colour.edit), static_cast<QWidget*>(background.edit)})
        guard(control);
    card.content->addWidget(m_qrFields);
    // Hidden while off; the values stay and are sent.
    connect(send, &QCheckBox::toggled, m_qrFields, &QWidget::setVisible);
    // Matches the switch, which starts unchecked: loading "off" emits no toggled(), so nothing
    // else would hide the fields.
    m_qrFields->setVisible(false);
    return card.widget;
}

// This card holds no setting of its own and binds nothing to the form; it only leads to the
// loyalty page.
QWidget* TelegramPaymentPage::buildLoyalty()
{
    const form_ui::Card card = form_ui::card(QStringLiteral("باشگاه مشتریان"), QStringLiteral("کش\u200Cبک، کیف پول و معرفی دوست — مشترک همه کانال\u200Cها"),
                                             QStringLiteral("loyaltyCard"));
    // Stays enabled while a save runs.
    m_loyalty = form_ui::linkRow(QStringLiteral("card_giftcard"), QStringLiteral("تنظیمات باشگاه مشتریان"),
                                 QStringLiteral("از منو → تنظیمات فروشگاه و کانال\u200Cها → پرداخت فروشگاه در دسترس است"), QStringLiteral("loyaltyLink"),
                                 card.widget);
    connect(m_loyalty, &QPushButton::clicked, this, [this] { openLoyalty(); });
    m_loyalty->setVisible(Routes::has(RouteId::loyalty));
    card.content->addWidget(m_loyalty);
    return card.widget;
}

// Creates the intro row and two empty columns, then the four cards. The cards are not placed here:
// arrange() adds them to a column, which also gives them their parent widget.
QWidget* TelegramPaymentPage::buildContent()
{
    auto* column = new QWidget;
    auto* outer = new QVBoxLayout(column);
    outer->setContentsMargins(0, 0, 0, 0);
    m_outer = outer;

    m_intro = new QWidget(column);
    auto* introRow = new QHBoxLayout(m_intro);
    introRow->setContentsMargins(0, 0, 0, 0);
    auto* introText = new QVBoxLayout;
    introText->setSpacing(4);
    m_introTitle = ui::label({}, ui::TextStyle::titleLarge, m_intro);
    m_introTitle->setObjectName(QStringLiteral("introTitle"));
    introText->addWidget(m_introTitle);
    introText->addWidget(ui::mutedLabel(QStringLiteral("روش\u200Cهای پرداخت مخصوص ربات را از اینجا مدیریت کنید. کارت و درگاه مشترک در "
                                                       "«پرداخت فروشگاه» است."),
                                        ui::TextStyle::bodyMedium, m_intro));
    introRow->addLayout(introText, 1);
    // The save button for wide windows; arrange() hides it in compact ones, where the bottom bar
    // takes over.
    m_wideSave = addSaveButton(QStringLiteral("ذخیره تنظیمات"), m_intro);
    m_wideSave->setObjectName(QStringLiteral("saveButton"));
    introRow->addWidget(m_wideSave, 0, Qt::AlignVCenter);
    outer->addWidget(m_intro);

    auto* columns = new QWidget(column);
    m_columns = new QHBoxLayout(columns);
    m_columns->setContentsMargins(0, 0, 0, 0);
    m_left = new QVBoxLayout;
    m_right = new QVBoxLayout;
    // Equal stretch makes the columns equally wide; arrange() changes the right one's share in a
    // compact window.
    m_columns->addLayout(m_left, 1);
    m_columns->addLayout(m_right, 1);
    outer->addWidget(columns);

    m_collect = buildCollect();
    m_methods = buildMethods();
    m_qr = buildQr();
    m_loyaltyCard = buildLoyalty();
    return column;
}

// Rebuilds the placement from nothing on each call, so it can run any number of times and in
// either direction between compact and wide.
void TelegramPaymentPage::arrange()
{
    const bool compact = AppBreakpoints::isCompact(this);
    // Which column holds a card is not recorded, so it is removed from both; removing a widget
    // that a layout does not hold does nothing.
    for (QWidget* card : {m_collect, m_methods, m_qr, m_loyaltyCard}) {
        m_left->removeWidget(card);
        m_right->removeWidget(card);
    }
    // With the cards out, only stretch items remain. takeAt() hands over ownership, hence the
    // delete; without this loop each pass would leave one more stretch behind.
    while (QLayoutItem* item = m_left->takeAt(0))
        delete item;
    while (QLayoutItem* item = m_right->takeAt(0))
        delete item;
    const int gutter = AppSpacing::gutter(this);
    m_outer->setSpacing(gutter);
    // The right column is empty in a compact window, and spacing beside it would leave a strip of
    // unused width.
    m_columns->setSpacing(compact ? 0 : gutter);
    m_left->setSpacing(gutter);
    m_right->setSpacing(gutter);
    // Compact puts the four cards in one column in reading order. Wide splits them two and two,
    // with a stretch that keeps the right column's cards at the top.
    if (compact) {
        for (QWidget* card : {m_collect, m_methods, m_qr, m_loyaltyCard})
            m_left->addWidget(card);
    } else {
        m_left->addWidget(m_collect);
        m_left->addWidget(m_methods);
        m_right->addWidget(m_qr);
        m_right->addWidget(m_loyaltyCard);
        m_right->addStretch(1);
    }
    // Needed in both layouts, so it stands after the branch; it takes up spare height below the
    // left column's last card.
    m_left->addStretch(1);
    // Index 1 is the right column. A stretch of 0 leaves the full width to the left one, and 1
    // restores equal halves.
    m_columns->setStretch(1, compact ? 0 : 1);
    m_introTitle->setText(compact ? QStringLiteral("پرداخت و چکاوت ربات")
                                  : (isBale() ? QStringLiteral("پرداخت و چکاوت ربات بله") : QStringLiteral("پرداخت و چکاوت ربات تلگرام")));
    m_wideSave->setVisible(!compact);
    appBarSave()->setVisible(!compact);
    // Wide windows have the intro and app bar buttons instead. In compact ones the bar waits for
    // content, so there is no save button before there is something to save.
    m_bottomBar->setVisible(compact && state().hasContent());
}

// Reads the form's values rather than a control, since neither number has a field on this page. It
// runs on each form change, so a load or a save's answer updates the lines as well.
void TelegramPaymentPage::refreshLines()
{
    // Trimmed first, so a number made up of spaces counts as not set.
    const bool card = !json::text(form().value(QStringLiteral("card_number"))).trimmed().isEmpty();
    m_cardLine->setText(card ? QStringLiteral("مشخصات از پرداخت فروشگاه خوانده می\u200Cشود")
                             : QStringLiteral("ابتدا در پرداخت فروشگاه شماره کارت را وارد کنید"));
    const bool merchant = !json::text(form().value(QStringLiteral("zarinpal_merchant_id"))).trimmed().isEmpty();
    m_zarinpalLine->setText(merchant ? QStringLiteral("مرچنت از پرداخت فروشگاه")
                                     : QStringLiteral("ابتدا در پرداخت فروشگاه مرچنت\u200Cآیدی را وارد کنید"));
}

// Writes every key of both tables, 11 flags and 8 texts, whatever the section contains, so the
// form gets a complete set of 19 values even from an empty section.
Json TelegramPaymentPage::valuesOf(const Json& section)
{
    Json values = Json::object();
    for (const PaymentFlag& flag : paymentFlags)
        values[flag.key] = flagOf(section, flag);
    // toStdString() yields UTF-8, so Persian captions survive the way into JSON.
    for (const PaymentText& text : paymentTexts())
        values[text.key] = bot_value::textOr(json::field(section, text.key), text.fallback).toStdString();
    return values;
}

// Sends 17 of the 19 form values; the card number and merchant id stay out because the store's
// page owns them. Lone assignments between the loops keep the keys in the order the header
// promises.
Json TelegramPaymentPage::bodyOf(const Json& values)
{
    // Compares with a JSON true, so a value of another type, such as the text "true", goes out as
    // false.
    const auto flag = [&values](const char* key) { return json::field(values, key) == Json(true); };
    const auto trimmed = [&values](const char* key) { return json::text(json::field(values, key)).trimmed().toStdString(); };
    Json body = Json::object();
    for (const char* key : {"collect_phone", "collect_address", "iran_phone_only", "cod_enabled", "card_enabled", "wallet_enabled",
                            "bale_wallet_enabled"})
        body[key] = flag(key);
    body["bale_provider_token"] = trimmed("bale_provider_token");
    body["shetab_verify_enabled"] = flag("shetab_verify_enabled");
    body["send_order_qr"] = flag("send_order_qr");
    // The one value that changes type: the form holds text, the request a number. A typed "۲۵۰" is
    // sent as 250.
    body["qr_size"] = qrSizeOf(json::field(values, "qr_size"));
    // Fallbacks apply when loading, not here: a template cleared on screen is sent as an empty
    // text, not as the default one.
    for (const char* key : {"qr_payload_template", "qr_caption", "qr_color", "qr_bgcolor"})
        body[key] = trimmed(key);
    body["discount_codes_enabled"] = flag("discount_codes_enabled");
    body["zarinpal_enabled"] = flag("zarinpal_enabled");
    return body;
}

// Returns a partial set on purpose: keys left out are not passed to the form, so what it holds for
// them is not replaced. Two of the five, the card number and the merchant id, are never part of a
// save's body and can change only by coming back this way.
Json TelegramPaymentPage::copiedBack(const Json& section)
{
    Json five = Json::object();
    five["zarinpal_enabled"] = bot_value::onlyTrue(json::field(section, "zarinpal_enabled"));
    five["zarinpal_merchant_id"] = json::text(json::field(section, "zarinpal_merchant_id")).toStdString();
    five["card_number"] = json::text(json::field(section, "card_number")).toStdString();
    five["card_enabled"] = bot_value::onUnlessFalse(json::field(section, "card_enabled"));
    five["shetab_verify_enabled"] = bot_value::onlyTrue(json::field(section, "shetab_verify_enabled"));
    return five;
}

// Hands the form three steps: fetch the section, convert it with valuesOf(), and store the result
// as the loaded values. The mode is passed through unchanged.
OwnedTask<> TelegramPaymentPage::load(LoadMode mode)
{
    const BotSection payment = section(QStringLiteral("payment"));
    ApiClient& api = session().api();
    co_await form().load(
        mode, [payment, &api] { return payment.get(api); }, payment.shape(), [](const Json& record) { return valuesOf(record); },
        [this](Json&& values) { form().setLoaded(values); });
}

EditSession::Save TelegramPaymentPage::saveRequest()
{
    // Copied into both lambdas, because they run after this function has returned and the local is
    // gone. The client is captured by reference and has to outlive the save.
    const BotSection payment = section(QStringLiteral("payment"));
    ApiClient& api = session().api();
    // Five keys come back from the store's settings; an answer without the
    // section leaves the screen as it is.
    return {.request = [payment, &api](const Json& values) { return payment.put(api, bodyOf(values)); },
            .stored = [payment](const Json& answer) {
                // Without a stored section an empty object is returned, which names no key to
                // change; calling copiedBack() on a missing section would instead produce five
                // default values.
                const std::optional<Json> stored = payment.storedObject(answer);
                return stored ? copiedBack(*stored) : Json::object();
            },
            .successText = savedText()};
}

// Starts visit() as a task launched with this page as its owner; the context text describes the
// action.
void TelegramPaymentPage::openStorePayment()
{
    launch(this, visit(RouteId::storePayment), {.context = QStringLiteral("open the store payment")});
}

void TelegramPaymentPage::openLoyalty()
{
    launch(this, visit(RouteId::loyalty), {.context = QStringLiteral("open the loyalty settings")});
}

// Opens another page, waits for it to finish, then brings this one up to date, since the store's
// payment details may have been changed there.
OwnedTask<> TelegramPaymentPage::visit(RouteId route)
{
    RouteArgs args;
    args.session = &session();
    args.context = this;
    co_await Routes::open(route, std::move(args));
    // Checked after the return. With no unsaved edits a full load can replace everything;
    // otherwise it would overwrite what the user typed.
    if (!form().isDirty()) {
        co_await load(LoadMode::loud);
        co_return;
    }
    // Edits on screen stay: only what the store's pages set comes back.
    const BotSection payment = section(QStringLiteral("payment"));
    ApiClient& api = session().api();
    // Fetches the same section as load() but converts it with copiedBack(). If the QR size was
    // changed to 300 and not saved, and a card number was added on the store's page, the 300 stays
    // while the card line gets its new text.
    co_await form().load(
        LoadMode::quiet, [payment, &api] { return payment.get(api); }, payment.shape(), [](const Json& record) { return copiedBack(record); },
        [this](Json&& five) { form().setLoaded(five); });
}

} // namespace orvanta::bots
