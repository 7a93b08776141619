/*
 * Builds the store's payment form and carries its values between the widgets, an edit session and
 * the store's payment record on the server. A loaded answer becomes a settings record, then JSON
 * under fixed keys, which the edit session holds for the bound widgets; a save takes the same keys
 * back through the record into the PUT body. Widgets have to be built before they are bound, and
 * bound before the first load. Three switches show or hide their sections, and the key field
 * together with its echo mode drives the copy button and the QR code.
 */
#include "features/order_documents/store_payment_page.h"

#include "config/app_config.h"
#include "core/api/answer_reader.h"
#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/text_direction.h"
#include "features/order_documents/api_key_entry_page.h"
#include "features/order_documents/qr_code_view.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::order_documents {

namespace {

// Shared by the GET in load and the PUT in saveRequest, so both work on the same resource.
QString paymentPath()
{
    return QStringLiteral("/store/payment");
}

// A panel with a title, a subtitle and its content.
ui::SectionCard* panel(const QString& title, const QString& subtitle, const QString& objectName, QWidget* parent)
{
    auto* card = new ui::SectionCard(title, parent);
    card->setObjectName(objectName);
    // Added first, so whatever a section adds later lands below the subtitle.
    card->content()->addWidget(ui::mutedLabel(subtitle, ui::TextStyle::bodySmall, card));
    return card;
}

// Returns the new widget and hands its layout back through the second argument, which is written
// without a check and so must not be null. The layout belongs to the widget. Spacing starts at 10;
// buildForm raises it to 16 for the outer column.
QWidget* column(QWidget* parent, QVBoxLayout** layout)
{
    auto* widget = new QWidget(parent);
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(10);
    return widget;
}

// The three sections share this caption, so the object name is what tells their switches apart.
QCheckBox* activeSwitch(const QString& objectName, QWidget* parent)
{
    auto* check = new QCheckBox(QStringLiteral("فعال"), parent);
    check->setObjectName(objectName);
    return check;
}

// The form's values are the record's keys.
Json valuesOf(const StorePaymentSettings& s)
{
    // These keys have to match the ones in settingsOf and bindForm. A key renamed in one place
    // only would cut that value off from its widget or from the save.
    Json values = Json::object();
    values["card_enabled"] = s.cardEnabled;
    values["card_number"] = s.cardNumber.toStdString();
    values["card_holder"] = s.cardHolder.toStdString();
    values["card_bank"] = s.cardBank.toStdString();
    values["receipt_note"] = s.receiptNote.toStdString();
    values["shetab_verify_enabled"] = s.shetabEnabled;
    values["shetab_verify_api_key"] = s.shetabKey.toStdString();
    values["zarinpal_enabled"] = s.zarinpalEnabled;
    values["zarinpal_merchant_id"] = s.merchantId.toStdString();
    values["zarinpal_sandbox"] = s.sandbox;
    return values;
}

// The reverse of valuesOf: it turns the form's values back into a record, for settings() and for
// the PUT body.
StorePaymentSettings settingsOf(const Json& values)
{
    StorePaymentSettings s;
    // Only a JSON true counts as on. A string "true", for example, compares unequal and reads as
    // off; the other switches below follow the same rule.
    s.cardEnabled = json::field(values, "card_enabled") == Json(true);
    s.cardNumber = json::text(values, "card_number");
    s.cardHolder = json::text(values, "card_holder");
    s.cardBank = json::text(values, "card_bank");
    s.receiptNote = json::text(values, "receipt_note");
    s.shetabEnabled = json::field(values, "shetab_verify_enabled") == Json(true);
    s.shetabKey = json::text(values, "shetab_verify_api_key");
    s.zarinpalEnabled = json::field(values, "zarinpal_enabled") == Json(true);
    s.merchantId = json::text(values, "zarinpal_merchant_id");
    s.sandbox = json::field(values, "zarinpal_sandbox") == Json(true);
    return s;
}

} // namespace

