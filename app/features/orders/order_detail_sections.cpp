/*
 * Turns one order's JSON record into the Qt widgets of its detail view: a status header, a row of
 * quick tools, titled cards and a column of workflow buttons. The widget builders read fields
 * through order_record and json, format them with AppFormatters and AppLabels, and return new
 * widgets made under the given parent. No order data is kept between calls, so a changed order
 * shows once the builders run again. Clicks that act on the order go back to the page through
 * copies of the Handlers callbacks. receiptCard and messagesCard may return null, so their callers
 * must check before placing the result.
 */
#include "features/orders/order_detail_sections.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/media/media_url.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_cached_image.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/cover_image_view.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/telegram_html.h"
#include "features/orders/order_links.h"
#include "features/orders/order_record.h"
#include "features/orders/order_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::orders::order_detail {

namespace {

// Stands in for a missing value so that its row or title still shows something. The test is for an
// empty string, so text made of spaces passes through unchanged.
QString dash(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("—") : text;
}

// A message entry's label by channel; `other` for a channel without messages.
QString channelMessageLabel(const QString& channel, const QString& other)
{
    // A name comes back just for channels that chatChannelName knows, so a channel added there
    // gets its label here too.
    if (const QString name = chatChannelName(channel); !name.isEmpty())
        return QStringLiteral("پیام در ") + name;
    // These two channels are known but have no chat behind them, and the label itself says that
    // messaging is inactive. Whether the button can be pressed is decided separately, in
    // quickTools.
    if (channel == QLatin1String("manual") || channel == QLatin1String("wordpress"))
        return QStringLiteral("پیام (غیرفعال)");
    return other;
}

// The table is built on the first call and shared afterwards. A kind that is not in it is returned
// as it came, so a new kind shows its raw key instead of a blank heading.
QString messageKindLabel(const QString& kind)
{
    static const QHash<QString, QString> labels = {
        {QStringLiteral("tracking"), QStringLiteral("کد رهگیری")},
        {QStringLiteral("custom"), QStringLiteral("پیام دستی")},
        {QStringLiteral("status_confirmed"), QStringLiteral("تأیید سفارش")},
        {QStringLiteral("status_paid"), QStringLiteral("پرداخت\u200Cشده")},
        {QStringLiteral("status_fulfilled"), QStringLiteral("ارسال\u200Cشده")},
        {QStringLiteral("status_cancelled"), QStringLiteral("لغو")},
    };
    return labels.value(kind, kind);
}

// Joins a line's chosen attributes as "name: value" parts. A pair with a blank side is dropped:
// {"Color": "Red", "Size": " "} yields the single part "Color: Red". With no usable pair the
// result comes from an empty list, and itemRow skips an empty detail.
QString optionsLabel(const Json& line)
{
    // Kept in a named variable because items() refers to the object it was called on, which must
    // outlive the loop below.
    const Json attributes = order_record::object(line, "attributes_json");
    QStringList parts;
    for (const auto& [key, value] : attributes.items()) {
        const QString name = QString::fromStdString(key).trimmed();
        const QString text = json::text(value).trimmed();
        if (!name.isEmpty() && !text.isEmpty())
            parts.append(name + QStringLiteral(": ") + text);
    }
    return AppFormatters::joined(parts);
}

// A missing method becomes JSON null, not an empty string, before it goes to
// AppLabels::paymentMethod. The header chip and the payment card both use this, so they name the
// method alike.
Json paymentMethodJson(const Json& order)
{
    const QString payment = order_record::paymentMethod(order);
    return payment.isEmpty() ? Json() : Json(payment.toStdString());
}

// Common frame of the cards here. The object name is read as Latin-1, so keep it plain ASCII; it
// is the handle by which the card can be found or styled among its siblings.
ui::SectionCard* card(const QString& title, const char* objectName, QWidget* parent)
{
    auto* section = new ui::SectionCard(title, parent);
    section->setObjectName(QString::fromLatin1(objectName));
    return section;
}

// A header button that edits the order.
void editButton(ui::SectionCard* section, const QString& text, const std::function<void()>& run, const Handlers& on)
{
    // The new button is passed straight to guard, so `on.guard` must be set: calling an empty
    // std::function throws std::bad_function_call.
    on.guard(section->setHeaderButton(text, run));
}

// A "copy" option for a value that is there.
std::function<void()> copyOf(const Handlers& on, const QString& value, const QString& label)
{
    // An empty value gives an empty function, so callers can pass raw field text without testing
    // it first. They must pass the raw value, not the placeholder shown in its place, or the
    // placeholder would become copyable.
    if (value.isEmpty())
        return {};
    // The callback, value and label are captured by copy because the click comes long after this
    // call, when the `on` reference and the order may be gone.
    return [copy = on.copy, value, label] { copy(value, label); };
}

// Follows the same contract as copyOf: no phone, no function.
std::function<void()> callOf(const QString& phone)
{
    if (phone.isEmpty())
        return {};
    // Uses the stored phone, not the form made for display, since the text after "tel:" is meant
    // for a dialer.
    return [phone] { openExternalUrl(QUrl(QStringLiteral("tel:") + phone)); };
}

// Builds the 56 by 56 picture of an order line. While loading and after a failure it uses the same
// drawn box, so a line without a usable picture looks the same either way.
QWidget* lineThumbnail(const Json& line, QWidget* parent)
{
    const AppColors& colors = AppContext::of(parent).colors();
    CachedImageOptions options;
    options.fit = ImageFit::Cover;
    options.width = 56;
    options.height = 56;
    // Both colors are copied out here so that the placeholder lambda, which may run after this
    // function has returned, holds no reference to the color set.
    const QColor background = colors.surfaceContainerHighest;
    const QColor iconColor = colors.onSurfaceVariant;
    // Each call makes a fresh box without a parent, so one lambda can serve two options without
    // the two sharing a widget.
    auto placeholder = [background, iconColor]() -> QWidget* {
        auto* box = new QFrame;
        box->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 8px;").arg(background.name()));
        auto* layout = new QVBoxLayout(box);
        layout->addWidget(new AppIconView(QStringLiteral("image"), 24, iconColor), 0, Qt::AlignCenter);
        return box;
    };
    options.placeholder = placeholder;
    options.errorView = placeholder;
    const QString image = order_record::text(line, "image_url");
    // An absent picture is passed as nullopt, so resolveMediaUrl never gets an empty path to
    // resolve.
    auto* thumb = new AppCachedImage(image.isEmpty() ? std::nullopt : std::optional<QString>(resolveMediaUrl(image)), options, parent);
    // The size is fixed on the widget as well as in the options, so the text beside it starts at
    // the same place whatever the picture does.
    thumb->setFixedSize(56, 56);
    return thumb;
}

// Lays out one order line: the thumbnail at the top, then a column with the title, the details
// that exist, and the amounts. The column takes the spare width through its stretch of 1.
QWidget* itemRow(const Json& line, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("orderLine"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    layout->addWidget(lineThumbnail(line, row), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(ui::label(dash(order_record::text(line, "title")), ui::TextStyle::titleSmall, row));
    const QString options = optionsLabel(line);
    const QString sku = order_record::text(order_record::object(line, "variant"), "sku");
    const QString warehouse = order_record::text(order_record::object(line, "warehouse"), "name");
    // Prefixes are added only to values that exist. Without that, "SKU: " alone would count as
    // text and pass the emptiness check below, leaving a label with nothing after it.
    for (const QString& detail : {options, sku.isEmpty() ? QString() : QStringLiteral("SKU: ") + sku,
                                  warehouse.isEmpty() ? QString() : QStringLiteral("انبار: ") + warehouse}) {
        if (!detail.isEmpty())
            text->addWidget(ui::mutedLabel(detail, ui::TextStyle::bodySmall, row));
    }
    auto* amounts = new QHBoxLayout;
    // Shows quantity × unit price, so 3 pieces at 1000 read as 3 × 1000 in the app's number
    // format. A missing quantity reaches order_record::quantity as null. The stretch of 1 pushes
    // the line total to the far end.
    amounts->addWidget(ui::label(AppFormatters::integer(order_record::quantity(line.value("quantity", Json()))) + QStringLiteral(" × ")
                                     + AppFormatters::money(order_record::amount(line, "unit_price")),
                                 ui::TextStyle::bodyMedium, row),
                       1);
    // The total is taken from order_record::lineTotal and not multiplied here, so the rule for it
    // stays in one place.
    QLabel* lineTotal = ui::label(AppFormatters::money(order_record::lineTotal(line)), ui::TextStyle::titleSmall, row);
    lineTotal->setObjectName(QStringLiteral("lineTotal"));
    // Without wrapping, the amount stays in one piece and the quantity text gives way instead.
    lineTotal->setWordWrap(false);
    amounts->addWidget(lineTotal);
    text->addLayout(amounts);
    layout->addLayout(text, 1);
    return row;
}

// Draws one message sent by staff: its kind and delivery state on the top row, then the time, the
// failure reason if there is one, a mark for a photo, and the body.
QWidget* messageEntry(const Json& entry, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("staffMessage"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    QLabel* kind = ui::label(messageKindLabel(order_record::messageKind(entry)), ui::TextStyle::labelLarge, box);
    kind->setObjectName(QStringLiteral("messageKind"));
    top->addWidget(kind, 1);
    // Compares with the JSON boolean itself, so the number 1 or the string "true" counts as not
    // delivered. A doubtful record therefore shows as failed, not as sent.
    const bool delivered = json::field(entry, "delivered") == Json(true);
    QLabel* state = delivered ? ui::mutedLabel(QStringLiteral("ارسال شد"), ui::TextStyle::bodySmall, box)
                              : ui::errorLabel(QStringLiteral("ارسال نشد"), box);
    state->setWordWrap(false);
    top->addWidget(state);
    layout->addLayout(top);
    layout->addWidget(ui::mutedLabel(AppFormatters::jalaliFromIso(json::field(entry, "at"), true), ui::TextStyle::bodySmall, box));
    const QString error = order_record::text(entry, "delivery_error");
    // The reason needs both conditions: an error text left on a message that was delivered in the
    // end is not shown.
    if (!delivered && !error.isEmpty()) {
        QLabel* errorLabel = ui::errorLabel(error, box);
        errorLabel->setObjectName(QStringLiteral("deliveryError"));
        layout->addWidget(errorLabel);
    }
    // The photo is only mentioned, with an icon and a caption; the picture itself is not loaded
    // here. As with `delivered`, nothing but a JSON true counts.
    if (json::field(entry, "has_photo") == Json(true)) {
        auto* photo = new QHBoxLayout;
        const QColor iconColor = AppContext::of(parent).colors().onSurfaceVariant;
        photo->addWidget(new AppIconView(QStringLiteral("image"), 16, iconColor, AppAssets::IconStyle::Outlined, box));
        photo->addWidget(ui::mutedLabel(QStringLiteral("با تصویر"), ui::TextStyle::bodySmall, box), 1);
        layout->addLayout(photo);
    }
    auto* text = new TelegramTextView(json::text(json::field(entry, "body")), box);
    text->setObjectName(QStringLiteral("messageBody"));
    layout->addWidget(text);
    return box;
}

} // namespace

// The match is exact and case-sensitive, so "Telegram" gives an empty name. The empty result is a
// signal, not an error: channelMessageLabel reads it as "no chat on this channel".
QString chatChannelName(const QString& channel)
{
    if (channel == QLatin1String("telegram"))
        return QStringLiteral("تلگرام");
    if (channel == QLatin1String("bale"))
        return QStringLiteral("بله");
    if (channel == QLatin1String("instagram"))
        return QStringLiteral("اینستاگرام");
    return {};
}

// Shares its rules with the quick tool's label and differs in the fallback: an unknown channel
// gets a general "message to the customer" here, where quickTools says the channel is unsupported.
QString messageLabel(const QString& channel)
{
    return channelMessageLabel(channel, QStringLiteral("پیام به مشتری"));
}

// Stacks the chips, the order total and the dates. The chips sit in a widget of their own with a
// FlowLayout, so they can wrap in a narrow window without disturbing the lines below.
QWidget* statusHeader(const Json& order, QWidget* parent)
{
    const AppColors& colors = AppContext::of(parent).colors();
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("statusHeader"));
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* chips = new QWidget(header);
    auto* flow = new FlowLayout(chips, 6, 6);
    // Captures by reference, which holds because the lambda is used only while this function runs.
    auto chip = [&](const QString& text) { return ui::pill(text, colors.surfaceContainerHigh, colors.onSurface, chips); };
    flow->addWidget(orders_ui::statusBadge(order_record::status(order), chips));
    flow->addWidget(chip(AppLabels::orderChannel(json::field(order, "channel"))));
    // Both conditions matter: another channel may also carry an external id, which must not be
    // shown as a WooCommerce number.
    if (order_record::channel(order) == QLatin1String("wordpress") && !order_record::wooCommerceNumber(order).isEmpty()) {
        const Json meta = order_record::object(order, "payment_meta");
        // The number in payment_meta wins, and the order's external_id fills in when it is empty.
        // With no wc_order_number and an external_id of "1045", the chip reads "WC #1045".
        const QString shown = order_record::text(meta, "wc_order_number").isEmpty() ? json::text(json::field(order, "external_id"))
                                                                                      : json::text(json::field(meta, "wc_order_number"));
        QLabel* wc = chip(QStringLiteral("WC #") + shown);
        wc->setObjectName(QStringLiteral("wcChip"));
        flow->addWidget(wc);
    }
    flow->addWidget(chip(AppLabels::paymentMethod(paymentMethodJson(order))));
    layout->addWidget(chips);
    QLabel* total = ui::label(AppFormatters::money(order_record::amount(order, "total")), ui::TextStyle::headlineSmall, header);
    total->setObjectName(QStringLiteral("headerTotal"));
    layout->addWidget(total);
    layout->addWidget(ui::mutedLabel(QStringLiteral("ثبت: ") + AppFormatters::jalaliFromIso(json::field(order, "created_at"), true),
                                     ui::TextStyle::bodySmall, header));
    // An order without an update time gets no line at all, rather than a caption with an empty
    // date.
    if (!json::field(order, "updated_at").is_null())
        layout->addWidget(ui::mutedLabel(QStringLiteral("بروزرسانی: ") + AppFormatters::jalaliFromIso(json::field(order, "updated_at"), true),
                                         ui::TextStyle::bodySmall, header));
    return header;
}

// Builds the tools through one lambda, so they are named, connected and guarded alike. Their order
// in the row is the order of the add calls at the end.
QWidget* quickTools(const Json& order, const Handlers& on, QWidget* parent)
{
    auto* tools = new QWidget(parent);
    tools->setObjectName(QStringLiteral("quickTools"));
    auto* flow = new FlowLayout(tools, 8, 8);
    auto add = [&](const QString& text, const QString& icon, const QString& name, const std::function<void()>& run, bool enabled = true) {
        // An empty callback means the page does not offer the tool, so no button is created. This
        // differs from `enabled`, which keeps the button visible but dead.
        if (!run)
            return;
        QPushButton* b = ui::button(text, ui::ButtonKind::outlined, icon, tools);
        b->setObjectName(name);
        // Set before guard is called. The other way round, this line would overwrite whatever
        // state guard had just given the button.
        b->setEnabled(enabled);
        // The tools widget is the context object, so the connection ends with it. Qt copies the
        // callback, and the button does not depend on `on` living longer.
        QObject::connect(b, &QPushButton::clicked, tools, run);
        flow->addWidget(b);
        on.guard(b);
    };
    // The one tool that may be shown disabled: its label then tells why the customer cannot be
    // reached, which a missing button could not.
    add(channelMessageLabel(order_record::channel(order), QStringLiteral("پیام (کانال پشتیبانی نشده)")), QStringLiteral("send"),
        QStringLiteral("quickMessage"), on.message, order_record::canMessageCustomer(order));
    add(QStringLiteral("کد رهگیری"), QStringLiteral("local_shipping"), QStringLiteral("quickTracking"), on.tracking);
    add(QStringLiteral("برچسب پستی"), QStringLiteral("local_post_office"), QStringLiteral("quickLabel"), on.printLabel);
    add(QStringLiteral("فاکتور"), QStringLiteral("receipt"), QStringLiteral("quickInvoice"), on.printInvoice);
    add(QStringLiteral("یادداشت"), QStringLiteral("edit_note"), QStringLiteral("quickNotes"), on.notes);
    return tools;
}

// Shows who placed the order. The rows stay in place when a value is missing, unlike the name and
// phone of recipientCard, which disappear.
ui::SectionCard* customerCard(const Json& order, const Handlers& on, QWidget* parent)
{
    ui::SectionCard* section = card(QStringLiteral("مشتری"), "customerSection", parent);
    const Json customer = order_record::object(order, "customer");
    // A reference into the local `customer`, so that object has to stay alive while the id is
    // read.
    const Json& rawId = json::field(customer, "id");
    // The profile button needs a numeric id and a page that can open profiles. A guest customer
    // without an id gets the card without the button.
    if (rawId.is_number() && on.openCustomer) {
        const qint64 id = json::readId(rawId).value_or(0);
        // The lambda keeps its own copy of the handler and id. The button does not go through
        // guard, since opening a profile leaves the order unchanged.
        section->setHeaderButton(QStringLiteral("پروفایل"), [open = on.openCustomer, id] { open(id); });
    }
    QVBoxLayout* content = section->content();
    content->addWidget(ui::keyValueRow(QStringLiteral("نام"), dash(order_record::text(customer, "name")), {}, section));
    const QString phone = order_record::text(customer, "phone");
    // The row shows the formatted phone while copy and call use the stored one. Both options come
    // back empty when there is no phone.
    content->addWidget(ui::keyValueRow(QStringLiteral("تلفن"), AppFormatters::phoneDisplay(phone),
                                       {.onCopy = copyOf(on, phone, QStringLiteral("تلفن")), .onCall = callOf(phone), .leftToRight = true},
                                       section));
    const QString external = order_record::text(customer, "external_id");
    // Displayed with Persian digits but copied as stored: "123" appears as "۱۲۳", and the
    // clipboard handler still receives "123". Keep the two apart, or the copied id may not match
    // in other systems.
    content->addWidget(ui::keyValueRow(QStringLiteral("شناسه کانال"), external.isEmpty() ? QStringLiteral("—") : AppFormatters::toFaDigits(external),
                                       {.onCopy = copyOf(on, external, QStringLiteral("شناسه")), .leftToRight = true}, section));
    const QString customerChannel = order_record::text(customer, "channel");
    // The customer's own channel takes precedence; the order's channel is used when the customer
    // record names none.
    const Json channel = customerChannel.isEmpty() ? json::field(order, "channel") : Json(customerChannel.toStdString());
    content->addWidget(ui::keyValueRow(QStringLiteral("کانال"), AppLabels::orderChannel(channel), {}, section));
    return section;
}

// Shows where and to whom the order goes, which may differ from the customer. Name and phone rows
// appear only with a value, while address and postal code are always listed, so that a gap in them
// is noticed.
ui::SectionCard* recipientCard(const Json& order, const Handlers& on, QWidget* parent)
{
    ui::SectionCard* section = card(QStringLiteral("گیرنده / تحویل"), "recipientSection", parent);
    editButton(section, QStringLiteral("ویرایش آدرس"), on.address, on);
    const AppColors& colors = AppContext::of(parent).colors();
    const Json meta = order_record::object(order, "payment_meta");
    QVBoxLayout* content = section->content();
    if (json::field(meta, "for_other") == Json(true))
        content->addWidget(ui::pill(QStringLiteral("سفارش برای شخص دیگر"), colors.tertiaryContainer, colors.onTertiaryContainer, section), 0,
                           Qt::AlignLeading);
    const QString name = order_record::text(meta, "recipient_name");
    if (!name.isEmpty())
        content->addWidget(ui::keyValueRow(QStringLiteral("نام"), name, {}, section));
    // Asked of the whole order and not of payment_meta, so the choice of phone belongs to
    // order_record::recipientPhone.
    const QString phone = order_record::recipientPhone(order);
    if (!phone.isEmpty())
        content->addWidget(ui::keyValueRow(QStringLiteral("تلفن"), AppFormatters::phoneDisplay(phone),
                                           {.onCopy = copyOf(on, phone, QStringLiteral("تلفن گیرنده")), .onCall = callOf(phone), .leftToRight = true},
                                           section));
    const QString address = order_record::text(order, "shipping_address");
    // copyOf gets the raw address, so the "not recorded" text offers no copy button.
    content->addWidget(ui::keyValueRow(QStringLiteral("آدرس"), address.isEmpty() ? QStringLiteral("ثبت نشده") : address,
                                       {.onCopy = copyOf(on, address, QStringLiteral("آدرس"))}, section));
    const QString postal = order_record::text(order, "postal_code");
    content->addWidget(ui::keyValueRow(QStringLiteral("کدپستی"), postal.isEmpty() ? QStringLiteral("ثبت نشده") : AppFormatters::toFaDigits(postal),
                                       {.onCopy = copyOf(on, postal, QStringLiteral("کدپستی")), .leftToRight = true}, section));
    return section;
}

// Takes no Handlers because it only displays: method, status, the verification id when there is
// one, and the state of the stock reservations.
ui::SectionCard* paymentCard(const Json& order, QWidget* parent)
{
    ui::SectionCard* section = card(QStringLiteral("پرداخت و موجودی"), "paymentSection", parent);
    QVBoxLayout* content = section->content();
    content->addWidget(ui::keyValueRow(QStringLiteral("روش"), AppLabels::paymentMethod(paymentMethodJson(order)), {}, section));
    content->addWidget(ui::keyValueRow(QStringLiteral("وضعیت"), AppLabels::orderStatus(json::field(order, "status")), {}, section));
    const Json meta = order_record::object(order, "payment_meta");
    if (!json::field(meta, "shetab_verify_id").is_null())
        content->addWidget(ui::keyValueRow(QStringLiteral("شتاب"),
                                           QStringLiteral("#") + AppFormatters::integer(order_record::amount(meta, "shetab_verify_id")), {}, section));
    QStringList labels;
    for (const Json& reservation : order_record::list(order, "reservations")) {
        const QString label = AppLabels::reservationStatus(json::field(reservation, "status"));
        // Repeats are dropped by label, not by raw status, and the first seen keeps its place.
        // Three reservations labeled A, B, A give "A · B"; two statuses sharing a label also
        // merge.
        if (!labels.contains(label))
            labels.append(label);
    }
    QWidget* row = ui::keyValueRow(QStringLiteral("رزرو موجودی"), labels.isEmpty() ? QStringLiteral("—") : labels.join(QStringLiteral(" · ")), {},
                                   section);
    row->setObjectName(QStringLiteral("reservationRow"));
    content->addWidget(row);
    return section;
}

// Has three forms: no code, a code alone, and a code with a link to follow it. The early returns
// separate them, so content for a later form must come after the matching check.
ui::SectionCard* trackingCard(const Json& order, const Handlers& on, QWidget* parent)
{
    ui::SectionCard* section = card(QStringLiteral("کد رهگیری مرسوله"), "trackingSection", parent);
    const QString code = order_record::text(order, "tracking_code");
    // The same action either records or edits the code; the button's text is what tells them
    // apart.
    editButton(section, code.isEmpty() ? QStringLiteral("ثبت") : QStringLiteral("ویرایش"), on.tracking, on);
    QVBoxLayout* content = section->content();
    // Checked before the link, so a tracking_url without a code is not shown.
    if (code.isEmpty()) {
        content->addWidget(ui::mutedLabel(QStringLiteral("هنوز کد رهگیری ثبت نشده."), ui::TextStyle::bodyMedium, section));
        return section;
    }
    content->addWidget(ui::keyValueRow(QStringLiteral("کد"), AppFormatters::toFaDigits(code),
                                       {.onCopy = copyOf(on, code, QStringLiteral("کد رهگیری")), .leftToRight = true}, section));
    const QString url = order_record::text(order, "tracking_url");
    if (url.isEmpty())
        return section;
    const QString provider = order_record::text(order, "tracking_provider_name");
    QPushButton* open = ui::button(provider.isEmpty() ? QStringLiteral("استعلام آنلاین مرسوله") : QStringLiteral("رهگیری در سامانه ") + provider,
                                   ui::ButtonKind::outlined, QStringLiteral("open_in_new"), section);
    open->setObjectName(QStringLiteral("trackingLink"));
    QObject::connect(open, &QPushButton::clicked, section, [url] {
        // Strict parsing refuses malformed text instead of repairing it. The check runs on the
        // click, so with a bad address the button is still there but pressing it opens nothing.
        const QUrl parsed(url, QUrl::StrictMode);
        if (parsed.isValid())
            openExternalUrl(parsed);
    });
    content->addWidget(open, 0, Qt::AlignLeading);
    return section;
}

ui::SectionCard* itemsCard(const Json& order, QWidget* parent)
{
    // The title's count and the rows come from this same list, so they cannot disagree.
    const Json items = order_record::list(order, "items");
    ui::SectionCard* section =
        card(QStringLiteral("اقلام (") + AppFormatters::integer(qint64(items.size())) + QStringLiteral(")"), "itemsSection", parent);
    QVBoxLayout* content = section->content();
    if (items.empty())
        content->addWidget(ui::mutedLabel(QStringLiteral("آیتمی ثبت نشده."), ui::TextStyle::bodyMedium, section));
    for (size_t i = 0; i < items.size(); ++i) {
        // The divider goes before each row but the first, so 3 items get 2 dividers and none
        // trails at the end.
        if (i > 0)
            content->addWidget(ui::divider(section));
        content->addWidget(itemRow(items[i], section));
    }
    return section;
}

// With a receipt, shows it as a clickable picture. Without one, a card-to-card order gets a card
// saying that none is there yet, and other payment methods get null.
ui::SectionCard* receiptCard(const Json& order, bool compact, const Handlers& on, QWidget* parent)
{
    const QString url = order_record::receiptUrl(order);
    if (url.isEmpty()) {
        if (order_record::paymentMethod(order) != QLatin1String("card_to_card"))
            return nullptr;
        ui::SectionCard* section = card(QStringLiteral("رسید واریزی"), "receiptSection", parent);
        section->content()->addWidget(ui::mutedLabel(QStringLiteral("هنوز رسیدی ثبت نشده است."), ui::TextStyle::bodyMedium, section));
        return section;
    }
    ui::SectionCard* section = card(QStringLiteral("رسید واریزی"), "receiptSection", parent);
    // One action serves both the header button and a click on the picture. It passes the address
    // as the order holds it; the picture below uses the resolved one.
    const auto open = [openReceipt = on.openReceipt, url] { openReceipt(url); };
    section->setHeaderButton(QStringLiteral("تمام\u200Cصفحه"), open);
    CachedImageOptions options;
    options.fit = ImageFit::Cover;
    // Copied as a value, since the error view is created later, if the picture fails to load.
    const QColor background = AppContext::of(parent).colors().surfaceContainerHighest;
    options.errorView = [background]() -> QWidget* {
        QLabel* label = ui::label(QStringLiteral("رسید قابل نمایش نیست"));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 12px;").arg(background.name()));
        return label;
    };
    auto* image = new AppCachedImage(resolveMediaUrl(url), options);
    auto* box = new AspectBox(image, compact ? 4.0 / 3.0 : 1.6, section);
    box->setObjectName(QStringLiteral("receiptImage"));
    box->setOnClick(open);
    section->content()->addWidget(box);
    section->content()->addWidget(ui::mutedLabel(QStringLiteral("برای بزرگ\u200Cنمایی کلیک کنید"), ui::TextStyle::bodySmall, section));
    return section;
}

// The customer's note and the internal note keep their headings even when empty, with a line
// saying so. The system note has nothing to prompt for and appears only when it has text.
ui::SectionCard* notesCard(const Json& order, const Handlers& on, QWidget* parent)
{
    ui::SectionCard* section = card(QStringLiteral("یادداشت\u200Cها"), "notesSection", parent);
    editButton(section, QStringLiteral("ویرایش"), on.notes, on);
    QVBoxLayout* content = section->content();
    // A note's text, or what stands for a missing one.
    auto note = [section](const QString& text, const QString& missing) {
        // The muted style is what sets a missing note apart from one that someone typed.
        return text.isEmpty() ? ui::mutedLabel(missing, ui::TextStyle::bodyMedium, section) : ui::label(text, ui::TextStyle::bodyMedium, section);
    };
    content->addWidget(ui::label(QStringLiteral("یادداشت مشتری"), ui::TextStyle::labelLarge, section));
    content->addWidget(note(order_record::text(order, "customer_note"), QStringLiteral("یادداشتی از مشتری ثبت نشده.")));
    content->addWidget(ui::label(QStringLiteral("یادداشت داخلی"), ui::TextStyle::labelLarge, section));
    QLabel* admin = note(order_record::text(order, "admin_notes"), QStringLiteral("یادداشتی ثبت نشده."));
    admin->setObjectName(QStringLiteral("adminNotes"));
    content->addWidget(admin);
    const QString systemNote = order_record::text(order, "notes");
    if (!systemNote.isEmpty()) {
        content->addWidget(ui::label(QStringLiteral("یادداشت سیستم"), ui::TextStyle::labelLarge, section));
        content->addWidget(ui::mutedLabel(systemNote, ui::TextStyle::bodySmall, section));
    }
    return section;
}

// Returns null before creating anything when there are no messages, so no empty card is left under
// the parent.
ui::SectionCard* messagesCard(const Json& order, QWidget* parent)
{
    const Json messages = order_record::list(order, "staff_messages");
    if (messages.empty())
        return nullptr;
    ui::SectionCard* section = card(QStringLiteral("پیام\u200Cهای ارسال\u200Cشده"), "staffMessagesSection", parent);
    // Walks from the last entry to the first, which puts the newest on top as long as the record
    // appends messages in time order. With 3 messages `i` is 2, 1, 0. The decrement sits in the
    // test because `i` is unsigned, and a test of i >= 0 would never end.
    for (size_t i = messages.size(); i-- > 0;) {
        // False for the last entry, which is drawn first, so the dividers fall between messages
        // and not above the first one.
        if (i + 1 < messages.size())
            section->content()->addWidget(ui::divider(section));
        section->content()->addWidget(messageEntry(messages[i], section));
    }
    return section;
}

// Shows the amounts as the order stores them. Nothing is added up here, so the final amount is the
// record's own total and not the sum of the rows above it.
ui::SectionCard* totalsCard(const Json& order, QWidget* parent)
{
    ui::SectionCard* section = card(QStringLiteral("خلاصه مالی"), "totalsSection", parent);
    QVBoxLayout* content = section->content();
    content->addWidget(ui::keyValueRow(QStringLiteral("جمع اقلام"), AppFormatters::money(order_record::amount(order, "subtotal")), {}, section));
    const double discount = order_record::amount(order, "discount_amount");
    // A zero discount leaves the row out, and its code with it.
    if (discount > 0) {
        const QString code = order_record::text(order, "discount_code");
        content->addWidget(ui::keyValueRow(code.isEmpty() ? QStringLiteral("تخفیف") : QStringLiteral("تخفیف (") + code + QStringLiteral(")"),
                                           AppFormatters::money(discount), {}, section));
    }
    const double shipping = order_record::amount(order, "shipping_amount");
    const QString method = order_record::text(order, "shipping_method_name");
    // A free delivery still gets a row if a method is named; with neither a charge nor a name
    // there is nothing to tell.
    if (shipping > 0 || !method.isEmpty()) {
        // The charge is tested first, so a cash-on-delivery order with an amount of 50000 shows
        // that amount. At 0 the same order says that shipping is paid at the destination, and
        // other orders say it is free.
        const QString value = shipping > 0                          ? AppFormatters::money(shipping)
                            : order_record::isCashOnDelivery(order) ? QStringLiteral("پس\u200Cکرایه (پرداخت در مقصد)")
                                                                    : QStringLiteral("رایگان");
        QWidget* row = ui::keyValueRow(method.isEmpty() ? QStringLiteral("هزینه ارسال") : QStringLiteral("هزینه ارسال (") + method + QStringLiteral(")"),
                                       value, {}, section);
        row->setObjectName(QStringLiteral("shippingRow"));
        content->addWidget(row);
    }
    content->addWidget(ui::divider(section));
    auto* final = new QHBoxLayout;
    final->addWidget(ui::label(QStringLiteral("مبلغ نهایی"), ui::TextStyle::titleSmall, section), 1);
    QLabel* total = ui::label(AppFormatters::money(order_record::amount(order, "total")), ui::TextStyle::titleMedium, section);
    total->setObjectName(QStringLiteral("finalTotal"));
    total->setWordWrap(false);
    final->addWidget(total);
    content->addLayout(final);
    return section;
}

// Adds one button per step, in the order given. The caller supplies the layout, so the same code
// serves a side column and a bottom bar.
void addWorkflowButtons(const QList<OrderAction>& steps, const Handlers& on, QLayout* column, QWidget* parent)
{
    const QColor error = AppContext::of(parent).colors().error;
    for (const OrderAction& step : steps) {
        QPushButton* b = ui::button(step.label, step.primary ? ui::ButtonKind::filled : ui::ButtonKind::outlined, {}, parent);
        b->setObjectName(QStringLiteral("orderActionButton"));
        // The buttons all share one object name, so this property is what identifies the step
        // behind each of them.
        b->setProperty("actionKind", int(step.kind));
        if (step.destructive)
            b->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(error.name()));
        // The kind and the handler are copied, because `step` and `on` are references that will
        // not outlast this call.
        QObject::connect(b, &QPushButton::clicked, parent, [workflow = on.workflow, kind = step.kind] { workflow(kind); });
        // Each step changes the order, so its button has to be guarded before the user can press
        // it.
        on.guard(b);
        column->addWidget(b);
    }
}

} // namespace orvanta::orders::order_detail
