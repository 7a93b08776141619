#include "features/orders/order_form_page.h"

#include "core/api/api_exception.h"
#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/session/session_state.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_field_error.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/navigator.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/width_class_watcher.h"
#include "features/orders/customer_picker_sheet.h"
#include "features/orders/order_barcode_entry.h"
#include "features/orders/order_form_line_tile.h"
#include "features/orders/order_form_price_dialog.h"
#include "features/orders/order_form_tile.h"
#include "features/orders/order_record.h"
#include "features/orders/product_picker_sheet.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextDocument>
#include <QTextOption>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta {

namespace {

// Every amount of the form is in Toman, like every other screen.
const QString unitWord = QStringLiteral("تومان");

const QString optionalHint = QStringLiteral("اختیاری");

QString withUnit(const QString& label)
{
    return label + QStringLiteral(" (") + unitWord + QLatin1Char(')');
}

QLabel* sectionTitle(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("textStyle", QStringLiteral("titleMedium"));
    return label;
}

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("textStyle", QStringLiteral("bodySmall"));
    label->setProperty("muted", true);
    return label;
}

QLabel* noteLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setProperty("textStyle", QStringLiteral("bodySmall"));
    label->setProperty("muted", true);
    label->hide();
    return label;
}

// A label above its field, as one block of the form.
QWidget* field(const QString& label, QWidget* input, QWidget* below = nullptr, QWidget* labelWidget = nullptr)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(labelWidget ? labelWidget : fieldLabel(label, box));
    layout->addWidget(input);
    if (below)
        layout->addWidget(below);
    return box;
}

QFrame* card(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setProperty("card", true);
    return frame;
}

// Number fields of a Persian screen read from the right.
Qt::Alignment numberAlignment()
{
    return AppFormatters::isFa() ? Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
}

// A field that takes only the characters of `allowed` holds a number; any
// other follows the direction of what is typed in it.
QLineEdit* lineEdit(const QString& objectName, const QString& hint, const QString& allowed = {})
{
    auto* edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(hint);
    if (allowed.isEmpty()) {
        followTypedDirection(edit);
    } else {
        edit->setAlignment(numberAlignment());
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), edit));
    }
    return edit;
}

// What the form writes into a number field itself, in the screen's digits
// (what the user types is read in any digits).
QString screenDigits(const QString& number)
{
    return AppFormatters::isFa() ? AppFormatters::toFaDigits(number) : number;
}

QPlainTextEdit* textArea(const QString& objectName, const QString& hint)
{
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(objectName);
    followTypedDirection(edit);
    edit->setPlaceholderText(hint);
    edit->setTabChangesFocus(true);
    // Two lines of text; longer notes scroll.
    const int lineHeight = edit->fontMetrics().lineSpacing();
    edit->setFixedHeight(lineHeight * 2 + 28);
    return edit;
}

QComboBox* comboBox(const QString& objectName)
{
    auto* combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    return combo;
}

void setVariant(QPushButton* button, const char* variant)
{
    button->setProperty("variant", QString::fromLatin1(variant));
    button->style()->unpolish(button);
    button->style()->polish(button);
}

QString trimmedText(const QLineEdit* edit)
{
    return edit->text().trimmed();
}

QString trimmedText(const QPlainTextEdit* edit)
{
    return edit->toPlainText().trimmed();
}

// Suggestion texts as the form uses them.
QString suggestion(const std::optional<Json>& suggestions, const char* key)
{
    return suggestions ? json::text(*suggestions, key).trimmed() : QString();
}

const char* const paymentMethods[] = {"cod", "card_to_card", "wallet", "shetab", "bale_wallet"};
const char* const initialStatuses[] = {"pending", "confirmed", "paid"};

} // namespace

OrderFormPage::OrderFormPage(SessionState& session, QWidget* parent)
    : OrderFormPage(session, Prefill{}, parent)
{
}