// The edit session is made in the initialiser list because buildForm already hands it the empty
// note. The steps in the body depend on each other too: buildForm creates the widgets that guard,
// bindForm and updateSaveButtons then use.
StorePaymentPage::StorePaymentPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("پرداخت فروشگاه"), parent)
    , m_session(session)
    , m_form(new EditSession(this))
{
    setObjectName(QStringLiteral("storePaymentPage"));
    m_appBarSave = ui::button(QStringLiteral("ذخیره"), ui::ButtonKind::text);
    m_appBarSave->setObjectName(QStringLiteral("appBarSaveButton"));
    connect(m_appBarSave, &QPushButton::clicked, this, [this] { save(); });
    appBar()->addActionWidget(m_appBarSave);

    QWidget* form = buildForm();
    // Every switch, field and button waits while a save runs.
    actions().guard(form);
    setContent(documents_ui::scrollingPage(form, QStringLiteral("storePaymentScroll")));
    bindForm();
    // The app bar button depends on three things: whether the page has content, whether the form
    // can be saved and whether an action is running. Each one reports its own changes, so each one
    // is connected.
    connect(&state(), &PageState::changed, this, [this] { updateSaveButtons(); });
    connect(m_form, &EditSession::changed, this, [this] { updateSaveButtons(); });
    connect(&actions(), &PageActions::busyChanged, this, [this] { updateSaveButtons(); });
    // The signals tell of changes only, so the first state is set by hand.
    updateSaveButtons();
    // Comes last, so the fields are bound before loaded values can reach the form.
    reload();
}

StorePaymentPage::~StorePaymentPage()
{
    // The base page tells its state's end while it goes; this part is gone by then.
    disconnect(&state(), nullptr, this, nullptr);
    disconnect(&actions(), nullptr, this, nullptr);
    // The form is a child of the page and is deleted by a base class destructor, after this
    // class's members are gone. A signal sent in between would otherwise run a lambda on a page
    // that is half destroyed.
    disconnect(m_form, nullptr, this, nullptr);
}

// Ties each key of valuesOf to the widget that edits it. It needs buildForm to have run, since the
// pointers are null before that.
void StorePaymentPage::bindForm()
{
    m_form->bind(QStringLiteral("card_enabled"), m_cardSwitch);
    m_form->bind(QStringLiteral("card_number"), m_cardNumber.edit);
    m_form->bind(QStringLiteral("card_holder"), m_cardHolder.edit);
    m_form->bind(QStringLiteral("card_bank"), m_cardBank.edit);
    m_form->bind(QStringLiteral("receipt_note"), m_receiptNote);
    m_form->bind(QStringLiteral("shetab_verify_enabled"), m_shetabSwitch);
    m_form->bind(QStringLiteral("shetab_verify_api_key"), m_key.edit);
    m_form->bind(QStringLiteral("zarinpal_enabled"), m_zarinpalSwitch);
    m_form->bind(QStringLiteral("zarinpal_merchant_id"), m_merchant.edit);
    m_form->bind(QStringLiteral("zarinpal_sandbox"), m_sandbox);
    // The form gets the lower button only. updateSaveButtons changes that button's text and leaves
    // its enabled state alone.
    m_form->setSaveButton(m_save);
    // Switched on by the user: verification needs a key at once.
    connect(m_form, &EditSession::edited, this, [this](const QString& key) {
        // Switching off leaves the key as it is. A record that arrives with the switch already on
        // is handled in load.
        if (key == QLatin1String("shetab_verify_enabled") && m_shetabSwitch->isChecked())
            ensureApiKey();
    });
}

QWidget* StorePaymentPage::buildForm()
{
    QVBoxLayout* layout = nullptr;
    QWidget* form = column(nullptr, &layout);
    layout->setSpacing(16);
    QLabel* emptyNote = documents_ui::emptyNote(form);
    layout->addWidget(emptyNote);
    // The page keeps no pointer to this note; from here on it is the edit session's to use.
    m_form->setEmptyNote(emptyNote);
    layout->addWidget(ui::label(QStringLiteral("مشخصات کارت، زرین\u200Cپال و شتاب برای همه کانال\u200Cها مشترک است "
                                               "(اینباکس اینستاگرام، تلگرام و بله)."),
                                ui::TextStyle::bodyMedium, form));
    layout->addWidget(buildCardSection(form));
    layout->addWidget(buildZarinpalSection(form));
    layout->addWidget(buildShetabSection(form));
    m_save = ui::button(QStringLiteral("ذخیره تنظیمات"), ui::ButtonKind::filled, {}, form);
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    layout->addWidget(m_save);
    // toggled fires on a change only, so switches that start unchecked would leave their fields
    // visible without this call. It has to follow all three sections because it uses the switch
    // and the fields of each.
    refreshSections();
    // Sets the first state of the copy button and the QR code for a key field that is still empty.
    refreshKey();
    return form;
}

