// The wallet's sections on how SMS go out: the gateway (the wallet or the
// store's own panel), Bale Safir's dispatch mode and the sending switches.
#include "features/sms/store_sms_wallet_page.h"

#include "core/api/answer_reader.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/instant_control.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/ui.h"
#include "features/sms/sms_labels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::sms {

namespace {

// Builds and drives the sending cards around two separate states. The gateway form lives in an
// EditSession and goes out as one body, while the switches and the order status mode each patch
// one settings key at once and redraw from m_settings. The cards have to be built before
// bindGateway ties their fields to the session, and provider() can only be asked after that. The
// form's provider and key decide what is shown, including the marketing switch; the saved provider
// and key decide whether the panel counts as connected and can be tested.
const QString orvantaProvider = QStringLiteral("orvanta");

// Describes one sending switch; addSwitch turns it into a checkbox with a muted line under it and
// a control that saves it.
struct SwitchRow
{
    // Serves as the field name in m_settings, the name in the PATCH body and the end of the
    // checkbox's object name, so renaming it changes all three. It is read as Latin-1, so it has
    // to stay plain ASCII.
    const char* key;
    // Title and subtitle are read with fromUtf8, unlike the key, because they hold Persian text.
    const char* title;
    const char* subtitle;
};

const SwitchRow orderStatusSwitch{"order_status_enabled", "پیامک وضعیت سفارش",
                                   "وقتی سفارش تأیید، پرداخت یا ارسال شود، برای مشتری پیامک می‌رود — اگر شماره موبایل داشته باشد."};
// The one switch that renderSettings shows as on when the stored settings hold no value for it.
const SwitchRow manualSwitch{"manual_enabled", "پیامک دستی از جزئیات سفارش",
                              "در صفحه سفارش دکمه «ارسال پیامک» نشان داده می‌شود. هزینه همان لحظه از موجودی کم می‌شود."};
// Its row is swapped for the warning card unless isCustomGatewayActive() holds.
const SwitchRow marketingSwitch{"marketing_enabled", "کمپین بازاریابی پیامک", "ارسال پیامک با متن دلخواه به مخاطبان فروشگاه یا فایل شماره‌ها"};
const SwitchRow cartSwitch{"ig_cart_sms_enabled", "پیامک سبد رهاشده اینستاگرام",
                            "اگر مشتری خرید در دایرکت را نیمه‌کاره بگذارد و نتوانیم در دایرکت یادآوری کنیم، پیامک می‌رود. شماره موبایل لازم است."};
const SwitchRow formSwitch{"ig_form_sms_enabled", "پیامک فرم ناتمام اینستاگرام",
                            "اگر مشتری فرم دایرکت را کامل نکند و پنجره دایرکت بسته باشد، پیامک یادآوری می‌رود."};

// Puts each choice's label on screen and its key in the item data, which is what findData and
// currentData work with later. Adding the first item to an empty box moves its index from -1 to 0,
// so signals are blocked to keep a refill from looking like a choice by the user.
void fill(QComboBox* box, const QList<sms::Choice>& choices)
{
    box->blockSignals(true);
    box->clear();
    for (const sms::Choice& c : choices)
        box->addItem(c.label, c.key);
    box->blockSignals(false);
}

// Shows a value without announcing it: with signals on, putting back a stored order status mode
// would reach the handler that commits a new one. A key the box does not hold gives index -1,
// which leaves nothing selected.
void select(QComboBox* box, const QString& key)
{
    box->blockSignals(true);
    box->setCurrentIndex(box->findData(key));
    box->blockSignals(false);
}

// Any provider other than kavenegar and ippanel gets the SMS.ir text. That includes the wallet's
// own "orvanta", where it goes unseen because renderGateway hides the fields around it.
QString patternHelp(const QString& provider)
{
    if (provider == QLatin1String("kavenegar"))
        return QStringLiteral("در پنل کاوه‌نگار در بخش اعتبارسنجی (Verify) قالب‌ها را ایجاد کرده و «نام قالب» انگلیسی را در کادرهای زیر قرار دهید.");
    if (provider == QLatin1String("ippanel"))
        return QStringLiteral("در پنل فراز اس‌ام‌اس / IPPanel در بخش ارسال بر اساس پترن، الگوها را ثبت کرده و «کد پترن» عددی را در کادرهای زیر وارد کنید.");
    return QStringLiteral("در پنل SMS.ir در بخش ارسال سریع، قالب‌ها را ثبت کرده و «شناسه قالب (TemplateId)» آن‌ها را در کادرهای زیر وارد کنید.");
}

} // namespace

