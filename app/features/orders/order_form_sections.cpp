// The manual order form's frame and sections, built once; what they show
// follows the state through the refresh functions.
#include "features/orders/order_form_page.h"
#include "core/widgets/page_scroll_area.h"

#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_field_error.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/orders/order_form_fields.h"
#include "features/orders/order_form_tile.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::orders {

namespace {

// A card of the form: its title in a header row (room after it for the
// section's own buttons), then what the section adds to its column.
struct Section
{
    // The frame is what a section returns to its caller; both layouts below are installed in it
    // and are destroyed with it.
    QFrame* frame;
    QVBoxLayout* column;
    QHBoxLayout* header;
};

// The header already ends in a stretch, so buttons a section adds to it later sit at the edge
// opposite the title. The bottom margin is the caller's choice: the items card passes 8, the
// customer and shipping cards 16.
Section section(const QString& objectName, const QString& title, int bottomMargin, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setProperty("card", true);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, bottomMargin);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(ui::label(title, ui::TextStyle::titleMedium, frame));
    header->addStretch(1);
    column->addLayout(header);
    return {frame, column, header};
}

// Codes, not labels: buildChoices() keeps each as an item's data and shows the AppLabels text for
// it. "cod" is also the initial m_paymentMethod, so it has to stay in this list for the combo box
// to start with a selection.
const char* const paymentMethods[] = {"cod", "card_to_card", "wallet", "shetab", "bale_wallet"};
// The statuses offered for a new order. "confirmed" is the initial m_status and must remain here
// for the same reason.
const char* const initialStatuses[] = {"pending", "confirmed", "paid"};

} // namespace

// The cost type decides first and the price counts only for the other types. A method of type
// "free" with a price of 50000 still reads as free; with another type, 50000 is formatted as
// money, while 0 or a negative price reads as free.
QString OrderFormPage::shippingMethodFeeLabel(const Json& method)
{
    const QString costType = json::text(method, "cost_type");
    if (costType == QLatin1String("cod"))
        return QStringLiteral("پس\u200Cکرایه (پرداخت در مقصد)");
    if (costType == QLatin1String("free"))
        return QStringLiteral("رایگان");
    const double price = asNumber(json::field(method, "price"));
    return price <= 0 ? QStringLiteral("رایگان") : AppFormatters::money(price);
}

// The order matters: m_form is the parent of the suggestion box and of both columns, and each
// column is the parent its sections are built with. Without a conversation neither the redetect
// action nor the suggestion box is built, so m_redetect, m_redetectRing, m_suggestionBox and
// m_suggestionText stay null and must be checked before use.
void OrderFormPage::buildFrame()
{
    if (m_conversationId)
        buildRedetect();
    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("orderForm"));
    auto* formLayout = new QVBoxLayout(m_form);
    formLayout->setSpacing(16);
    if (m_conversationId)
        buildSuggestionBox(formLayout);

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
    m_saveError = ui::errorLabel({}, m_endColumn);
    m_saveError->setObjectName(QStringLiteral("saveError"));
    // Plain text stops QLabel from treating a message that looks like HTML as rich text; it is
    // shown character for character.
    m_saveError->setTextFormat(Qt::PlainText);
    endLayout->addWidget(m_saveError);
    m_submit = new ui::BusyButton(QStringLiteral("ثبت سفارش"), ui::ButtonKind::filled, m_endColumn);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setMinimumHeight(48);
    connect(m_submit, &QPushButton::clicked, this, [this] { launch(this, save(), {.context = QStringLiteral("save a manual order")}); });
    actions().guard(m_submit);
    // The busy look follows the page's shared actions() state rather than save() itself, so the
    // button needs no busy handling in the click handler.
    connect(&actions(), &PageActions::busyChanged, m_submit, &ui::BusyButton::setBusy);
    endLayout->addWidget(m_submit);
    endLayout->addStretch(1);

    // Starts stacked; arrangeColumns() sets the real direction, stretches and margins. It
    // addresses the columns by position, so the start column must stay at index 0 and the end
    // column at index 1.
    m_columns = new QBoxLayout(QBoxLayout::TopToBottom);
    m_columns->setSpacing(16);
    m_columns->addWidget(m_startColumn, 3);
    m_columns->addWidget(m_endColumn, 2);
    formLayout->addLayout(m_columns);

    PageScrollArea* scroll = scrollingBody(m_form);
    scroll->setObjectName(QStringLiteral("orderFormScroll"));
    // With the horizontal bar off, content wider than the viewport has no bar to reach it, so new
    // widgets in the form should be able to shrink to the page's width.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContent(scroll);
}