QWidget* StorePaymentPage::buildCardSection(QWidget* parent)
{
    ui::SectionCard* card = panel(QStringLiteral("کارت\u200Cبه\u200Cکارت"), QStringLiteral("برای اینباکس اینستا و چکاوت ربات\u200Cها"),
                                  QStringLiteral("cardPanel"), parent);
    m_cardSwitch = activeSwitch(QStringLiteral("cardSwitch"), card);
    // toggled fires for setChecked as well as for clicks. refreshSections touches all three
    // sections, so no switch may change state until buildForm has made them all.
    connect(m_cardSwitch, &QCheckBox::toggled, this, [this] { refreshSections(); });
    card->content()->addWidget(m_cardSwitch);

    QVBoxLayout* fields = nullptr;
    // The fields share one container, so a single setVisible hides them together.
    m_cardFields = column(card, &fields);
    m_cardNumber = documents_ui::field(QStringLiteral("شماره کارت"), QStringLiteral("cardNumberField"), m_cardFields,
                                       {.leftToRight = true});
    // A hint for on-screen keyboards, not a validator; it does not filter what is typed.
    m_cardNumber.edit->setInputMethodHints(Qt::ImhDigitsOnly);
    fields->addWidget(m_cardNumber.widget);
    m_cardHolder = documents_ui::field(QStringLiteral("نام صاحب کارت"), QStringLiteral("cardHolderField"), m_cardFields);
    fields->addWidget(m_cardHolder.widget);
    m_cardBank = documents_ui::field(QStringLiteral("بانک (اختیاری)"), QStringLiteral("cardBankField"), m_cardFields);
    fields->addWidget(m_cardBank.widget);
    fields->addWidget(ui::fieldLabel(QStringLiteral("راهنمای ارسال رسید"), m_cardFields));
    m_receiptNote = new QPlainTextEdit(m_cardFields);
    m_receiptNote->setObjectName(QStringLiteral("receiptNoteField"));
    // Without this a Tab would be typed into the note instead of moving to the next field.
    m_receiptNote->setTabChangesFocus(true);
    followTypedDirection(m_receiptNote);
    // Room for three lines plus 28 pixels: with a line spacing of 20 the box is 20 * 3 + 28 = 88
    // high.
    m_receiptNote->setFixedHeight(m_receiptNote->fontMetrics().lineSpacing() * 3 + 28);
    fields->addWidget(m_receiptNote);
    card->content()->addWidget(m_cardFields);
    return card;
}

QWidget* StorePaymentPage::buildZarinpalSection(QWidget* parent)
{
    ui::SectionCard* card = panel(QStringLiteral("زرین\u200Cپال"), QStringLiteral("لینک درگاه برای اینباکس و ربات"),
                                  QStringLiteral("zarinpalPanel"), parent);
    m_zarinpalSwitch = activeSwitch(QStringLiteral("zarinpalSwitch"), card);
    connect(m_zarinpalSwitch, &QCheckBox::toggled, this, [this] { refreshSections(); });
    card->content()->addWidget(m_zarinpalSwitch);

    QVBoxLayout* fields = nullptr;
    m_zarinpalFields = column(card, &fields);
    m_merchant = documents_ui::field(QStringLiteral("مرچنت\u200Cآیدی زرین\u200Cپال"), QStringLiteral("merchantField"),
                                     m_zarinpalFields, {.leftToRight = true});
    // This note is fixed text, so it is set and shown once here and not touched again.
    m_merchant.line->setText(QStringLiteral("از پنل زرین\u200Cپال برای این فروشگاه"));
    m_merchant.line->show();
    fields->addWidget(m_merchant.widget);
    // Sits in the section's container, so it disappears with the merchant field when Zarinpal is
    // off but keeps its state.
    m_sandbox = new QCheckBox(QStringLiteral("حالت آزمایشی (Sandbox)"), m_zarinpalFields);
    m_sandbox->setObjectName(QStringLiteral("sandboxSwitch"));
    fields->addWidget(m_sandbox);
    card->content()->addWidget(m_zarinpalFields);
    return card;
}