// Judges the form as it stands, not what is stored, so the marketing switch can appear before the
// gateway is saved. With "kavenegar" picked and no saved key, typing the first character turns
// this true; with "orvanta" picked it is false whatever the key. isSavedGatewayOwn() is the
// counterpart for the stored panel.
bool StoreSmsWalletPage::isCustomGatewayActive() const
{
    // A key counts once saved or typed.
    const bool hasKey = !m_apiKey->text().trimmed().isEmpty() || !m_savedKey.trimmed().isEmpty();
    return provider() != orvantaProvider && hasKey;
}

// Reads the form's current choice from the session, so m_gateway has to exist. An empty value
// counts as the wallet's own lines, so callers need to compare with orvantaProvider only.
QString StoreSmsWalletPage::provider() const
{
    const QString chosen = json::text(m_gateway->value(QStringLiteral("provider")));
    return chosen.isEmpty() ? orvantaProvider : chosen;
}

// Has no fallback, unlike provider(): an empty mode stays empty and goes into the gateway body
// that way.
QString StoreSmsWalletPage::dispatchMode() const
{
    return json::text(m_gateway->value(QStringLiteral("dispatch_mode")));
}

// Collects the whole form, since the save button and the dispatch mode both send the same full
// body. The typed key is trimmed first, so a field with only spaces counts as empty. With "old"
// saved, an empty field sends "old" and " new " sends "new".
Json StoreSmsWalletPage::gatewayBody() const
{
    // An empty key field leaves the saved key as it is.
    const QString typed = m_apiKey->text().trimmed();
    return Json{{"provider", json::toStd(provider())},
                {"api_key", json::toStd(typed.isEmpty() ? m_savedKey : typed)},
                {"sender_line", json::toStd(m_senderLine->text().trimmed())},
                {"patterns", m_patterns},
                {"dispatch_mode", json::toStd(dispatchMode())}};
}

// Needs the gateway and dispatch cards built first, because it binds their boxes, fields and save
// button as they are at this moment. The names used here are the ones that isDirty, value and
// setValue are asked with elsewhere in this code.
void StoreSmsWalletPage::bindGateway()
{
    m_gateway = new EditSession(this);
    m_gateway->bind(QStringLiteral("provider"), m_providerBox);
    m_gateway->bind(QStringLiteral("dispatch_mode"), m_dispatchBox);
    m_gateway->bind(QStringLiteral("api_key"), m_apiKey);
    m_gateway->bind(QStringLiteral("sender_line"), m_senderLine);
    // The patterns are many fields but one session value, so they are bound by hand with a getter
    // and a setter. The widget handed over is the container around the pattern fields, or null
    // when there are none.
    m_gateway->bind(QStringLiteral("patterns"), EditSession::Binding{m_patternFields.isEmpty() ? nullptr : m_patternFields.first()->parentWidget(),
                                                                     [this] { return m_patterns; },
                                                                     [this](const Json& patterns) {
                                                                         // Anything but an object becomes an empty one, so
                                                                         // that the pattern fields can write into it by key.
                                                                         m_patterns = patterns.is_object() ? patterns : Json::object();
                                                                         for (auto it = m_patternFields.cbegin(); it != m_patternFields.cend(); ++it) {
                                                                             // setText fires textChanged, whose handler writes
                                                                             // m_patterns and reports an edit. Without the
                                                                             // blocker, loading stored patterns would mark the
                                                                             // form as edited by the user.
                                                                             const QSignalBlocker quiet(it.value());
                                                                             it.value()->setText(json::text(m_patterns, json::toStd(it.key()).c_str()));
                                                                         }
                                                                     }});
    m_gateway->setSaveButton(m_saveGateway);
    // Both parts are redrawn because the provider also decides, through isCustomGatewayActive(),
    // whether the settings card shows the marketing switch or its warning.
    connect(m_gateway, &EditSession::edited, this, [this] {
        renderGateway();
        renderSettings();
    });
    // A save changes m_savedKey and m_savedProvider, and with them the connected chip, the saved
    // key note and the marketing row, so the same two redraws follow.
    connect(m_gateway, &EditSession::saved, this, [this] {
        renderGateway();
        renderSettings();
    });
    // The mode goes out with the whole gateway form, as it stands; a refused
    // save puts the mode back.
    InstantControl::inForm(*m_gateway, QStringLiteral("dispatch_mode"), [this] { return gatewaySave(); });
}