// The button and the ring share one holder widget, so the app bar gets a single action. A click
// runs loadSuggestions() again, the same method the page offers publicly, and not a separate path
// for repeated reads.
void OrderFormPage::buildRedetect()
{
    auto* action = new QWidget;
    auto* actionLayout = new QHBoxLayout(action);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    m_redetect = ui::iconButton(QStringLiteral("auto_fix_high"), QStringLiteral("تشخیص دوباره از پیام\u200Cها"), action);
    m_redetect->setObjectName(QStringLiteral("redetectButton"));
    m_redetect->setIconSize(QSize(24, 24));
    connect(m_redetect, &QToolButton::clicked, this,
            [this] { launch(this, loadSuggestions(), {.context = QStringLiteral("read order suggestions")}); });
    m_redetectRing = new ProgressRing(20, 2.5, action);
    m_redetectRing->setColor(AppContext::of(this).colors().primary);
    m_redetectRing->setFixedSize(40, 40);
    actionLayout->addWidget(m_redetect);
    actionLayout->addWidget(m_redetectRing);
    appBar()->addActionWidget(action);
}

void OrderFormPage::buildSuggestionBox(QVBoxLayout* formLayout)
{
    const AppColors& colors = AppContext::of(this).colors();
    m_suggestionBox = new QFrame(m_form);
    m_suggestionBox->setObjectName(QStringLiteral("suggestionBox"));
    // The alpha has to survive the trip through the style sheet, hence HexArgb: plain name() would
    // drop it. 0.55 becomes 140 of 255, so the colour is written as #8c followed by its six RGB
    // digits. The selector names the box because QLabel is a QFrame too, and a bare QFrame rule
    // would also paint the text's background.
    QColor tint = colors.primaryContainer;
    tint.setAlphaF(0.55);
    m_suggestionBox->setStyleSheet(
        QStringLiteral("QFrame#suggestionBox { background-color: %1; border-radius: 12px; }").arg(tint.name(QColor::HexArgb)));
    auto* boxLayout = new QHBoxLayout(m_suggestionBox);
    boxLayout->setContentsMargins(14, 12, 14, 12);
    boxLayout->setSpacing(10);
    boxLayout->addWidget(new AppIconView(QStringLiteral("auto_fix_high"), 20, colors.onPrimaryContainer), 0, Qt::AlignTop);
    m_suggestionText = ui::label({}, m_suggestionBox);
    m_suggestionText->setObjectName(QStringLiteral("suggestionText"));
    m_suggestionText->setStyleSheet(QStringLiteral("color: %1;").arg(colors.onPrimaryContainer.name()));
    boxLayout->addWidget(m_suggestionText, 1);
    formLayout->addWidget(m_suggestionBox);
}