QWidget* StorePaymentPage::buildShetabSection(QWidget* parent)
{
    ui::SectionCard* card = panel(QStringLiteral("تأیید خودکار شتاب"), QStringLiteral("کارت\u200Cبه\u200Cکارت خودکار با اپ پیامک\u200Cخوان"),
                                  QStringLiteral("shetabPanel"), parent);
    m_shetabSwitch = activeSwitch(QStringLiteral("shetabSwitch"), card);
    connect(m_shetabSwitch, &QCheckBox::toggled, this, [this] { refreshSections(); });
    card->content()->addWidget(m_shetabSwitch);

    QVBoxLayout* fields = nullptr;
    m_shetabFields = column(card, &fields);
    fields->addWidget(ui::label(QStringLiteral("اپ اندروید را نصب کنید و endpoint + API Key همین فروشگاه را در آن وارد کنید."),
                                ui::TextStyle::bodyMedium, m_shetabFields));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_readerApp = ui::button(QStringLiteral("دانلود از کافه\u200Cبازار"), ui::ButtonKind::tonal, QStringLiteral("download"), m_shetabFields);
    m_readerApp->setObjectName(QStringLiteral("readerAppButton"));
    connect(m_readerApp, &QPushButton::clicked, this, [this] {
        launch(this, openReaderApp(), {.context = QStringLiteral("open the SMS reader's store page")});
    });
    m_copyEndpoint = ui::button(QStringLiteral("کپی مسیر API"), ui::ButtonKind::outlined, QStringLiteral("content_copy"), m_shetabFields);
    m_copyEndpoint->setObjectName(QStringLiteral("copyEndpointButton"));
    // The address is worked out at the click, so it is that of the store current at that moment
    // and not a copy of the label.
    connect(m_copyEndpoint, &QPushButton::clicked, this, [this] { copy(endpointUrl(), QStringLiteral("مسیر API")); });
    buttons->addWidget(m_readerApp);
    buttons->addWidget(m_copyEndpoint);
    buttons->addStretch(1);
    fields->addLayout(buttons);

    // Starts empty; render fills it in.
    m_endpoint = ui::label({}, ui::TextStyle::bodyMedium, m_shetabFields);
    m_endpoint->setObjectName(QStringLiteral("endpointText"));
    // The address reads left to right inside a right-to-left page. AlignAbsolute keeps left
    // meaning left, where Qt would otherwise mirror it in a right-to-left layout.
    m_endpoint->setLayoutDirection(Qt::LeftToRight);
    m_endpoint->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_endpoint->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    fields->addWidget(m_endpoint);

    // refreshKey uses the row's copy button and the QR view below, so both must exist before the
    // key's text changes.
    fields->addWidget(buildKeyRow(m_shetabFields));
    m_qr = new QrCodeView(m_shetabFields);
    m_qr->setObjectName(QStringLiteral("apiKeyQr"));
    // At the start side of the page.
    fields->addWidget(m_qr, 0, Qt::AlignLeading);
    card->content()->addWidget(m_shetabFields);
    return card;
}

