#include "features/order_documents/store_payment_page.h"

#include "config/app_config.h"
#include "core/api/answer_reader.h"
#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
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

QString paymentPath()
{
    return QStringLiteral("/store/payment");
}

// A panel with a title, a subtitle and its content.
ui::SectionCard* panel(const QString& title, const QString& subtitle, const QString& objectName, QWidget* parent)
{
    auto* card = new ui::SectionCard(title, parent);
    card->setObjectName(objectName);
    card->content()->addWidget(ui::mutedLabel(subtitle, ui::TextStyle::bodySmall, card));
    return card;
}

QWidget* column(QWidget* parent, QVBoxLayout** layout)
{
    auto* widget = new QWidget(parent);
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(10);
    return widget;
}

QCheckBox* activeSwitch(const QString& objectName, QWidget* parent)
{
    auto* check = new QCheckBox(QStringLiteral("فعال"), parent);
    check->setObjectName(objectName);
    return check;
}

} // namespace

StorePaymentPage::StorePaymentPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("پرداخت فروشگاه"), parent)
    , m_session(session)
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
    connect(&state(), &PageState::changed, this, [this] { updateSaveButtons(); });
    connect(&actions(), &PageActions::busyChanged, this, [this] { updateSaveButtons(); });
    updateSaveButtons();
    reload();
}

StorePaymentPage::~StorePaymentPage()
{
    // The base page tells its state's end while it goes; this part is gone by then.
    disconnect(&state(), nullptr, this, nullptr);
    disconnect(&actions(), nullptr, this, nullptr);
}

QWidget* StorePaymentPage::buildForm()
{
    QVBoxLayout* layout = nullptr;
    QWidget* form = column(nullptr, &layout);
    layout->setSpacing(16);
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
    refreshSections();
    refreshKey();
    return form;
}

QWidget* StorePaymentPage::buildCardSection(QWidget* parent)
{
    ui::SectionCard* card = panel(QStringLiteral("کارت\u200Cبه\u200Cکارت"), QStringLiteral("برای اینباکس اینستا و چکاوت ربات\u200Cها"),
                                  QStringLiteral("cardPanel"), parent);
    m_cardSwitch = activeSwitch(QStringLiteral("cardSwitch"), card);
    connect(m_cardSwitch, &QCheckBox::toggled, this, [this] { refreshSections(); });
    card->content()->addWidget(m_cardSwitch);

    QVBoxLayout* fields = nullptr;
    m_cardFields = column(card, &fields);
    m_cardNumber = documents_ui::field(QStringLiteral("شماره کارت"), QStringLiteral("cardNumberField"), m_cardFields,
                                       {.leftToRight = true});
    m_cardNumber.edit->setInputMethodHints(Qt::ImhDigitsOnly);
    fields->addWidget(m_cardNumber.widget);
    m_cardHolder = documents_ui::field(QStringLiteral("نام صاحب کارت"), QStringLiteral("cardHolderField"), m_cardFields);
    fields->addWidget(m_cardHolder.widget);
    m_cardBank = documents_ui::field(QStringLiteral("بانک (اختیاری)"), QStringLiteral("cardBankField"), m_cardFields);
    fields->addWidget(m_cardBank.widget);
    fields->addWidget(ui::fieldLabel(QStringLiteral("راهنمای ارسال رسید"), m_cardFields));
    m_receiptNote = new QPlainTextEdit(m_cardFields);
    m_receiptNote->setObjectName(QStringLiteral("receiptNoteField"));
    m_receiptNote->setTabChangesFocus(true);
    followTypedDirection(m_receiptNote);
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
    m_merchant.line->setText(QStringLiteral("از پنل زرین\u200Cپال برای این فروشگاه"));
    m_merchant.line->show();
    fields->addWidget(m_merchant.widget);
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
    connect(m_shetabSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            ensureApiKey();
        refreshSections();
    });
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
    connect(m_copyEndpoint, &QPushButton::clicked, this, [this] { copy(endpointUrl(), QStringLiteral("مسیر API")); });
    buttons->addWidget(m_readerApp);
    buttons->addWidget(m_copyEndpoint);
    buttons->addStretch(1);
    fields->addLayout(buttons);

    m_endpoint = ui::label({}, ui::TextStyle::bodyMedium, m_shetabFields);
    m_endpoint->setObjectName(QStringLiteral("endpointText"));
    m_endpoint->setLayoutDirection(Qt::LeftToRight);
    m_endpoint->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_endpoint->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    fields->addWidget(m_endpoint);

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
    connect(m_key.edit, &QLineEdit::textChanged, this, [this] { refreshKey(); });
    layout->addWidget(m_key.widget, 1);

    m_showKey = ui::iconButton(QStringLiteral("visibility"), QStringLiteral("نمایش کلید"), row);
    m_showKey->setObjectName(QStringLiteral("showKeyButton"));
    connect(m_showKey, &QToolButton::clicked, this, [this] { setKeyShown(!isKeyShown()); });
    m_newKey = ui::iconButton(QStringLiteral("autorenew"), QStringLiteral("ساخت کلید جدید"), row);
    m_newKey->setObjectName(QStringLiteral("newKeyButton"));
    connect(m_newKey, &QToolButton::clicked, this, [this] { ensureApiKey(true); });
    m_scan = ui::iconButton(QStringLiteral("qr_code_scanner"), QStringLiteral("اسکن QR"), row);
    m_scan->setObjectName(QStringLiteral("scanKeyButton"));
    connect(m_scan, &QToolButton::clicked, this, [this] { launch(this, scanApiKey(), {.context = QStringLiteral("enter the key")}); });
    m_copyKey = ui::iconButton(QStringLiteral("content_copy"), QStringLiteral("کپی"), row);
    m_copyKey->setObjectName(QStringLiteral("copyKeyButton"));
    connect(m_copyKey, &QToolButton::clicked, this, [this] { copy(m_key.edit->text().trimmed(), QStringLiteral("API Key")); });
    for (QToolButton* b : {m_showKey, m_newKey, m_scan, m_copyKey})
        layout->addWidget(b, 0, Qt::AlignTop);
    return row;
}