// Builds both ways to name a customer: the tile that opens the picker, and the name and phone
// fields. The segments pass the choice to setUseExistingCustomer(); neither is checked here, and
// the tile starts with empty texts.
QWidget* OrderFormPage::buildCustomerSection()
{
    const auto [frame, layout, header] = section(QStringLiteral("customerSection"), QStringLiteral("مشتری"), 16, m_startColumn);
    m_newSegment = ui::button(QStringLiteral("جدید / بدون"), ui::ButtonKind::tonal, {}, frame);
    m_newSegment->setObjectName(QStringLiteral("newCustomerSegment"));
    m_existingSegment = ui::button(QStringLiteral("موجود"), ui::ButtonKind::outlined, {}, frame);
    m_existingSegment->setObjectName(QStringLiteral("existingCustomerSegment"));
    // A QButtonGroup is exclusive by default, so checking one segment unchecks the other, and a
    // click on the checked one cannot leave both off.
    auto* group = new QButtonGroup(frame);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    for (QPushButton* segment : {m_newSegment, m_existingSegment}) {
        segment->setCheckable(true);
        segment->setMinimumWidth(96);
        group->addButton(segment);
        segments->addWidget(segment);
    }
    header->addLayout(segments);
    // clicked comes from a user's press and not from setChecked(), so code that updates the
    // segments to match the state does not call back into setUseExistingCustomer().
    connect(m_newSegment, &QPushButton::clicked, this, [this] { setUseExistingCustomer(false); });
    connect(m_existingSegment, &QPushButton::clicked, this, [this] { setUseExistingCustomer(true); });

    const AppColors& colors = AppContext::of(this).colors();
    m_customerTile =
        new OrderFormTile(QString(), QString(), nullptr, new AppIconView(QStringLiteral("search"), 22, colors.onSurfaceVariant), frame);
    m_customerTile->setObjectName(QStringLiteral("customerTile"));
    // The rule is bound to the object name, so labels inside the tile, which are QFrames as well,
    // get no border. refreshAppearance() writes the same rule again with the current colour;
    // change both together.
    m_customerTile->setStyleSheet(QStringLiteral("QFrame#customerTile { border: 1px solid %1; }").arg(colors.outlineVariant.name()));
    connect(m_customerTile, &OrderFormTile::clicked, this,
            [this] { launch(this, pickCustomer(), {.context = QStringLiteral("pick a customer")}); });
    layout->addWidget(m_customerTile);

    m_name = order_form::lineEdit(QStringLiteral("customerNameField"), order_form::optionalHint());
    // By default \d matches ASCII digits only in QRegularExpression, so the Persian and
    // Arabic-Indic ranges are listed as well. The pattern limits the characters, not the shape: a
    // plus may stand anywhere and empty text matches, which keeps the field optional.
    m_phone = order_form::lineEdit(QStringLiteral("customerPhoneField"), order_form::optionalHint(), QStringLiteral("[\\d+۰-۹٠-٩]*"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Enter in the name field moves on to the phone field; it does not send the order.
    connect(m_name, &QLineEdit::returnPressed, m_phone, [this] { m_phone->setFocus(Qt::TabFocusReason); });
    m_nameBox = order_form::field(QStringLiteral("نام مشتری"), m_name);
    layout->addLayout(order_form::pair(m_nameBox, order_form::field(QStringLiteral("شماره تماس"), m_phone)));
    return frame;
}

// Builds the card with an empty column for the lines; the rows come later through m_linesLayout.
// The lines themselves live in m_lines, so widgets in this column can be rebuilt without losing
// data.
QWidget* OrderFormPage::buildItemsSection()
{
    const auto [frame, layout, header] = section(QStringLiteral("itemsSection"), QStringLiteral("اقلام"), 8, m_startColumn);
    layout->setSpacing(8);

    QPushButton* scan = ui::button(QStringLiteral("اسکن بارکد"), ui::ButtonKind::tonal, QStringLiteral("qr_code_scanner"), frame);
    scan->setObjectName(QStringLiteral("scanBarcodeButton"));
    connect(scan, &QPushButton::clicked, this, [this] { launch(this, scanBarcodeAndAdd(), {.context = QStringLiteral("scan a barcode")}); });
    QPushButton* add = ui::button(QStringLiteral("افزودن"), ui::ButtonKind::tonal, QStringLiteral("add"), frame);
    add->setObjectName(QStringLiteral("addLineButton"));
    connect(add, &QPushButton::clicked, this, [this] { launch(this, addLine(), {.context = QStringLiteral("add a line")}); });
    // Added behind the header's stretch, so both buttons end up at the trailing edge, scan first
    // and add after it.
    header->addWidget(scan);
    header->addWidget(add);

    auto* lines = new QWidget(frame);
    lines->setObjectName(QStringLiteral("orderLines"));
    m_linesLayout = new QVBoxLayout(lines);
    m_linesLayout->setContentsMargins(0, 0, 0, 0);
    m_linesLayout->setSpacing(0);
    layout->addWidget(lines);
    return frame;
}

// Widgets appear in the order they are added to the layout. buildCosts() and buildChoices() append
// to that same layout, so their place among these calls decides where the cost and the payment
// rows appear.
QWidget* OrderFormPage::buildShippingSection()
{
    const auto [frame, layout, header] = section(QStringLiteral("shippingSection"), QStringLiteral("ارسال و پرداخت"), 16, m_endColumn);

    m_warehouse = order_form::comboBox(QStringLiteral("warehouseCombo"));
    auto* warehouseLabel = new QWidget;
    auto* warehouseLabelLayout = new QHBoxLayout(warehouseLabel);
    warehouseLabelLayout->setContentsMargins(0, 0, 0, 0);
    warehouseLabelLayout->setSpacing(6);
    warehouseLabelLayout->addWidget(new AppIconView(QStringLiteral("warehouse"), 16, AppContext::of(this).colors().onSurfaceVariant));
    warehouseLabelLayout->addWidget(ui::fieldLabel(QStringLiteral("انبار مبدا کسر موجودی"), warehouseLabel), 1);
    // The retry reloads the warehouses alone; the shipping methods have their own error and retry
    // below, so one failed list does not disturb the other.
    m_warehouseError = new AppFieldError([this] { launch(this, loadWarehouses(), {.context = QStringLiteral("load warehouses")}); },
                                         QStringLiteral("تلاش مجدد"));
    m_warehouseError->setObjectName(QStringLiteral("warehouseError"));
    m_warehouseError->hide();
    m_warehouseBox = order_form::field(warehouseLabel, m_warehouse, m_warehouseError);
    // activated is sent for a user's choice and not for setCurrentIndex(), so filling the list
    // from code does not overwrite m_warehouseId. A row without data is ignored and the earlier
    // warehouse stays chosen.
    connect(m_warehouse, &QComboBox::activated, this, [this](int index) {
        if (const QVariant value = m_warehouse->itemData(index); value.isValid())
            m_warehouseId = value.toLongLong();
    });
    layout->addWidget(m_warehouseBox);

    m_shippingProgress = new QProgressBar(frame);
    m_shippingProgress->setObjectName(QStringLiteral("shippingProgress"));
    // A range of 0 to 0 makes QProgressBar show an endless busy animation, as no share of the work
    // is known.
    m_shippingProgress->setRange(0, 0);
    m_shippingProgress->setTextVisible(false);
    m_shippingProgress->setFixedHeight(4);
    layout->addWidget(m_shippingProgress);

    m_method = order_form::comboBox(QStringLiteral("shippingMethodCombo"));
    m_methodError = new AppFieldError([this] { launch(this, loadShipping(), {.context = QStringLiteral("load shipping methods")}); },
                                      QStringLiteral("تلاش مجدد"));
    m_methodError->setObjectName(QStringLiteral("shippingMethodError"));
    m_methodError->hide();
    m_methodBox = order_form::field(QStringLiteral("روش ارسال"), m_method, m_methodError);
    // Unlike the warehouse box, a row without data is a real choice here: it means "no method" and
    // is passed on as nullopt. The choice goes through selectShippingMethod(), the same entry
    // other callers use, instead of setting the member directly.
    connect(m_method, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_method->itemData(index);
        selectShippingMethod(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
    });
    layout->addWidget(m_methodBox);

    buildCosts(layout, frame);
    m_address = order_form::textArea(QStringLiteral("addressField"), order_form::optionalHint());
    layout->addWidget(order_form::field(QStringLiteral("آدرس"), m_address));
    // The same digit sets as the phone field but without the plus. No length is enforced by the
    // pattern, and empty text matches.
    m_postalCode = order_form::lineEdit(QStringLiteral("postalCodeField"), order_form::optionalHint(), QStringLiteral("[\\d۰-۹٠-٩]*"));
    m_postalCode->setInputMethodHints(Qt::ImhDigitsOnly);
    layout->addWidget(order_form::field(QStringLiteral("کد پستی"), m_postalCode));
    buildChoices(layout);
    m_customerNote = order_form::textArea(QStringLiteral("customerNoteField"), order_form::optionalHint());
    layout->addWidget(order_form::field(QStringLiteral("یادداشت مشتری"), m_customerNote));
    m_internalNote = order_form::textArea(QStringLiteral("internalNoteField"), order_form::optionalHint());
    layout->addWidget(order_form::field(QStringLiteral("یادداشت داخلی"), m_internalNote));
    return frame;
}

void OrderFormPage::buildCosts(QVBoxLayout* layout, QWidget* section)
{
    m_shippingCost = order_form::lineEdit(QStringLiteral("shippingCostField"), QString(), QStringLiteral("[\\d.۰-۹٠-٩]*"));
    // Set before textChanged is connected on purpose: the signal would call refreshTotals() while
    // m_discount and the labels from buildTotalsSection() are still null.
    m_shippingCost->setText(order_form::screenDigits(QStringLiteral("0")));
    m_shippingCost->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_shippingNote = order_form::noteLabel(QStringLiteral("shippingNote"), section);
    // textChanged, unlike textEdited, also fires when code sets the text, so the totals follow a
    // cost filled in by the form as well as a typed one.
    connect(m_shippingCost, &QLineEdit::textChanged, this, [this] { refreshTotals(); });

    // The zero here is just a placeholder, while the shipping cost starts with a real "0" in it.
    // Code reading an untouched discount therefore gets an empty string. The pattern has no minus
    // sign but allows several dots, so "1.2.3" matches and the text still has to be parsed.
    m_discount = order_form::lineEdit(QStringLiteral("discountField"), QStringLiteral("۰"), QStringLiteral("[\\d.۰-۹٠-٩]*"));
    m_discount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_discountNote = order_form::noteLabel(QStringLiteral("discountNote"), section);
    connect(m_discount, &QLineEdit::textChanged, this, [this] { refreshTotals(); });

    layout->addLayout(order_form::pair(order_form::field(order_form::withUnit(QStringLiteral("هزینه ارسال")), m_shippingCost, m_shippingNote),
                           order_form::field(order_form::withUnit(QStringLiteral("تخفیف")), m_discount, m_discountNote), Qt::AlignTop));
}

// Each item carries a translated label and its fixed code. The handlers store the code in
// m_paymentMethod and m_status, which keeps the state independent of the app's language.
void OrderFormPage::buildChoices(QVBoxLayout* layout)
{
    m_payment = order_form::comboBox(QStringLiteral("paymentMethodCombo"));
    for (const char* method : paymentMethods)
        m_payment->addItem(AppLabels::paymentMethod(method), QString::fromLatin1(method));
    // The selection comes from the member, so the default is written in one place. findData()
    // gives -1 for a code missing from the list, which would leave the box without a selection.
    m_payment->setCurrentIndex(m_payment->findData(m_paymentMethod));
    connect(m_payment, &QComboBox::activated, this, [this](int index) { m_paymentMethod = m_payment->itemData(index).toString(); });

    m_statusBox = order_form::comboBox(QStringLiteral("statusCombo"));
    for (const char* status : initialStatuses)
        m_statusBox->addItem(AppLabels::orderStatus(status), QString::fromLatin1(status));
    m_statusBox->setCurrentIndex(m_statusBox->findData(m_status));
    connect(m_statusBox, &QComboBox::activated, this, [this](int index) { m_status = m_statusBox->itemData(index).toString(); });

    layout->addLayout(order_form::pair(order_form::field(QStringLiteral("روش پرداخت"), m_payment), order_form::field(QStringLiteral("وضعیت اولیه"), m_statusBox)));
}

QWidget* OrderFormPage::buildTotalsSection()
{
    auto* frame = new QFrame(m_endColumn);
    frame->setObjectName(QStringLiteral("totalsSection"));
    frame->setProperty("card", true);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    // Adds one line of label and amount and returns the amount's label for the caller to keep.
    // Rows stand in the order of the calls, which is why the divider is added between the third
    // and the last. The amount starts empty.
    auto row = [frame, layout](const QString& label, const QString& objectName, bool emphasised) {
        const ui::TextStyle style = emphasised ? ui::TextStyle::titleMedium : ui::TextStyle::bodyMedium;
        QLabel* value = ui::label({}, style, frame);
        value->setObjectName(objectName);
        value->setWordWrap(false);
        // AlignTrailing follows the layout direction: right in a left-to-right layout, left in a
        // right-to-left one. With wrapping off, an amount stays on one line.
        value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        auto* line = new QHBoxLayout;
        line->addWidget(ui::label(label, style, frame));
        line->addStretch(1);
        line->addWidget(value);
        layout->addLayout(line);
        return value;
    };
    m_subtotalValue = row(QStringLiteral("جمع اقلام"), QStringLiteral("subtotalValue"), false);
    m_discountValue = row(QStringLiteral("تخفیف"), QStringLiteral("discountValue"), false);
    m_shippingValue = row(QStringLiteral("ارسال"), QStringLiteral("shippingValue"), false);
    layout->addWidget(ui::divider(frame));
    m_totalValue = row(QStringLiteral("مبلغ نهایی"), QStringLiteral("totalValue"), true);
    return frame;
}

// Needs buildFrame() to have run, as it uses m_columns and m_form. Side by side, the width is
// shared 3 to 2: with 1016 pixels, 1000 remain after the spacing of 16, giving 600 and 400 if the
// contents allow it. Qt mirrors LeftToRight in a right-to-left layout, so the start column is then
// on the right.
void OrderFormPage::arrangeColumns()
{
    const bool wide = AppBreakpoints::isDesktop(this);
    m_columns->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stretch acts along the layout's direction. It is cleared when stacked, because 3 and 2 would
    // then divide the height between the columns instead of the width.
    m_columns->setStretch(0, wide ? 3 : 0);
    m_columns->setStretch(1, wide ? 2 : 0);
    m_form->layout()->setContentsMargins(AppSpacing::pagePadding(this));
}

// Relabels the combo items in place, looking each text up by the code in its data. Clearing and
// refilling the boxes would lose the current selection; setItemText() keeps it and does not send
// activated, so the stored codes are untouched.
void OrderFormPage::refreshAppearance()
{
    // The Persian texts stay; labels, amounts and digits follow the language.
    for (int i = 0; i < m_payment->count(); ++i)
        m_payment->setItemText(i, AppLabels::paymentMethod(m_payment->itemData(i).toString()));
    for (int i = 0; i < m_statusBox->count(); ++i)
        m_statusBox->setItemText(i, AppLabels::orderStatus(m_statusBox->itemData(i).toString()));
    // These four hold numbers, whose alignment is set apart from the Persian text around them and
    // is asked for again here. Just the alignment changes; the typed contents stay as they are.
    for (QLineEdit* number : {m_phone, m_shippingCost, m_discount, m_postalCode})
        number->setAlignment(order_form::numberAlignment());
    m_customerTile->setStyleSheet(
        QStringLiteral("QFrame#customerTile { border: 1px solid %1; }").arg(AppContext::of(this).colors().outlineVariant.name()));
    refreshCustomer();
    refreshLines();
    refreshShipping();
    refreshTotals();
}

} // namespace orvanta::orders