QWidget* StorePaymentPage::buildKeyRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_key = documents_ui::field(QStringLiteral("API Key شتاب"), QStringLiteral("apiKeyField"), row, {.leftToRight = true});
    m_key.line->setText(QStringLiteral("در اپ تأیید خودکار به\u200Cعنوان Authorization قرار دهید"));
    m_key.line->show();
    // Shown only when the user asks: the key is what lets anyone confirm payments.
    m_key.edit->setEchoMode(QLineEdit::Password);
    // Runs for typed text and for setText alike, so a generated or scanned key updates the copy
    // button and the QR code without a further call.
    connect(m_key.edit, &QLineEdit::textChanged, this, [this] { refreshKey(); });
    layout->addWidget(m_key.widget, 1);

    m_showKey = ui::iconButton(QStringLiteral("visibility"), QStringLiteral("نمایش کلید"), row);
    m_showKey->setObjectName(QStringLiteral("showKeyButton"));
    connect(m_showKey, &QToolButton::clicked, this, [this] { setKeyShown(!isKeyShown()); });
    m_newKey = ui::iconButton(QStringLiteral("autorenew"), QStringLiteral("ساخت کلید جدید"), row);
    m_newKey->setObjectName(QStringLiteral("newKeyButton"));
    // Passes force, unlike the calls made when verification is switched on or loaded as on.
    connect(m_newKey, &QToolButton::clicked, this, [this] { ensureApiKey(true); });
    m_scan = ui::iconButton(QStringLiteral("qr_code_scanner"), QStringLiteral("اسکن QR"), row);
    m_scan->setObjectName(QStringLiteral("scanKeyButton"));
    connect(m_scan, &QToolButton::clicked, this, [this] { launch(this, scanApiKey(), {.context = QStringLiteral("enter the key")}); });
    m_copyKey = ui::iconButton(QStringLiteral("content_copy"), QStringLiteral("کپی"), row);
    m_copyKey->setObjectName(QStringLiteral("copyKeyButton"));
    // Trimmed as in refreshKey, so the copied key and the one in the QR code are the same: " abc "
    // gives "abc" in both.
    connect(m_copyKey, &QToolButton::clicked, this, [this] { copy(m_key.edit->text().trimmed(), QStringLiteral("API Key")); });
    // Aligned to the top because the key's widget also holds a note line, and centred icons would
    // sit lower than the field.
    for (QToolButton* b : {m_showKey, m_newKey, m_scan, m_copyKey})
        layout->addWidget(b, 0, Qt::AlignTop);
    return row;
}

// The page supplies the steps and the edit session runs them: the GET request, the conversion of
// the data through the record into form values, and the hand-over to the form.
OwnedTask<> StorePaymentPage::load(LoadMode mode)
{
    // An absent "data" is a store that never set its methods: the defaults,
    // ready to save. Any other answer without them fails, so the defaults are
    // never saved over the stored methods.
    co_await m_form->load(
        mode, [this] { return m_session.api().get(paymentPath()); }, {.missingIsEmpty = true},
        [](const Json& data) { return valuesOf(store_payment::read(data)); },
        [this](Json&& values) {
            // What the user typed meanwhile stays.
            m_form->setLoaded(values);
            // Checked after setLoaded, so the switch already has its final state, whether from the
            // record or from the user. A key made here is only put in the field; it reaches the
            // server with the next save.
            if (m_shetabSwitch->isChecked())
                ensureApiKey();
        });
}

// The endpoint depends on the current store, so it is set here and not while the form is built.
void StorePaymentPage::render()
{
    m_endpoint->setText(endpointUrl());
    updateSaveButtons();
}

// Goes through settingsOf just as the save request does, so both read the form's values by the
// same rules.
StorePaymentSettings StorePaymentPage::settings() const
{
    return settingsOf(m_form->values());
}

QString StorePaymentPage::endpointUrl() const
{
    return store_payment::endpointUrl(AppConfig::apiBaseUrl(), m_session.currentStore());
}

// The echo mode is the only record of this state; there is no separate flag that could drift from
// it.
bool StorePaymentPage::isKeyShown() const
{
    return m_key.edit->echoMode() == QLineEdit::Normal;
}