OwnedTask<> StorePaymentPage::load(LoadMode mode)
{
    co_await state().load(
        mode, [this] { return m_session.api().get(paymentPath()); },
        [](const Json& answer) {
            // Without its "data" the page would save the defaults over the stored methods.
            return store_payment::read(answer::dataObject(answer));
        },
        [this](StorePaymentSettings&& settings) {
            apply(settings);
            if (settings.shetabEnabled)
                ensureApiKey();
        });
}

void StorePaymentPage::apply(const StorePaymentSettings& s)
{
    for (QCheckBox* check : {m_cardSwitch, m_zarinpalSwitch, m_sandbox, m_shetabSwitch})
        check->blockSignals(true);
    m_cardSwitch->setChecked(s.cardEnabled);
    m_cardNumber.edit->setText(s.cardNumber);
    m_cardHolder.edit->setText(s.cardHolder);
    m_cardBank.edit->setText(s.cardBank);
    m_receiptNote->setPlainText(s.receiptNote);
    m_shetabSwitch->setChecked(s.shetabEnabled);
    m_key.edit->setText(s.shetabKey);
    m_zarinpalSwitch->setChecked(s.zarinpalEnabled);
    m_merchant.edit->setText(s.merchantId);
    m_sandbox->setChecked(s.sandbox);
    for (QCheckBox* check : {m_cardSwitch, m_zarinpalSwitch, m_sandbox, m_shetabSwitch})
        check->blockSignals(false);
    refreshSections();
    refreshKey();
}

void StorePaymentPage::render()
{
    m_endpoint->setText(endpointUrl());
    updateSaveButtons();
}