// Gives the save button and the dispatch mode one shared recipe for a save. The two lambdas run at
// different times, the request before the answer and the other after it, so the key that went out
// is carried between them in a shared string.
EditSession::Save StoreSmsWalletPage::gatewaySave()
{
    // The key sent becomes the saved one; its field empties (write-only).
    auto sentKey = std::make_shared<QString>();
    return {.request =
                [this, sentKey](const Json&) {
                    // The body is built when the request runs, not when the recipe is made, so it
                    // holds the form's values of that moment.
                    const Json body = gatewayBody();
                    *sentKey = json::text(body, "api_key");
                    return m_session.api().put(QStringLiteral("/sms-wallet/gateway"), body);
                },
            .stored =
                [this, sentKey](const Json&) {
                    // Takes the key that was sent and not the field, which may have been typed in
                    // again while the answer was under way. If the field was empty, the sent key
                    // was the old saved one, so the saved key stays the same.
                    m_savedKey = *sentKey;
                    m_savedProvider = provider();
                    return Json{{"api_key", ""}};
                },
            .successText = QStringLiteral("تنظیمات پنل پیامک ذخیره شد"),
            .preferAnswerMessage = false};
}

// Creates the fields that bindGateway later ties to the session and that renderGateway fills and
// shows. The chips, the icon and the pattern help get their state there, so the card is complete
// only after a first render.
QWidget* StoreSmsWalletPage::buildGatewayCard()
{
    // The sending cards are Persian only: right to left on the English page too.
    QFrame* box = ui::card();
    ui::rightToLeft(box);
    box->setObjectName(QStringLiteral("gatewayCard"));
    auto* column = new QVBoxLayout(box);
    auto* header = new QHBoxLayout;
    m_gatewayIcon = new QLabel(box);
    m_gatewayIcon->setObjectName(QStringLiteral("gatewayIcon"));
    header->addWidget(m_gatewayIcon);
    header->addWidget(ui::faLabel(QStringLiteral("درگاه ارسال پیامک (سامانه)"), ui::TextStyle::titleMedium, box), 1);
    m_connected = ui::pill(QStringLiteral("پنل اختصاصی متصل"), QColor(0xE8, 0xF5, 0xE9), QColor(0x2E, 0x7D, 0x32), box);
    m_connected->setObjectName(QStringLiteral("connectedChip"));
    header->addWidget(m_connected);
    m_unsavedChip = ui::pill(QStringLiteral("پس از ذخیره فعال می‌شود"), QColor(0xFF, 0xF3, 0xE0), QColor(0xE6, 0x51, 0x00), box);
    m_unsavedChip->setObjectName(QStringLiteral("unsavedGatewayChip"));
    header->addWidget(m_unsavedChip);
    column->addLayout(header);
    column->addWidget(ui::faMutedLabel(QStringLiteral("پیامک‌ها را می‌توانید با اعتبار همین کیف پول بفرستید، یا با پنل اختصاصی فروشگاه (کاوه‌نگار، فراز اس‌ام‌اس یا SMS.ir) تا چیزی از این کیف پول کم نشود."),
                                       ui::TextStyle::bodySmall, box));
    column->addWidget(ui::faLabel(QStringLiteral("انتخاب ارائه‌دهنده پیامک"), ui::TextStyle::labelLarge, box));
    m_providerBox = new QComboBox(box);
    m_providerBox->setObjectName(QStringLiteral("providerBox"));
    fill(m_providerBox, sms::providers());
    column->addWidget(m_providerBox);

    // Holds everything that matters only for the store's own panel, so renderGateway can show or
    // hide it as one piece.
    m_gatewayFields = new QWidget(box);
    m_gatewayFields->setObjectName(QStringLiteral("gatewayFields"));
    auto* fields = new QVBoxLayout(m_gatewayFields);
    fields->setContentsMargins(0, 0, 0, 0);
    QLabel* note = ui::faLabel(QStringLiteral("با انتخاب این درگاه، پیامک‌ها مستقیماً با اعتبار پنل شما ارسال می‌شوند و هزینه از کیف پول اروانتا کسر نمی‌شود."),
                               ui::TextStyle::bodySmall, m_gatewayFields);
    note->setStyleSheet(QStringLiteral("color: #2E7D32;"));
    fields->addWidget(note);
    fields->addWidget(ui::faLabel(QStringLiteral("کلید API / Token دسترسی پنل"), ui::TextStyle::labelLarge, m_gatewayFields));
    m_apiKey = new QLineEdit(m_gatewayFields);
    m_apiKey->setObjectName(QStringLiteral("apiKeyField"));
    m_apiKey->setEchoMode(QLineEdit::Password);
    // textEdited fires for typing only, not for setText, so emptying the field after a save does
    // not come through here. The refresh on each keystroke is needed because a first typed
    // character can already turn isCustomGatewayActive() true.
    connect(m_apiKey, &QLineEdit::textEdited, this, [this] {
        renderSettings();
        m_campaignSubtitle->setText(isCustomGatewayActive() ? QStringLiteral("ارسال پیامک انبوه، جشنواره‌ها و تخفیف‌ها به مخاطبان یا فایل اکسل")
                                                            : QStringLiteral("جهت ارسال کمپین، ابتدا درگاه اختصاصی پیامک را در پایین متصل کنید."));
    });
    fields->addWidget(m_apiKey);
    m_savedKeyNote = ui::faMutedLabel(QStringLiteral("کلید ذخیره شده است؛ برای تغییر، کلید تازه را وارد کنید. خالی بماند، همان کلید می‌ماند."),
                                      ui::TextStyle::bodySmall, m_gatewayFields);
    m_savedKeyNote->setObjectName(QStringLiteral("savedKeyNote"));
    fields->addWidget(m_savedKeyNote);
    fields->addWidget(ui::faMutedLabel(QStringLiteral("از بخش وب‌سرویس پنل پیامک خود دریافت کنید"), ui::TextStyle::bodySmall, m_gatewayFields));
    fields->addWidget(ui::faLabel(QStringLiteral("شماره خط اختصاصی ارسال‌کننده (اختیاری)"), ui::TextStyle::labelLarge, m_gatewayFields));
    m_senderLine = new QLineEdit(m_gatewayFields);
    m_senderLine->setObjectName(QStringLiteral("senderLineField"));
    fields->addWidget(m_senderLine);
    fields->addWidget(ui::faMutedLabel(QStringLiteral("مثلاً 1000... یا 3000... (در صورت خالی بودن پیش‌فرض وب‌سرویس اعمال می‌شود)"), ui::TextStyle::bodySmall, m_gatewayFields));

    m_patternsToggle = ui::button(QStringLiteral("کدهای پترن و الگوهای پیامک خدماتی"), ui::ButtonKind::text, QStringLiteral("expand_more"), m_gatewayFields);
    m_patternsToggle->setObjectName(QStringLiteral("patternsToggle"));
    fields->addWidget(m_patternsToggle, 0, Qt::AlignLeading);
    QLabel* patternsSubtitle = ui::faMutedLabel(QStringLiteral("ارسال فوری به شماره‌های بلک‌لیست مخابرات با الگوی تأییدشده"), ui::TextStyle::bodySmall, m_gatewayFields);
    patternsSubtitle->setObjectName(QStringLiteral("patternsSubtitle"));
    fields->addWidget(patternsSubtitle);
    auto* patterns = new QWidget(m_gatewayFields);
    patterns->setObjectName(QStringLiteral("patterns"));
    auto* patternColumn = new QVBoxLayout(patterns);
    patternColumn->setContentsMargins(0, 0, 0, 0);
    m_patternHelp = ui::faMutedLabel({}, ui::TextStyle::bodySmall, patterns);
    patternColumn->addWidget(m_patternHelp);
    for (const sms::PatternField& pattern : sms::patternFields()) {
        patternColumn->addWidget(ui::faLabel(pattern.label, ui::TextStyle::labelMedium, patterns));
        auto* field = new QLineEdit(patterns);
        field->setObjectName(QStringLiteral("pattern_") + pattern.key);
        // textChanged also fires for setText, which is why the binding's setter blocks signals.
        // The key is copied into the lambda because the loop variable is gone by the time someone
        // types. Values are stored trimmed, and noteEdited tells the session about a change in a
        // value it does not watch by itself.
        connect(field, &QLineEdit::textChanged, this, [this, key = pattern.key, field] {
            m_patterns[json::toStd(key)] = json::toStd(field->text().trimmed());
            m_gateway->noteEdited(QStringLiteral("patterns"));
        });
        patternColumn->addWidget(field);
        QLabel* variables = ui::faMutedLabel({}, ui::TextStyle::bodySmall, patterns);
        patternColumn->addWidget(variables);
        // Both maps are keyed by the pattern's key: the binding writes loaded codes through the
        // first, and renderGateway sets the variable names through the second.
        m_patternFields.insert(pattern.key, field);
        m_patternVariables.insert(pattern.key, variables);
    }
    patterns->hide();
    connect(m_patternsToggle, &QPushButton::clicked, patterns, [this, patterns] {
        // isHidden asks whether this widget itself was hidden, so the toggle gives the right
        // answer even when a parent is not on screen; isVisible would then be false for an open
        // list too.
        const bool open = patterns->isHidden();
        patterns->setVisible(open);
        m_patternsToggle->setIcon(ui::buttonGlyph(open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                                  AppContext::of(this).colors().primary, m_patternsToggle->layoutDirection()));
    });
    fields->addWidget(patterns);

    fields->addWidget(ui::faLabel(QStringLiteral("شماره موبایل برای تست"), ui::TextStyle::labelLarge, m_gatewayFields));
    auto* testRow = new QHBoxLayout;
    m_testMobile = new QLineEdit(m_gatewayFields);
    m_testMobile->setObjectName(QStringLiteral("gatewayTestMobile"));
    m_testMobile->setPlaceholderText(QStringLiteral("0912..."));
    // Only a hint for on-screen keyboards and no check of the input; testGateway passes the text
    // through sms::testMobile before using it.
    m_testMobile->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_test = ui::button(QStringLiteral("تست اتصال"), ui::ButtonKind::outlined, {}, m_gatewayFields);
    m_test->setObjectName(QStringLiteral("gatewayTestButton"));
    connect(m_test, &QPushButton::clicked, this, [this] { launch(this, testGateway()); });
    testRow->addWidget(m_testMobile, 1);
    testRow->addWidget(m_test);
    fields->addLayout(testRow);
    column->addWidget(m_gatewayFields);

    m_saveGateway = ui::button(QStringLiteral("ذخیره درگاه پیامک"), ui::ButtonKind::filled, {}, box);
    m_saveGateway->setObjectName(QStringLiteral("saveGatewayButton"));
    connect(m_saveGateway, &QPushButton::clicked, this, [this] { launch(this, saveGateway()); });
    // AlignAbsolute keeps the button on the physical left. Without it, the right-to-left layout
    // would mirror AlignLeft to the right side.
    column->addWidget(m_saveGateway, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    return box;
}

// Only builds and fills the box. Its value belongs to the gateway session and not to the settings,
// so a change goes out through gatewaySave() and not as a settings patch.
QWidget* StoreSmsWalletPage::buildDispatchCard()
{
    QFrame* box = ui::card();
    ui::rightToLeft(box);
    box->setObjectName(QStringLiteral("dispatchCard"));
    auto* column = new QVBoxLayout(box);
    column->addWidget(ui::faLabel(QStringLiteral("هماهنگی سفیر بله و پیامک"), ui::TextStyle::titleMedium, box));
    column->addWidget(ui::faMutedLabel(QStringLiteral("استراتژی ارسال اعلان‌ها به شماره موبایل مشتریان (وضعیت سفارش، رهگیری، کشبک و انقضا):"), ui::TextStyle::bodySmall, box));
    column->addWidget(ui::faLabel(QStringLiteral("نحوه هماهنگی سفیر بله و پیامک"), ui::TextStyle::labelLarge, box));
    m_dispatchBox = new QComboBox(box);
    m_dispatchBox->setObjectName(QStringLiteral("dispatchBox"));
    fill(m_dispatchBox, sms::dispatchModes());
    column->addWidget(m_dispatchBox);
    return box;
}

// Sets up the controls without their stored values; renderSettings() supplies those, along with
// which of the conditional rows are visible. Every control here saves on its own, so the card has
// no save button.
QWidget* StoreSmsWalletPage::buildSettingsSection()
{
    QFrame* box = ui::card();
    ui::rightToLeft(box);
    box->setObjectName(QStringLiteral("sendingSettings"));
    auto* column = new QVBoxLayout(box);
    column->addWidget(ui::faLabel(QStringLiteral("تنظیمات ارسال"), ui::TextStyle::titleMedium, box));
    column->addWidget(ui::faMutedLabel(QStringLiteral("هر پیامک از موجودی همین کیف پول کم می‌شود. اگر موجودی کافی نباشد، پیامک ارسال نمی‌شود."), ui::TextStyle::bodySmall, box));
    // Builds one row and registers its checkbox and its control under the same key. The row is
    // returned so that a caller can hide the switch together with its text, as is done for
    // marketing.
    auto addSwitch = [this, box, column](const SwitchRow& setting) {
        auto* row = new QWidget(box);
        auto* line = new QVBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        auto* check = new QCheckBox(QString::fromUtf8(setting.title), row);
        check->setObjectName(QStringLiteral("switch_") + QString::fromLatin1(setting.key));
        line->addWidget(check);
        line->addWidget(ui::faMutedLabel(QString::fromUtf8(setting.subtitle), ui::TextStyle::bodySmall, row));
        // Each request carries just this one key, such as {"manual_enabled": true}, so saving one
        // switch does not send the state of the others. The answer then goes through takeSettings,
        // which redraws all of them.
        const QString key = QString::fromLatin1(setting.key);
        // Saved at once; back to where it was when the save fails.
        m_settingControls.insert(key, InstantControl::toggle(
                                          actions(), check, [this, key](bool on) { return m_session.api().patch(QStringLiteral("/sms-wallet/settings"), Json{{json::toStd(key), on}}); },
                                          {.onSaved = [this](const Json& answer) { takeSettings(answer); }}));
        m_switches.insert(key, check);
        column->addWidget(row);
        return row;
    };
    addSwitch(orderStatusSwitch);
    // Indented under the order status switch and shown only while that switch is on, since the
    // mode has no use without it.
    m_statusModeBox = new QWidget(box);
    auto* mode = new QVBoxLayout(m_statusModeBox);
    mode->setContentsMargins(16, 0, 0, 0);
    mode->addWidget(ui::faLabel(QStringLiteral("چه موقع پیامک وضعیت برود؟"), ui::TextStyle::labelLarge, m_statusModeBox));
    m_statusMode = new QComboBox(m_statusModeBox);
    m_statusMode->setObjectName(QStringLiteral("orderStatusMode"));
    fill(m_statusMode, sms::orderStatusModes());
    // The first lambda is how the control puts a value into the box. It goes through select(),
    // whose blocked signals keep that from starting another commit. The saved value starts as null
    // until renderSettings() sets it.
    m_statusModeControl = InstantControl::value(
        actions(), m_statusMode, [this](const Json& mode) { select(m_statusMode, json::text(mode)); },
        [this](const Json& mode) { return m_session.api().patch(QStringLiteral("/sms-wallet/settings"), Json{{"order_status_mode", mode}}); },
        Json(), {.onSaved = [this](const Json& answer) { takeSettings(answer); }});
    connect(m_statusMode, &QComboBox::currentIndexChanged, this, [this] {
        const QString value = m_statusMode->currentData().toString();
        // With nothing selected, currentData is invalid and gives an empty string; an empty mode
        // must not be sent.
        if (!value.isEmpty())
            m_statusModeControl->commit(json::toStd(value));
    });
    mode->addWidget(m_statusMode);
    mode->addWidget(ui::faMutedLabel(QStringLiteral("پیام کانال یعنی همان پیام تلگرام، بله یا اینستاگرام. حالت پیشنهادی: فقط وقتی آن پیام نرسید تا هزینه کمتر شود."),
                                     ui::TextStyle::bodySmall, m_statusModeBox));
    column->addWidget(m_statusModeBox);
    addSwitch(manualSwitch);
    // Kept so that renderSettings() can swap the whole row with the warning card below.
    m_marketingRow = addSwitch(marketingSwitch);
    // In the switch's place while the platform's lines send: a warning card.
    auto* warning = new QFrame(box);
    warning->setObjectName(QStringLiteral("marketingWarning"));
    // The border is tied to the object name because QLabel is itself a QFrame: a plain QFrame rule
    // would draw the red border around each text and the icon as well.
    warning->setStyleSheet(QStringLiteral("QFrame#marketingWarning { border: 1px solid #C62828; border-radius: 8px; } QLabel { color: #C62828; }"));
    auto* warningRow = new QHBoxLayout(warning);
    warningRow->setContentsMargins(10, 8, 10, 8);
    auto* shield = new QLabel(warning);
    shield->setObjectName(QStringLiteral("warningIcon"));
    shield->setPixmap(AppAssets::icon(QStringLiteral("shield"), AppAssets::IconStyle::Outlined, QColor(0xC6, 0x28, 0x28)).pixmap(22, 22));
    warningRow->addWidget(shield, 0, Qt::AlignTop);
    auto* warningTexts = new QVBoxLayout;
    warningTexts->setSpacing(4);
    warningTexts->addWidget(ui::faLabel(QStringLiteral("کمپین بازاریابی پیامک (غیرفعال در خطوط اروانتا)"), ui::TextStyle::titleSmall, warning));
    warningTexts->addWidget(ui::faLabel(QStringLiteral("طبق ضوابط سازمان تنظیم مقررات و ارتباطات رادیویی (CRA) و برای پایداری خطوط خدماتی اشتراکی، ارسال پیامک تبلیغاتی و بازاریابی با خطوط پلتفرم مجاز نیست. لطفاً پنل اختصاصی فروشگاه (کاوه‌نگار، فراز اس‌ام‌اس یا SMS.ir) را در تنظیمات درگاه بالا متصل کنید."),
                                        ui::TextStyle::bodySmall, warning));
    warningRow->addLayout(warningTexts, 1);
    m_marketingWarning = warning;
    column->addWidget(m_marketingWarning);
    addSwitch(cartSwitch);
    addSwitch(formSwitch);
    return box;
}

// Pushes m_settings into the controls and decides which rows show. It runs after a gateway edit as
// well as after a settings answer, because the marketing row depends on the gateway form.
void StoreSmsWalletPage::renderSettings()
{
    // Comparing with a literal true or false settles missing and odd values without an error. With
    // absentIsOn, anything but false is on; otherwise only true is. An empty settings object
    // therefore shows manual_enabled on and the other switches off.
    auto on = [this](const char* key, bool absentIsOn) {
        const Json& value = json::field(m_settings, key);
        return absentIsOn ? value != Json(false) : value == Json(true);
    };
    for (auto it = m_settingControls.cbegin(); it != m_settingControls.cend(); ++it) {
        const std::string key = json::toStd(it.key());
        it.value()->setSaved(on(key.c_str(), key == "manual_enabled"));
    }
    m_statusModeBox->setVisible(on("order_status_enabled", false));
    const QString mode = json::text(m_settings, "order_status_mode");
    // A missing or empty mode is shown as "fallback_only", the mode the note under the box
    // recommends.
    m_statusModeControl->setSaved(json::toStd(mode.isEmpty() ? QStringLiteral("fallback_only") : mode));
    const bool custom = isCustomGatewayActive();
    // Exactly one of the two is visible. This changes only what is shown; the stored
    // marketing_enabled value is left alone.
    m_marketingRow->setVisible(custom);
    m_marketingWarning->setVisible(!custom);
}

// Redraws the gateway card and the campaign subtitle from the form and the saved values. On the
// wallet's own lines both chips are hidden; with another provider exactly one shows. If kavenegar
// is saved with its key and the user picks ippanel, the provider becomes dirty and the chip
// changes from connected to unsaved.
void StoreSmsWalletPage::renderGateway()
{
    const bool own = provider() != orvantaProvider;
    // "Connected" only for the panel the backend holds: a provider picked or a
    // key typed here counts once saved.
    const bool connected = own && isSavedGatewayOwn() && !gatewayEdited();
    m_connected->setVisible(connected);
    m_unsavedChip->setVisible(own && !connected);
    // Green with the store's own panel, the primary colour on the platform's lines.
    const QColor iconColor = own ? QColor(0x2E, 0x7D, 0x32) : AppContext::of(this).colors().primary;
    m_gatewayIcon->setPixmap(AppAssets::icon(QStringLiteral("settings_input_antenna"), AppAssets::IconStyle::Outlined, iconColor).pixmap(24, 24));
    m_gatewayIcon->setProperty("own", own);
    m_gatewayFields->setVisible(own);
    // Tells the user why the key field is empty although a key exists.
    m_savedKeyNote->setVisible(!m_savedKey.isEmpty());
    m_patternHelp->setText(patternHelp(provider()));
    // The variable names depend on the provider: kavenegar has its own set and all others share
    // the second one, so they are rewritten on every render.
    const bool kavenegar = provider() == QLatin1String("kavenegar");
    for (const sms::PatternField& pattern : sms::patternFields())
        m_patternVariables.value(pattern.key)->setText(QStringLiteral("متغیرها: ") + (kavenegar ? pattern.kavenegarVariables : pattern.otherVariables));
    m_campaignSubtitle->setText(isCustomGatewayActive() ? QStringLiteral("ارسال پیامک انبوه، جشنواره‌ها و تخفیف‌ها به مخاطبان یا فایل اکسل")
                                                        : QStringLiteral("جهت ارسال کمپین، ابتدا درگاه اختصاصی پیامک را در پایین متصل کنید."));
    m_campaignSubtitle->setStyleSheet(isCustomGatewayActive() ? QString() : QStringLiteral("color: #C62828;"));
}

// Sets the provider through the session and not on the box, so the form value that provider()
// reads is the one that changes. An empty name selects the wallet's own lines.
void StoreSmsWalletPage::chooseProvider(const QString& provider)
{
    m_gateway->setValue(QStringLiteral("provider"), json::toStd(provider.isEmpty() ? orvantaProvider : provider));
}

// Takes over the settings from data.settings of an answer as a whole. When the answer has no such
// object, the last known settings stay, and the redraw still brings the controls in line with
// them.
void StoreSmsWalletPage::takeSettings(const Json& answer)
{
    const Json& settings = json::field(json::field(answer, "data"), "settings");
    if (settings.is_object())
        m_settings = settings;
    renderSettings();
}

// Uses the same recipe as the dispatch mode, so both ways of saving send the same body and update
// the saved key and provider alike.
OwnedTask<> StoreSmsWalletPage::saveGateway()
{
    co_await m_gateway->save(gatewaySave());
}

// Looks only at what was last stored, never at the form. It takes a provider that is neither empty
// nor "orvanta" and a key that is more than spaces; a provider saved without a key does not count.
bool StoreSmsWalletPage::isSavedGatewayOwn() const
{
    return m_savedProvider != orvantaProvider && !m_savedProvider.isEmpty() && !m_savedKey.trimmed().isEmpty();
}

// Covers the fields that say which panel sends and how. Edits to the patterns or the dispatch mode
// are left out on purpose of this check, so they neither remove the connected chip nor block a
// test.
bool StoreSmsWalletPage::gatewayEdited() const
{
    for (const char* key : {"provider", "api_key", "sender_line"}) {
        if (m_gateway->isDirty(QString::fromLatin1(key)))
            return true;
    }
    return false;
}

// Checks run from the number to the gateway, and each one ends with a message before anything is
// sent. A user who has just typed a new key is therefore asked to save first, even if an older
// panel is stored and working.
OwnedTask<> StoreSmsWalletPage::testGateway()
{
    const QString phone = sms::testMobile(m_testMobile->text());
    if (phone.isEmpty()) {
        showSnack(QStringLiteral("شماره موبایل تست را وارد کنید"));
        co_return;
    }
    // The test goes through the panel the backend holds, not the form.
    if (gatewayEdited() || !isSavedGatewayOwn()) {
        showSnack(QStringLiteral("تست با درگاه ذخیره‌شده انجام می‌شود؛ اول «ذخیره درگاه پیامک» را بزنید."));
        co_return;
    }
    // The request carries only the phone number, because the gateway itself is not part of the
    // test call. The page is not reloaded afterwards, and the number is copied into the lambda so
    // that later typing in the field cannot change it.
    co_await actions().run({.request = [this, phone] {
                                return m_session.api().post(QStringLiteral("/sms-wallet/gateway/test"), Json{{"phone", json::toStd(phone)}});
                            },
                            .successText = QStringLiteral("پیامک ارسال شد"),
                            .preferAnswerMessage = true,
                            .reload = false,
                            // A test message leaves no record that names it: when its answer
                            // is lost, nothing tells whether it went, and sending again asks.
                            .lookup = []() -> QCoro::Task<std::optional<Json>> {
                                answer::cannotTell();
                                co_return std::nullopt;
                            },
                            .writeKey = QStringLiteral("gatewayTest"),
                            .sent = Json{{"phone", json::toStd(phone)}}});
}

} // namespace orvanta::sms