OrderFormPage::OrderFormPage(SessionState& session, Prefill prefill, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_conversationId(prefill.conversationId)
{
    setObjectName(QStringLiteral("orderFormPage"));
    const AppColors& colors = AppContext::of(parent).colors();

    m_appBar = new AppBar(m_conversationId ? QStringLiteral("سفارش از اینباکس") : QStringLiteral("سفارش دستی"));
    m_appBar->showBackButton();
    if (m_conversationId) {
        auto* action = new QWidget;
        auto* actionLayout = new QHBoxLayout(action);
        actionLayout->setContentsMargins(0, 0, 0, 0);
        m_redetect = new QToolButton(action);
        m_redetect->setObjectName(QStringLiteral("redetectButton"));
        m_redetect->setAutoRaise(true);
        m_redetect->setIcon(AppAssets::icon(QStringLiteral("auto_fix_high")));
        m_redetect->setIconSize(QSize(24, 24));
        m_redetect->setToolTip(QStringLiteral("تشخیص دوباره از پیام\u200Cها"));
        connect(m_redetect, &QToolButton::clicked, this, [this] { loadSuggestions(); });
        m_redetectRing = new ProgressRing(20, 2.5, action);
        m_redetectRing->setColor(colors.primary);
        m_redetectRing->setFixedSize(40, 40);
        actionLayout->addWidget(m_redetect);
        actionLayout->addWidget(m_redetectRing);
        m_appBar->addActionWidget(action);
    }

    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("orderForm"));
    auto* formLayout = new QVBoxLayout(m_form);
    formLayout->setSpacing(16);

    if (m_conversationId) {
        m_suggestionBox = new QFrame(m_form);
        m_suggestionBox->setObjectName(QStringLiteral("suggestionBox"));
        QColor tint = colors.primaryContainer;
        tint.setAlphaF(0.55);
        m_suggestionBox->setStyleSheet(QStringLiteral("QFrame#suggestionBox { background-color: %1; border-radius: 12px; }")
                                           .arg(tint.name(QColor::HexArgb)));
        auto* boxLayout = new QHBoxLayout(m_suggestionBox);
        boxLayout->setContentsMargins(14, 12, 14, 12);
        boxLayout->setSpacing(10);
        boxLayout->addWidget(new AppIconView(QStringLiteral("auto_fix_high"), 20, colors.onPrimaryContainer), 0, Qt::AlignTop);
        m_suggestionText = new QLabel(m_suggestionBox);
        m_suggestionText->setObjectName(QStringLiteral("suggestionText"));
        m_suggestionText->setWordWrap(true);
        m_suggestionText->setStyleSheet(QStringLiteral("color: %1;").arg(colors.onPrimaryContainer.name()));
        boxLayout->addWidget(m_suggestionText, 1);
        formLayout->addWidget(m_suggestionBox);
    }

    m_startColumn = new QWidget(m_form);
    auto* startLayout = new QVBoxLayout(m_startColumn);
    startLayout->setContentsMargins(0, 0, 0, 0);
    startLayout->setSpacing(16);
    startLayout->addWidget(buildCustomerSection());
    startLayout->addWidget(buildItemsSection());
    startLayout->addStretch(1);

    m_endColumn = new QWidget(m_form);
    auto* endLayout = new QVBoxLayout(m_endColumn);
    endLayout->setContentsMargins(0, 0, 0, 0);
    endLayout->setSpacing(16);
    endLayout->addWidget(buildShippingSection());
    endLayout->addWidget(buildTotalsSection());

    m_saveError = new QLabel(m_endColumn);
    m_saveError->setObjectName(QStringLiteral("saveError"));
    m_saveError->setTextFormat(Qt::PlainText);
    m_saveError->setWordWrap(true);
    m_saveError->setProperty("error", true);
    m_saveError->hide();
    endLayout->addWidget(m_saveError);

    m_submit = new QPushButton(QStringLiteral("ثبت سفارش"), m_endColumn);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setProperty("variant", QStringLiteral("filled"));
    m_submit->setMinimumHeight(48);
    connect(m_submit, &QPushButton::clicked, this, [this] { save(); });
    m_submitRing = new ProgressRing(22, 2.5, m_submit);
    m_submitRing->setColor(colors.primary);
    m_submitRing->hide();
    endLayout->addWidget(m_submit);
    endLayout->addStretch(1);

    m_columns = new QBoxLayout(QBoxLayout::TopToBottom);
    m_columns->setSpacing(16);
    m_columns->addWidget(m_startColumn, 3);
    m_columns->addWidget(m_endColumn, 2);
    formLayout->addLayout(m_columns);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("orderFormScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(new AppContentFrame(m_form, 1280));

    auto* scaffold = new AppScaffold(scroll, m_appBar, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    m_widthWatcher = new WidthClassWatcher(this);
    connect(m_widthWatcher, &WidthClassWatcher::changed, this, [this] {
        arrangeColumns();
        refreshLines();
    });

    applyStartCustomer(prefill.customer);
    refreshCustomer();
    refreshLines();
    refreshWarehouses();
    refreshShipping();
    refreshSuggestions();
    refreshTotals();
    refreshSubmit();
    arrangeColumns();

    connect(&AppContext::of(parent), &AppContext::appearanceChanged, this, &OrderFormPage::refreshAppearance);

    loadShipping();
    loadWarehouses();
    if (m_conversationId)
        loadSuggestions();
}

OrderFormPage::~OrderFormPage() = default;

// ---- Building ---------------------------------------------------------------

QWidget* OrderFormPage::buildCustomerSection()
{
    QFrame* section = card(m_startColumn);
    section->setObjectName(QStringLiteral("customerSection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->addWidget(sectionTitle(QStringLiteral("مشتری"), section));
    header->addStretch(1);
    m_newSegment = new QPushButton(QStringLiteral("جدید / بدون"), section);
    m_newSegment->setObjectName(QStringLiteral("newCustomerSegment"));
    m_existingSegment = new QPushButton(QStringLiteral("موجود"), section);
    m_existingSegment->setObjectName(QStringLiteral("existingCustomerSegment"));
    auto* group = new QButtonGroup(section);
    for (QPushButton* segment : {m_newSegment, m_existingSegment}) {
        segment->setCheckable(true);
        segment->setMinimumWidth(96);
        group->addButton(segment);
    }
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    segments->addWidget(m_newSegment);
    segments->addWidget(m_existingSegment);
    header->addLayout(segments);
    connect(m_newSegment, &QPushButton::clicked, this, [this] { setUseExistingCustomer(false); });
    connect(m_existingSegment, &QPushButton::clicked, this, [this] { setUseExistingCustomer(true); });
    layout->addLayout(header);

    const AppColors& colors = AppContext::of(this).colors();
    m_customerTile = new OrderFormTile(QString(), QString(), nullptr,
                                       new AppIconView(QStringLiteral("search"), 22, colors.onSurfaceVariant), section);
    m_customerTile->setObjectName(QStringLiteral("customerTile"));
    m_customerTile->setStyleSheet(QStringLiteral("QFrame#customerTile { border: 1px solid %1; }").arg(colors.outlineVariant.name()));
    connect(m_customerTile, &OrderFormTile::clicked, this, [this] { pickCustomer(); });
    layout->addWidget(m_customerTile);

    m_name = lineEdit(QStringLiteral("customerNameField"), optionalHint);
    m_phone = lineEdit(QStringLiteral("customerPhoneField"), optionalHint, QStringLiteral("[\\d+۰-۹٠-٩]*"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    connect(m_name, &QLineEdit::returnPressed, m_phone, [this] { m_phone->setFocus(Qt::TabFocusReason); });
    m_nameBox = field(QStringLiteral("نام مشتری"), m_name);
    m_phoneLabel = fieldLabel(QStringLiteral("شماره تماس"), section);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(12);
    fields->addWidget(m_nameBox, 1);
    fields->addWidget(field({}, m_phone, nullptr, m_phoneLabel), 1);
    layout->addLayout(fields);
    return section;
}

QWidget* OrderFormPage::buildItemsSection()
{
    QFrame* section = card(m_startColumn);
    section->setObjectName(QStringLiteral("itemsSection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(16, 16, 16, 8);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(sectionTitle(QStringLiteral("اقلام"), section));
    header->addStretch(1);
    // Tonal buttons: the icons in the button's own text colour, in both themes.
    const QColor onTonal = AppContext::of(this).colors().onSecondaryContainer;
    auto* scan = new QPushButton(AppAssets::icon(QStringLiteral("qr_code_scanner"), AppAssets::IconStyle::Outlined, onTonal),
                                 QStringLiteral("اسکن بارکد"), section);
    scan->setObjectName(QStringLiteral("scanBarcodeButton"));
    scan->setProperty("variant", QStringLiteral("tonal"));
    connect(scan, &QPushButton::clicked, this, [this] { scanBarcodeAndAdd(); });
    auto* add = new QPushButton(AppAssets::icon(QStringLiteral("add"), AppAssets::IconStyle::Outlined, onTonal),
                                QStringLiteral("افزودن"), section);
    add->setObjectName(QStringLiteral("addLineButton"));
    add->setProperty("variant", QStringLiteral("tonal"));
    connect(add, &QPushButton::clicked, this, [this] { addLine(); });
    header->addWidget(scan);
    header->addWidget(add);
    layout->addLayout(header);

    auto* lines = new QWidget(section);
    lines->setObjectName(QStringLiteral("orderLines"));
    m_linesLayout = new QVBoxLayout(lines);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(0);
    layout->addWidget(lines);
    return section;
}

QWidget* OrderFormPage::buildShippingSection()
{
    QFrame* section = card(m_endColumn);
    section->setObjectName(QStringLiteral("shippingSection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(sectionTitle(QStringLiteral("ارسال و پرداخت"), section));

    const AppColors& colors = AppContext::of(this).colors();
    m_warehouse = comboBox(QStringLiteral("warehouseCombo"));
    auto* warehouseLabel = new QWidget;
    auto* warehouseLabelLayout = new QHBoxLayout(warehouseLabel);
    warehouseLabelLayout->setContentsMargins(0, 0, 0, 0);
    warehouseLabelLayout->setSpacing(6);
    warehouseLabelLayout->addWidget(new AppIconView(QStringLiteral("warehouse"), 16, colors.onSurfaceVariant));
    warehouseLabelLayout->addWidget(fieldLabel(QStringLiteral("انبار مبدا کسر موجودی"), warehouseLabel), 1);
    m_warehouseError = new AppFieldError([this] { loadWarehouses(); }, QStringLiteral("تلاش مجدد"));
    m_warehouseError->setObjectName(QStringLiteral("warehouseError"));
    m_warehouseError->hide();
    m_warehouseBox = field({}, m_warehouse, m_warehouseError, warehouseLabel);
    connect(m_warehouse, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_warehouse->itemData(index);
        if (value.isValid())
            m_warehouseId = value.toLongLong();
    });
    layout->addWidget(m_warehouseBox);

    m_shippingProgress = new QProgressBar(section);
    m_shippingProgress->setObjectName(QStringLiteral("shippingProgress"));
    m_shippingProgress->setRange(0, 0);
    m_shippingProgress->setTextVisible(false);
    m_shippingProgress->setFixedHeight(4);
    layout->addWidget(m_shippingProgress);

    m_method = comboBox(QStringLiteral("shippingMethodCombo"));
    m_methodError = new AppFieldError([this] { loadShipping(); }, QStringLiteral("تلاش مجدد"));
    m_methodError->setObjectName(QStringLiteral("shippingMethodError"));
    m_methodError->hide();
    m_methodBox = field(QStringLiteral("روش ارسال"), m_method, m_methodError);
    connect(m_method, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_method->itemData(index);
        selectShippingMethod(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
    });
    layout->addWidget(m_methodBox);

    m_shippingCost = lineEdit(QStringLiteral("shippingCostField"), QString(), QStringLiteral("[\\d.۰-۹٠-٩]*"));
    m_shippingCost->setText(screenDigits(QStringLiteral("0")));
    m_shippingCost->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_shippingNote = noteLabel(QStringLiteral("shippingNote"), section);
    connect(m_shippingCost, &QLineEdit::textChanged, this, [this] { refreshTotals(); });

    m_discount = lineEdit(QStringLiteral("discountField"), QStringLiteral("۰"), QStringLiteral("[\\d.۰-۹٠-٩]*"));
    m_discount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_discountNote = noteLabel(QStringLiteral("discountNote"), section);
    connect(m_discount, &QLineEdit::textChanged, this, [this] { refreshTotals(); });

    auto* costs = new QHBoxLayout;
    costs->setSpacing(12);
    costs->addWidget(field(withUnit(QStringLiteral("هزینه ارسال")), m_shippingCost, m_shippingNote), 1, Qt::AlignTop);
    costs->addWidget(field(withUnit(QStringLiteral("تخفیف")), m_discount, m_discountNote), 1, Qt::AlignTop);
    layout->addLayout(costs);

    m_address = textArea(QStringLiteral("addressField"), optionalHint);
    layout->addWidget(field(QStringLiteral("آدرس"), m_address));

    m_postalCode = lineEdit(QStringLiteral("postalCodeField"), optionalHint, QStringLiteral("[\\d۰-۹٠-٩]*"));
    m_postalCode->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addWidget(field(QStringLiteral("کد پستی"), m_postalCode));

    m_payment = comboBox(QStringLiteral("paymentMethodCombo"));
    for (const char* method : paymentMethods)
        m_payment->addItem(AppLabels::paymentMethod(method), QString::fromLatin1(method));
    m_payment->setCurrentIndex(m_payment->findData(m_paymentMethod));
    connect(m_payment, &QComboBox::activated, this, [this](int index) { m_paymentMethod = m_payment->itemData(index).toString(); });

    m_statusBox = comboBox(QStringLiteral("statusCombo"));
    for (const char* status : initialStatuses)
        m_statusBox->addItem(AppLabels::orderStatus(status), QString::fromLatin1(status));
    m_statusBox->setCurrentIndex(m_statusBox->findData(m_status));
    connect(m_statusBox, &QComboBox::activated, this, [this](int index) { m_status = m_statusBox->itemData(index).toString(); });

    auto* choices = new QHBoxLayout;
    choices->setSpacing(12);
    choices->addWidget(field(QStringLiteral("روش پرداخت"), m_payment), 1);
    choices->addWidget(field(QStringLiteral("وضعیت اولیه"), m_statusBox), 1);
    layout->addLayout(choices);

    m_customerNote = textArea(QStringLiteral("customerNoteField"), optionalHint);
    layout->addWidget(field(QStringLiteral("یادداشت مشتری"), m_customerNote));
    m_internalNote = textArea(QStringLiteral("internalNoteField"), optionalHint);
    layout->addWidget(field(QStringLiteral("یادداشت داخلی"), m_internalNote));
    return section;
}

QWidget* OrderFormPage::buildTotalsSection()
{
    QFrame* section = card(m_endColumn);
    section->setObjectName(QStringLiteral("totalsSection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    auto row = [section, layout](const QString& label, const QString& objectName, bool emphasised) {
        auto* name = new QLabel(label, section);
        auto* value = new QLabel(section);
        value->setObjectName(objectName);
        value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        const QString style = emphasised ? QStringLiteral("titleMedium") : QStringLiteral("bodyMedium");
        name->setProperty("textStyle", style);
        value->setProperty("textStyle", style);
        auto* line = new QHBoxLayout;
        line->addWidget(name);
        line->addStretch(1);
        line->addWidget(value);
        layout->addLayout(line);
        return value;
    };
    m_subtotalValue = row(QStringLiteral("جمع اقلام"), QStringLiteral("subtotalValue"), false);
    m_discountValue = row(QStringLiteral("تخفیف"), QStringLiteral("discountValue"), false);
    m_shippingValue = row(QStringLiteral("ارسال"), QStringLiteral("shippingValue"), false);
    auto* divider = new QFrame(section);
    divider->setProperty("divider", true);
    layout->addWidget(divider);
    m_totalValue = row(QStringLiteral("مبلغ نهایی"), QStringLiteral("totalValue"), true);
    return section;
}

void OrderFormPage::arrangeColumns()
{
    const bool wide = AppBreakpoints::isDesktop(this);
    m_columns->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_columns->setStretch(0, wide ? 3 : 0);
    m_columns->setStretch(1, wide ? 2 : 0);
    m_form->layout()->setContentsMargins(AppSpacing::pagePadding(this));
}

// ---- Start and loads ---------------------------------------------------------

void OrderFormPage::applyStartCustomer(const Json& customer)
{
    if (!customer.is_object() || !customer.contains("id") || customer["id"].is_null())
        return;
    m_useExistingCustomer = true;
    m_selectedCustomer = customer;
    fillFromCustomer(customer);
}

void OrderFormPage::fillFromCustomer(const Json& customer)
{
    m_name->setText(json::text(customer, "name"));
    m_phone->setText(json::text(customer, "phone"));
}

QCoro::Task<> OrderFormPage::loadShipping()
{
    const QPointer<OrderFormPage> self(this);
    m_loadingShipping = true;
    m_shippingError.clear();
    refreshShipping();
    QList<Json> methods;
    QString failure;
    try {
        const Json answer = co_await m_session.api().get(QStringLiteral("/shipping/settings"));
        const Json data = answer.is_object() ? answer.value("data", Json()) : Json();
        const Json list = data.is_object() ? data.value("methods", Json()) : Json();
        if (list.is_array()) {
            for (const Json& method : list) {
                if (method.is_object() && method.value("is_active", Json(true)) != Json(false))
                    methods.append(method);
            }
        }
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (const std::exception&) {
        failure = QStringLiteral("پاسخ سرور خوانا نبود.");
    }
    if (!self)
        co_return;
    // A failed load says so where the choice goes; the order can still go
    // without a method.
    m_shippingMethods = methods;
    if (!failure.isEmpty())
        m_shippingError = QStringLiteral("روش‌های ارسال بارگذاری نشد: ") + failure;
    m_loadingShipping = false;
    refreshShipping();
}

QCoro::Task<> OrderFormPage::loadWarehouses()
{
    const QPointer<OrderFormPage> self(this);
    m_loadingWarehouses = true;
    m_warehousesError.clear();
    refreshWarehouses();
    QList<Json> warehouses;
    QString failure;
    try {
        const Json answer = co_await m_session.api().get(QStringLiteral("/warehouses"));
        const Json list = answer.is_object() ? answer.value("data", Json()) : Json();
        if (list.is_array()) {
            for (const Json& warehouse : list) {
                if (warehouse.is_object() && warehouse.value("is_active", Json(true)) != Json(false))
                    warehouses.append(warehouse);
            }
        }
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (const std::exception&) {
        failure = QStringLiteral("پاسخ سرور خوانا نبود.");
    }
    if (!self)
        co_return;
    // No warehouse is listed and none is sent until a retry loads them.
    m_warehouses = warehouses;
    if (!failure.isEmpty())
        m_warehousesError = QStringLiteral("انبارها بارگذاری نشد: ") + failure;
    m_loadingWarehouses = false;
    if (!m_warehouseId && !m_warehouses.isEmpty()) {
        const Json* chosen = &m_warehouses.front();
        for (const Json& warehouse : m_warehouses) {
            if (warehouse.value("is_default", Json(false)) == Json(true)) {
                chosen = &warehouse;
                break;
            }
        }
        m_warehouseId = json::readId(chosen->value("id", Json()));
    }
    refreshWarehouses();
}

QCoro::Task<> OrderFormPage::loadSuggestions()
{
    if (!m_conversationId || m_loadingSuggestions)
        co_return;
    const QPointer<OrderFormPage> self(this);
    m_loadingSuggestions = true;
    refreshSuggestions();

    const QString path = QStringLiteral("/conversations/")
        + QString::fromUtf8(QUrl::toPercentEncoding(QString::number(*m_conversationId))) + QStringLiteral("/order-suggestions");
    std::optional<Json> found;
    try {
        const Json answer = co_await m_session.api().get(path);
        const Json data = answer.is_object() ? answer.value("data", Json()) : Json();
        const Json suggestions = data.is_object() ? data.value("suggestions", Json()) : Json();
        found = suggestions.is_object() ? suggestions : Json::object();
    } catch (const ApiException&) {
        // The fields and the earlier suggestions stay as they were.
    }
    if (!self)
        co_return;
    m_loadingSuggestions = false;
    if (found) {
        m_suggestions = found;
        // Only empty fields are filled: what was typed is never replaced.
        auto fill = [this](QLineEdit* edit, const char* key) {
            const QString value = suggestion(m_suggestions, key);
            if (!value.isEmpty() && edit->text().trimmed().isEmpty())
                edit->setText(value);
        };
        fill(m_phone, "phone");
        const QString address = suggestion(m_suggestions, "shipping_address");
        if (!address.isEmpty() && m_address->toPlainText().trimmed().isEmpty())
            m_address->setPlainText(address);
        fill(m_postalCode, "postal_code");
        fill(m_name, "recipient_name");
    }
    refreshSuggestions();
}

// ---- Actions -----------------------------------------------------------------

void OrderFormPage::setUseExistingCustomer(bool existing)
{
    m_useExistingCustomer = existing;
    if (!existing)
        m_selectedCustomer.reset();
    refreshCustomer();
}

void OrderFormPage::selectShippingMethod(const std::optional<QString>& id)
{
    m_shippingMethodId = id;
    if (const std::optional<Json> method = methodById(id)) {
        const QString costType = method->contains("cost_type") && !(*method)["cost_type"].is_null()
            ? json::text(*method, "cost_type")
            : QStringLiteral("fixed");
        if (costType == QLatin1String("cod") || costType == QLatin1String("free")) {
            m_shippingCost->setText(screenDigits(QStringLiteral("0")));
        } else if (method->contains("price") && !(*method)["price"].is_null()) {
            m_shippingCost->setText(screenDigits(OrderFormTotals::amountText(asNumber((*method)["price"]))));
        }
        // A fixed method without a price leaves the typed cost alone.
    }
    refreshShipping();
    refreshTotals();
}

void OrderFormPage::addLineDraft(const OrderLineDraft& line)
{
    OrderLineDraft::mergeInto(m_lines, line);
    refreshLines();
    refreshTotals();
}

QCoro::Task<> OrderFormPage::addLine()
{
    const QPointer<OrderFormPage> self(this);
    const std::optional<OrderLineDraft> line = co_await ProductPickerSheet::pick(this, m_session);
    if (!self || !line)
        co_return;
    addLineDraft(*line);
}

QCoro::Task<> OrderFormPage::pickCustomer()
{
    const QPointer<OrderFormPage> self(this);
    const std::optional<Json> customer = co_await CustomerPickerSheet::pick(this, m_session);
    if (!self || !customer)
        co_return;
    m_useExistingCustomer = true;
    m_selectedCustomer = *customer;
    fillFromCustomer(*customer);
    refreshCustomer();
}

QCoro::Task<> OrderFormPage::scanBarcodeAndAdd()
{
    const QPointer<OrderFormPage> self(this);
    const QString title = QStringLiteral("اسکن بارکد و افزودن به فاکتور");
    const std::optional<OrderBarcodeHit> hit = co_await OrderBarcodeEntry::show(this, m_session, title);
    if (!self || !hit)
        co_return;
    if (!hit->variant.is_object() || !hit->variant.contains("id") || !json::readId(hit->variant["id"]))
        co_return;
    const OrderLineDraft line = OrderLineDraft::fromScan(hit->product, hit->variant);
    addLineDraft(line);
    showSnack(QStringLiteral("«") + line.name + QStringLiteral("» به اقلام فاکتور اضافه شد."), 2000);
}

QCoro::Task<> OrderFormPage::editLinePrice(int index)
{
    if (index < 0 || index >= m_lines.size())
        co_return;
    const QPointer<OrderFormPage> self(this);
    const qint64 variantId = m_lines[index].variantId;
    const std::optional<double> price = co_await OrderFormPriceDialog::ask(this, m_lines[index].unitPrice);
    if (!self || !price)
        co_return;
    // The line is found again by its variant: the list may have changed meanwhile.
    for (OrderLineDraft& line : m_lines) {
        if (line.variantId == variantId)
            line.unitPrice = *price;
    }
    refreshLines();
    refreshTotals();
}

std::optional<Json> OrderFormPage::methodById(const std::optional<QString>& id) const
{
    if (!id)
        return std::nullopt;
    for (const Json& method : m_shippingMethods) {
        if (json::text(method, "id") == *id)
            return method;
    }
    return std::nullopt;
}

OrderFormTotals OrderFormPage::totals() const
{
    return OrderFormTotals::of(m_lines, m_discount->text(), m_shippingCost->text());
}

QString OrderFormPage::shippingMethodFeeLabel(const Json& method)
{
    const QString costType = json::text(method, "cost_type");
    if (costType == QLatin1String("cod"))
        return QStringLiteral("پس\u200Cکرایه (پرداخت در مقصد)");
    if (costType == QLatin1String("free"))
        return QStringLiteral("رایگان");
    const double price = asNumber(method.is_object() ? method.value("price", Json()) : Json());
    return price <= 0 ? QStringLiteral("رایگان") : AppFormatters::money(price);
}

Json OrderFormPage::buildBody() const
{
    const OrderFormTotals sums = totals();
    Json body = Json::object();
    Json lines = Json::array();
    for (const OrderLineDraft& line : m_lines)
        lines.push_back(Json{{"variant_id", line.variantId}, {"quantity", std::max<qint64>(1, line.quantity)}, {"unit_price", line.unitPrice}});
    body["lines"] = lines;
    body["status"] = m_status.toStdString();
    body["payment_method"] = m_paymentMethod.toStdString();
    body["shipping_amount"] = sums.shipping;
    body["discount_amount"] = sums.discount;
    if (m_warehouseId)
        body["warehouse_id"] = *m_warehouseId;
    if (m_shippingMethodId) {
        body["shipping_method_id"] = m_shippingMethodId->toStdString();
        if (const std::optional<Json> method = methodById(m_shippingMethodId)) {
            const QString name = json::text(*method, "name");
            if (!name.isEmpty())
                body["shipping_method_name"] = name.toStdString();
        }
    }
    const QString address = trimmedText(m_address);
    if (!address.isEmpty())
        body["shipping_address"] = address.toStdString();
    const QString postalCode = AppFormatters::toEnDigits(trimmedText(m_postalCode));
    if (!postalCode.isEmpty())
        body["postal_code"] = postalCode.toStdString();
    const QString notes = trimmedText(m_internalNote);
    if (!notes.isEmpty())
        body["notes"] = notes.toStdString();
    const QString customerNote = trimmedText(m_customerNote);
    if (!customerNote.isEmpty())
        body["customer_note"] = customerNote.toStdString();

    const QString name = trimmedText(m_name);
    const QString phone = AppFormatters::toEnDigits(trimmedText(m_phone));
    if (m_useExistingCustomer && m_selectedCustomer) {
        body["customer_id"] = m_selectedCustomer->value("id", Json());
        if (!phone.isEmpty())
            body["customer"] = Json{{"phone", phone.toStdString()}};
    } else if (!m_useExistingCustomer && (!name.isEmpty() || !phone.isEmpty())) {
        Json customer = Json::object();
        if (!name.isEmpty())
            customer["name"] = name.toStdString();
        if (!phone.isEmpty())
            customer["phone"] = phone.toStdString();
        body["customer"] = customer;
    }
    return body;
}

QCoro::Task<> OrderFormPage::save()
{
    if (m_submitting)
        co_return;
    if (m_lines.isEmpty()) {
        showSnack(QStringLiteral("حداقل یک محصول اضافه کنید"));
        co_return;
    }
    if (m_useExistingCustomer && !m_selectedCustomer) {
        showSnack(QStringLiteral("یک مشتری انتخاب کنید"));
        co_return;
    }
    const QPointer<OrderFormPage> self(this);
    m_submitting = true;
    m_saveError->hide();
    refreshSubmit();

    QString failure;
    std::optional<qint64> orderId;
    try {
        const Json body = buildBody();
        const Json answer = co_await m_session.api().post(QStringLiteral("/orders"), body);
        const Json data = answer.is_object() ? answer.value("data", Json()) : Json();
        orderId = order_record::id(data);
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (const std::exception&) {
        failure = QStringLiteral("ثبت سفارش انجام نشد. دوباره تلاش کنید.");
    }
    if (!self)
        co_return;
    m_submitting = false;
    refreshSubmit();
    if (!failure.isEmpty()) {
        // Everything typed stays; the reason stays on the form too.
        m_saveError->setText(failure);
        m_saveError->show();
        showSnack(failure);
        co_return;
    }
    showSnack(QStringLiteral("سفارش دستی ثبت شد"));
    // Saved either way: an answer without the id still tells the list to reload.
    const QVariant result = orderId ? QVariant::fromValue<qint64>(*orderId) : QVariant(true);
    if (Navigator* navigator = AppContext::of(this).navigator())
        navigator->popPage(this, result);
}

// ---- Refreshing what depends on state -----------------------------------------

void OrderFormPage::refreshCustomer()
{
    m_newSegment->setChecked(!m_useExistingCustomer);
    m_existingSegment->setChecked(m_useExistingCustomer);
    setVariant(m_newSegment, m_useExistingCustomer ? "outlined" : "tonal");
    setVariant(m_existingSegment, m_useExistingCustomer ? "tonal" : "outlined");

    m_customerTile->setVisible(m_useExistingCustomer);
    m_nameBox->setVisible(!m_useExistingCustomer);
    if (m_selectedCustomer) {
        const QString name = json::text(*m_selectedCustomer, "name").trimmed();
        m_customerTile->setTitle(name.isEmpty() ? QStringLiteral("بدون نام") : name);
        QString subtitle = AppLabels::orderChannel(m_selectedCustomer->value("channel", Json()));
        const QString phone = json::text(*m_selectedCustomer, "phone").trimmed();
        if (!phone.isEmpty())
            subtitle += QStringLiteral(" · ") + AppFormatters::phoneDisplay(phone);
        m_customerTile->setSubtitle(subtitle);
    } else {
        m_customerTile->setTitle(QStringLiteral("انتخاب مشتری"));
        m_customerTile->setSubtitle(QStringLiteral("از لیست مشتریان انتخاب کنید"));
    }
    m_phone->setPlaceholderText(m_useExistingCustomer ? QStringLiteral("از پیام\u200Cها تشخیص داده می\u200Cشود") : optionalHint);
}

void OrderFormPage::refreshLines()
{
    OrderFormTile::clearLayout(m_linesLayout);
    QWidget* parent = m_linesLayout->parentWidget();
    if (m_lines.isEmpty()) {
        auto* empty = new AppEmptyState(QStringLiteral("هنوز محصولی اضافه نشده"), QStringLiteral("shopping_bag"), {}, {}, parent);
        empty->setObjectName(QStringLiteral("linesEmpty"));
        empty->layout()->setContentsMargins(16, 16, 16, 16);
        m_linesLayout->addWidget(empty);
        return;
    }
    const bool compact = AppBreakpoints::isCompact(this);
    for (int i = 0; i < m_lines.size(); ++i) {
        if (i > 0) {
            auto* divider = new QFrame(parent);
            divider->setProperty("divider", true);
            m_linesLayout->addWidget(divider);
        }
        const qint64 variantId = m_lines[i].variantId;
        OrderFormLineTile::Actions actions;
        actions.onQuantity = [this, variantId](qint64 quantity) {
            for (OrderLineDraft& line : m_lines) {
                if (line.variantId == variantId)
                    line.quantity = std::max<qint64>(1, quantity);
            }
            refreshLines();
            refreshTotals();
        };
        actions.onRemove = [this, variantId] {
            m_lines.removeIf([variantId](const OrderLineDraft& line) { return line.variantId == variantId; });
            refreshLines();
            refreshTotals();
        };
        actions.onEditPrice = [this, i] { editLinePrice(i); };
        m_linesLayout->addWidget(new OrderFormLineTile(m_lines[i], actions, compact, parent));
    }
}

void OrderFormPage::refreshTotals()
{
    const OrderFormTotals sums = totals();
    m_subtotalValue->setText(AppFormatters::money(sums.subtotal));
    m_discountValue->setText(AppFormatters::money(sums.discount));
    m_shippingValue->setText(AppFormatters::money(sums.shipping));
    m_totalValue->setText(AppFormatters::money(sums.total));

    m_discountNote->setVisible(sums.discount > 0);
    m_discountNote->setText(AppFormatters::money(sums.discount));

    QString shippingNote;
    if (sums.shipping > 0) {
        shippingNote = AppFormatters::money(sums.shipping);
    } else if (const std::optional<Json> method = methodById(m_shippingMethodId);
               method && json::text(*method, "cost_type") == QLatin1String("cod")) {
        shippingNote = QStringLiteral("روش پس\u200Cکرایه: کرایه مرسوله در مقصد توسط مشتری پرداخت می\u200Cشود.");
    }
    m_shippingNote->setText(shippingNote);
    m_shippingNote->setVisible(!shippingNote.isEmpty());
}

void OrderFormPage::refreshWarehouses()
{
    {
        const QSignalBlocker blocker(m_warehouse);
        m_warehouse->clear();
        for (const Json& warehouse : m_warehouses) {
            QString text = json::text(warehouse, "name").trimmed();
            if (text.isEmpty())
                text = QStringLiteral("انبار");
            if (warehouse.value("is_default", Json(false)) == Json(true))
                text += QStringLiteral(" (پیش\u200Cفرض)");
            const std::optional<qint64> id = json::readId(warehouse.value("id", Json()));
            m_warehouse->addItem(text, id ? QVariant::fromValue<qint64>(*id) : QVariant());
        }
        m_warehouse->setCurrentIndex(m_warehouseId ? m_warehouse->findData(QVariant::fromValue<qint64>(*m_warehouseId)) : -1);
    }
    // With one warehouse there is nothing to choose; its id is still sent.
    const bool failed = !m_warehousesError.isEmpty();
    m_warehouseError->setMessage(m_warehousesError);
    m_warehouseError->setVisible(failed);
    m_warehouse->setVisible(!failed);
    m_warehouseBox->setVisible(failed || m_warehouses.size() >= 2);
}

void OrderFormPage::refreshShipping()
{
    m_shippingProgress->setVisible(m_loadingShipping);
    {
        const QSignalBlocker blocker(m_method);
        m_method->clear();
        m_method->addItem(QStringLiteral("بدون روش / دستی"));
        for (const Json& method : m_shippingMethods) {
            QString name = json::text(method, "name").trimmed();
            if (name.isEmpty())
                name = QStringLiteral("روش");
            m_method->addItem(name + QStringLiteral(" · ") + shippingMethodFeeLabel(method), json::text(method, "id"));
        }
        m_method->setCurrentIndex(m_shippingMethodId ? std::max(0, m_method->findData(*m_shippingMethodId)) : 0);
    }
    const bool failed = !m_loadingShipping && !m_shippingError.isEmpty();
    m_methodError->setMessage(m_shippingError);
    m_methodError->setVisible(failed);
    m_method->setVisible(!failed);
    m_methodBox->setVisible(failed || (!m_loadingShipping && !m_shippingMethods.isEmpty()));
}

void OrderFormPage::refreshSuggestions()
{
    if (m_redetect) {
        m_redetect->setEnabled(!m_loadingSuggestions);
        m_redetect->setVisible(!m_loadingSuggestions);
        m_redetectRing->setVisible(m_loadingSuggestions);
    }
    if (!m_suggestionText)
        return;
    bool has = false;
    for (const char* key : {"phone", "shipping_address", "postal_code", "recipient_name"})
        has = has || !suggestion(m_suggestions, key).isEmpty();
    if (m_loadingSuggestions)
        m_suggestionText->setText(QStringLiteral("در حال خواندن پیام\u200Cهای اخیر برای پر کردن خودکار فیلدها…"));
    else if (has)
        m_suggestionText->setText(
            QStringLiteral("آدرس، تلفن یا کدپستی از پیام\u200Cهای اخیر مشتری تشخیص داده شد. در صورت نیاز ویرایش کنید."));
    else
        m_suggestionText->setText(QStringLiteral("اگر مشتری آدرس/تلفن فرستاده، با آیکن «تشخیص دوباره» دوباره اسکن کنید."));
}

void OrderFormPage::refreshSubmit()
{
    m_submit->setEnabled(!m_submitting);
    m_submit->setText(m_submitting ? QString() : QStringLiteral("ثبت سفارش"));
    m_submitRing->setVisible(m_submitting);
    if (m_submitting) {
        const QSize size = m_submitRing->sizeHint();
        m_submitRing->setGeometry(QRect(QPoint((m_submit->width() - size.width()) / 2, (m_submit->height() - size.height()) / 2), size));
    }
}

void OrderFormPage::refreshAppearance()
{
    // The Persian texts stay; labels, amounts and digits follow the language.
    for (int i = 0; i < m_payment->count(); ++i)
        m_payment->setItemText(i, AppLabels::paymentMethod(m_payment->itemData(i).toString()));
    for (int i = 0; i < m_statusBox->count(); ++i)
        m_statusBox->setItemText(i, AppLabels::orderStatus(m_statusBox->itemData(i).toString()));
    for (QLineEdit* number : {m_phone, m_shippingCost, m_discount, m_postalCode})
        number->setAlignment(numberAlignment());
    m_customerTile->setStyleSheet(
        QStringLiteral("QFrame#customerTile { border: 1px solid %1; }").arg(AppContext::of(this).colors().outlineVariant.name()));
    refreshCustomer();
    refreshLines();
    refreshShipping();
    refreshTotals();
}

void OrderFormPage::showSnack(const QString& text, int milliseconds)
{
    if (SnackBarHost* host = SnackBarHost::of(this))
        host->show(text, std::chrono::milliseconds(milliseconds));
}

} // namespace orvanta