StorePaymentSettings StorePaymentPage::settings() const
{
    StorePaymentSettings s;
    s.cardEnabled = m_cardSwitch->isChecked();
    s.cardNumber = m_cardNumber.edit->text();
    s.cardHolder = m_cardHolder.edit->text();
    s.cardBank = m_cardBank.edit->text();
    s.receiptNote = m_receiptNote->toPlainText();
    s.shetabEnabled = m_shetabSwitch->isChecked();
    s.shetabKey = m_key.edit->text();
    s.zarinpalEnabled = m_zarinpalSwitch->isChecked();
    s.merchantId = m_merchant.edit->text();
    s.sandbox = m_sandbox->isChecked();
    return s;
}

QString StorePaymentPage::endpointUrl() const
{
    return store_payment::endpointUrl(AppConfig::apiBaseUrl(), m_session.currentStore());
}

bool StorePaymentPage::isKeyShown() const
{
    return m_key.edit->echoMode() == QLineEdit::Normal;
}

void StorePaymentPage::setKeyShown(bool shown)
{
    m_key.edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    m_showKey->setIcon(AppAssets::icon(shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility")));
    m_showKey->setToolTip(shown ? QStringLiteral("پنهان کردن کلید") : QStringLiteral("نمایش کلید"));
    refreshKey();
}

void StorePaymentPage::ensureApiKey(bool force)
{
    QString key = m_key.edit->text();
    if (store_payment::ensureApiKey(key, force))
        m_key.edit->setText(key);
}

void StorePaymentPage::refreshSections()
{
    m_cardFields->setVisible(m_cardSwitch->isChecked());
    m_zarinpalFields->setVisible(m_zarinpalSwitch->isChecked());
    m_shetabFields->setVisible(m_shetabSwitch->isChecked());
}

void StorePaymentPage::refreshKey()
{
    const QString key = m_key.edit->text().trimmed();
    m_copyKey->setEnabled(!key.isEmpty());
    // The code is drawn only while the key is shown, and only then holds it.
    const bool showCode = !key.isEmpty() && isKeyShown();
    m_qr->setText(showCode ? key : QString());
    m_qr->setVisible(showCode);
}

void StorePaymentPage::updateSaveButtons()
{
    const bool busy = actions().isBusy();
    m_appBarSave->setVisible(state().hasContent());
    m_appBarSave->setEnabled(state().hasContent() && !busy);
    m_appBarSave->setText(busy ? QStringLiteral("…") : QStringLiteral("ذخیره"));
    m_save->setText(busy ? QStringLiteral("در حال ذخیره…") : QStringLiteral("ذخیره تنظیمات"));
}

void StorePaymentPage::copy(const QString& text, const QString& label)
{
    QGuiApplication::clipboard()->setText(text);
    showSnack(label + QStringLiteral(" کپی شد"));
}

void StorePaymentPage::save()
{
    launch(this, saveNow(), {.context = QStringLiteral("save the store payment")});
}

OwnedTask<> StorePaymentPage::saveNow()
{
    if (!state().hasContent() || actions().isBusy())
        co_return;
    const Json body = store_payment::putBody(settings());
    co_await actions().run({.request = [this, body] { return m_session.api().put(paymentPath(), body); },
                            .successText = QStringLiteral("ذخیره شد"),
                            .preferAnswerMessage = true,
                            .onSuccess =
                                [this](const Json& reply) {
                                    // The saved record; no key is made here.
                                    const Json& data = json::field(reply, "data");
                                    if (data.is_object())
                                        apply(store_payment::read(data));
                                },
                            .reload = false});
}

OwnedTask<> StorePaymentPage::scanApiKey()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator || actions().isBusy())
        co_return;
    const QVariant result = co_await navigator->push(new ApiKeyEntryPage);
    const QString key = result.toString().trimmed();
    if (!key.isEmpty())
        m_key.edit->setText(key);
}

OwnedTask<> StorePaymentPage::openReaderApp()
{
    const bool opened = co_await openExternalUrl(QUrl(store_payment::readerAppUrl()));
    if (!opened)
        showSnack(QStringLiteral("باز کردن کافه\u200Cبازار ممکن نشد"));
}

} // namespace orvanta::order_documents