// The icon and tooltip name what the next click will do, so a shown key gets "visibility_off".
// refreshKey comes after the echo mode is set because it reads that mode to decide on the QR code.
void StorePaymentPage::setKeyShown(bool shown)
{
    m_key.edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    m_showKey->setIcon(AppAssets::icon(shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility")));
    m_showKey->setToolTip(shown ? QStringLiteral("پنهان کردن کلید") : QStringLiteral("نمایش کلید"));
    refreshKey();
}

// Works on a copy of the text and writes it back only when the helper returns true. Otherwise the
// field is left untouched and sends no change signal.
void StorePaymentPage::ensureApiKey(bool force)
{
    QString key = m_key.edit->text();
    if (store_payment::ensureApiKey(key, force))
        m_key.edit->setText(key);
}

// Only visibility changes. Hidden fields keep their text, and settingsOf still reads them, so
// switching a method off does not clear its details.
void StorePaymentPage::refreshSections()
{
    m_cardFields->setVisible(m_cardSwitch->isChecked());
    m_zarinpalFields->setVisible(m_zarinpalSwitch->isChecked());
    m_shetabFields->setVisible(m_shetabSwitch->isChecked());
}

void StorePaymentPage::refreshKey()
{
    // A key of spaces only counts as empty. For "abc " the copy button is enabled whether the key
    // is shown or hidden, while the QR code gets "abc" only when it is shown.
    const QString key = m_key.edit->text().trimmed();
    m_copyKey->setEnabled(!key.isEmpty());
    // The code is drawn only while the key is shown, and only then holds it.
    const bool showCode = !key.isEmpty() && isKeyShown();
    m_qr->setText(showCode ? key : QString());
    m_qr->setVisible(showCode);
}

// The app bar button stays hidden until there is content to save. While an action runs it is
// disabled even if the form could be saved, and both buttons change their text.
void StorePaymentPage::updateSaveButtons()
{
    const bool busy = actions().isBusy();
    m_appBarSave->setVisible(state().hasContent());
    m_appBarSave->setEnabled(m_form->canSave() && !busy);
    m_appBarSave->setText(busy ? QStringLiteral("…") : QStringLiteral("ذخیره"));
    m_save->setText(busy ? QStringLiteral("در حال ذخیره…") : QStringLiteral("ذخیره تنظیمات"));
}

void StorePaymentPage::copy(const QString& text, const QString& label)
{
    QGuiApplication::clipboard()->setText(text);
    // The notice names the label and not the copied text, so copying the key does not display it.
    showSnack(label + QStringLiteral(" کپی شد"));
}

// Both save buttons end here. The request is put together anew for each save.
void StorePaymentPage::save()
{
    launch(this, m_form->save(saveRequest()), {.context = QStringLiteral("save the store payment")});
}

EditSession::Save StorePaymentPage::saveRequest()
{
    // The values pass through the record before putBody, so the body is built from the record's
    // fields and not from the raw form JSON.
    return {.request = [this](const Json& values) { return m_session.api().put(paymentPath(), store_payment::putBody(settingsOf(values))); },
            // The saved record; no key is made here.
            .stored =
                [](const Json& answer) {
                    const Json& data = json::field(answer, "data");
                    // An answer without a data object gives an empty object. valuesOf would write
                    // all ten keys even for a default record, and that would look like a stored
                    // one.
                    return data.is_object() ? valuesOf(store_payment::read(data)) : Json::object();
                },
            .successText = QStringLiteral("ذخیره شد")};
}

OwnedTask<> StorePaymentPage::scanApiKey()
{
    Navigator* navigator = Navigator::of(this);
    // Does nothing while another action runs, so a key cannot be replaced in the middle of a save.
    if (!navigator || actions().isBusy())
        co_return;
    // Waits here until the pushed page hands back its result. A result with no text becomes an
    // empty string, and the current key then stays.
    const QVariant result = co_await navigator->push(new ApiKeyEntryPage);
    const QString key = result.toString().trimmed();
    if (!key.isEmpty())
        m_key.edit->setText(key);
}

OwnedTask<> StorePaymentPage::openReaderApp()
{
    // Only a failure is reported here; a success needs no notice.
    const bool opened = co_await openExternalUrl(QUrl(store_payment::readerAppUrl()));
    if (!opened)
        showSnack(QStringLiteral("باز کردن کافه\u200Cبازار ممکن نشد"));
}

} // namespace orvanta::order_documents
