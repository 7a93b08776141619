#include "features/customers/customer_detail_sections.h"
#include "core/widgets/page_scroll_area.h"

#include "core/extensions/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_cached_image.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/ui.h"
#include "features/customers/customer_record.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta::customer_detail {

namespace {

QLabel* muted(const QString& text, QWidget* parent)
{
    QLabel* label = ui::mutedLabel(text, ui::TextStyle::bodySmall, parent);
    label->setWordWrap(true);
    return label;
}

// A receipt image that opens the viewer when clicked.
class ReceiptThumb final : public QFrame
{
public:
    ReceiptThumb(const QString& url, std::function<void()> onOpen, QWidget* parent)
        : QFrame(parent)
        , m_onOpen(std::move(onOpen))
    {
        setObjectName(QStringLiteral("topupReceipt"));
        setCursor(Qt::PointingHandCursor);
        const AppColors& c = AppContext::of(parent).colors();
        setStyleSheet(QStringLiteral("QFrame#topupReceipt { background-color: %1; border-radius: 12px; }")
                          .arg(c.surfaceContainerHighest.name()));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        CachedImageOptions options;
        options.fit = ImageFit::Cover;
        options.height = 200;
        options.errorView = [] {
            QLabel* failed = ui::mutedLabel(QStringLiteral("رسید قابل نمایش نیست"));
            failed->setObjectName(QStringLiteral("receiptFailed"));
            failed->setAlignment(Qt::AlignCenter);
            return failed;
        };
        m_image = new AppCachedImage(url, options, this);
        layout->addWidget(m_image);
    }
    AppCachedImage* image() const { return m_image; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onOpen)
            m_onOpen();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onOpen;
    AppCachedImage* m_image;
};

QWidget* listPage(const QList<QWidget*>& rows, bool dividers, QWidget* parent)
{
    auto* scroll = new PageScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    const QMargins padding = AppSpacing::pagePadding(parent);
    column->setContentsMargins(padding);
    column->setSpacing(dividers ? 0 : AppSpacing::gutter(parent));
    for (int i = 0; i < rows.size(); ++i) {
        if (dividers && i > 0)
            column->addWidget(ui::divider(inner));
        rows[i]->setParent(inner);
        column->addWidget(rows[i]);
    }
    column->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

QWidget* profileColumn(const Json& customer, const Handlers& on, QWidget* parent);
QWidget* walletColumn(const Json& customer, bool desktop, const Handlers& on, QWidget* parent);

} // namespace

QStringList metaList(const Json& meta, const char* key)
{
    return customer_record::textList(meta, key);
}

QStringList memoryLines(const Json& customer)
{
    const Json& memory = json::field(json::field(customer, "meta"), "ai_shopping_memory");
    QStringList lines;
    const QString summaryText = json::text(memory, "summary").trimmed();
    if (!summaryText.isEmpty())
        lines << summaryText;
    const QStringList brands = customer_record::textList(memory, "preferred_brands");
    if (!brands.isEmpty())
        lines << brands.join(QStringLiteral("، "));
    return lines;
}

QString identityLine(const Json& identity)
{
    QStringList parts{AppLabels::orderChannel(json::field(identity, "channel"))};
    for (const char* key : {"name", "external_id"}) {
        const QString text = json::text(identity, key).trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    return parts.join(QStringLiteral(" · "));
}

QString signedMoney(double amount)
{
    return amount >= 0 ? QStringLiteral("+") + AppFormatters::money(amount)
                       : QStringLiteral("\u2212") + AppFormatters::money(std::abs(amount));
}

QString topupStatusLabel(const Json& status)
{
    const QString code = json::text(status);
    if (status.is_null())
        return QStringLiteral("-");
    if (code == QLatin1String("pending"))
        return QStringLiteral("در انتظار تأیید");
    if (code == QLatin1String("approved"))
        return QStringLiteral("تأیید شده");
    if (code == QLatin1String("rejected"))
        return QStringLiteral("رد شده");
    return code;
}

QString transactionTypeLabel(const Json& type)
{
    const QString code = json::text(type);
    if (type.is_null())
        return QStringLiteral("-");
    if (code == QLatin1String("credit"))
        return QStringLiteral("شارژ");
    if (code == QLatin1String("debit"))
        return QStringLiteral("کسر");
    if (code == QLatin1String("purchase"))
        return QStringLiteral("خرید");
    if (code == QLatin1String("refund"))
        return QStringLiteral("برگشت");
    return code;
}

QWidget* summary(const Json& customer, bool desktop, const Handlers& on)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("customerSummary"));
    card->setProperty("card", true);
    QBoxLayout* layout = desktop ? static_cast<QBoxLayout*>(new QHBoxLayout(card)) : new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(24);
    layout->addWidget(profileColumn(customer, on, card), desktop ? 3 : 0, Qt::AlignTop);
    if (!desktop)
        layout->addWidget(ui::divider(card));
    layout->addWidget(walletColumn(customer, desktop, on, card), desktop ? 2 : 0, Qt::AlignTop);
    return card;
}

namespace {

QWidget* identityBlock(const Json& customer, const Handlers& on, QWidget* parent)
{
    const Json& person = json::field(customer, "person");
    if (!person.is_object())
        return nullptr;
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("identityBlock"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QStringList lines;
    const Json& identities = json::field(person, "identities");
    if (identities.is_array()) {
        for (const Json& identity : identities) {
            if (identity.is_object())
                lines << identityLine(identity);
        }
    }
    if (!lines.isEmpty()) {
        column->addSpacing(8);
        column->addWidget(ui::label(QStringLiteral("هویت\u200Cهای کانال (کیف پول مشترک)"), ui::TextStyle::titleSmall, block));
        for (const QString& line : lines) {
            QLabel* label = muted(line, block);
            label->setObjectName(QStringLiteral("identityLine"));
            column->addWidget(label);
        }
    }
    QPushButton* link = ui::button(lines.isEmpty() ? QStringLiteral("وصل کردن هویت کانال دیگر") : QStringLiteral("وصل کردن هویت دیگر"),
                                   ui::ButtonKind::text, QStringLiteral("link"), block);
    link->setObjectName(QStringLiteral("linkIdentityButton"));
    QObject::connect(link, &QPushButton::clicked, block, [f = on.linkIdentity] { f(); });
    on.guard(link);
    column->addWidget(link, 0, Qt::AlignLeading);
    return block;
}

QWidget* memoryBlock(const Json& customer, const Handlers& on, QWidget* parent)
{
    const bool fa = AppFormatters::isFa();
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("memoryBlock"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(4);
    column->addWidget(ui::label(fa ? QStringLiteral("حافظه خرید دستیار") : QStringLiteral("Assistant shopping memory"),
                                ui::TextStyle::titleSmall, block));
    const QStringList lines = memoryLines(customer);
    QLabel* text = muted(lines.isEmpty() ? (fa ? QStringLiteral("حافظه\u200Cای ذخیره نشده.") : QStringLiteral("No memory saved."))
                                         : lines.join(QLatin1Char('\n')),
                         block);
    text->setObjectName(QStringLiteral("memoryText"));
    column->addWidget(text);
    if (!lines.isEmpty()) {
        QPushButton* clear = ui::button(fa ? QStringLiteral("پاک کردن حافظه") : QStringLiteral("Clear memory"), ui::ButtonKind::text,
                                        QStringLiteral("delete_sweep"), block);
        clear->setObjectName(QStringLiteral("clearMemoryButton"));
        QObject::connect(clear, &QPushButton::clicked, block, [f = on.clearMemory] { f(); });
        on.guard(clear);
        column->addWidget(clear, 0, Qt::AlignLeading);
    }
    return block;
}

QWidget* phoneRow(const QString& phone, const Handlers& on, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("phoneRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel* icon = new QLabel(row);
    icon->setPixmap(AppAssets::icon(QStringLiteral("phone")).pixmap(18, 18));
    layout->addWidget(icon);
    QLabel* number = ui::label(AppFormatters::phoneDisplay(phone), ui::TextStyle::labelLarge, row);
    number->setObjectName(QStringLiteral("phoneText"));
    layout->addWidget(number);
    const QString uri = customer_record::telUri(phone);
    if (!uri.isEmpty()) {
        QToolButton* call = ui::iconButton(QStringLiteral("call"), QStringLiteral("تماس تلفنی"), row);
        call->setObjectName(QStringLiteral("callButton"));
        QObject::connect(call, &QToolButton::clicked, row, [f = on.call, uri] { f(uri); });
        layout->addWidget(call);
    }
    QToolButton* copy = ui::iconButton(QStringLiteral("content_copy"), QStringLiteral("کپی شماره"), row);
    copy->setObjectName(QStringLiteral("copyPhoneButton"));
    QObject::connect(copy, &QToolButton::clicked, row, [f = on.copy, phone] { f(phone, QStringLiteral("شماره تماس کپی شد")); });
    layout->addWidget(copy);
    layout->addStretch(1);
    return row;
}

QWidget* profileColumn(const Json& customer, const Handlers& on, QWidget* parent)
{
    const AppColors& c = AppContext::of(parent).colors();
    auto* profile = new QWidget(parent);
    profile->setObjectName(QStringLiteral("profileColumn"));
    auto* column = new QVBoxLayout(profile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* head = new QHBoxLayout;
    QLabel* name = ui::label(customer_record::displayName(customer), ui::TextStyle::titleLarge, profile);
    name->setObjectName(QStringLiteral("profileName"));
    head->addWidget(name, 1);
    QToolButton* edit = ui::iconButton(QStringLiteral("edit"), QStringLiteral("ویرایش مشخصات"), profile);
    edit->setObjectName(QStringLiteral("profileEditButton"));
    QObject::connect(edit, &QToolButton::clicked, profile, [f = on.edit] { f(); });
    on.guard(edit);
    head->addWidget(edit);
    column->addLayout(head);

    const QStringList facts{AppLabels::orderChannel(json::field(customer, "channel")),
                            AppFormatters::integer(customer_record::count(json::field(customer, "orders_count"))) + QStringLiteral(" سفارش")};
    auto* factsRow = new QHBoxLayout;
    factsRow->setSpacing(8);
    QLabel* factsLabel = muted(AppFormatters::joined(facts), profile);
    factsLabel->setObjectName(QStringLiteral("profileFacts"));
    factsRow->addWidget(factsLabel);
    const double spent = customer_record::number(json::field(customer, "total_spent"));
    if (spent > 0) {
        QLabel* total = ui::label(AppFormatters::separator().trimmed() + QStringLiteral(" مجموع خرید: ") + AppFormatters::money(spent), ui::TextStyle::bodySmall, profile);
        total->setObjectName(QStringLiteral("totalSpent"));
        total->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(c.primary.name()));
        factsRow->addWidget(total);
    }
    factsRow->addStretch(1);
    column->addLayout(factsRow);

    const QString phone = json::text(customer, "phone").trimmed();
    if (!phone.isEmpty())
        column->addWidget(phoneRow(phone, on, profile));

    const QString notes = json::text(customer, "admin_notes").trimmed();
    if (!notes.isEmpty()) {
        auto* box = new QFrame(profile);
        box->setObjectName(QStringLiteral("adminNotes"));
        box->setStyleSheet(QStringLiteral("QFrame#adminNotes { background-color: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(c.surfaceContainerHigh.name(), c.outlineVariant.name()));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(10, 8, 10, 8);
        QLabel* icon = new QLabel(box);
        icon->setPixmap(AppAssets::icon(QStringLiteral("sticky_note_2")).pixmap(18, 18));
        row->addWidget(icon, 0, Qt::AlignTop);
        QLabel* text = ui::label(notes, ui::TextStyle::bodyMedium, box);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        column->addWidget(box);
    }

    const QString externalId = json::text(customer, "external_id").trimmed();
    if (!externalId.isEmpty()) {
        QLabel* id = muted(QStringLiteral("شناسه: ") + externalId, profile);
        id->setObjectName(QStringLiteral("externalId"));
        column->addWidget(id);
    }
    if (QWidget* identities = identityBlock(customer, on, profile))
        column->addWidget(identities);
    column->addWidget(memoryBlock(customer, on, profile));

    const Json& meta = json::field(customer, "meta");
    QStringList entries;
    for (const QString& phoneEntry : metaList(meta, "phones"))
        entries << AppFormatters::phoneDisplay(phoneEntry);
    entries << metaList(meta, "addresses");
    for (const QString& recipient : metaList(meta, "recipient_names"))
        entries << QStringLiteral("گیرنده: ") + recipient;
    if (!entries.isEmpty()) {
        QPushButton* toggle = ui::button(QStringLiteral("شماره\u200Cها و آدرس\u200Cها"), ui::ButtonKind::text, QStringLiteral("expand_more"), profile);
        toggle->setObjectName(QStringLiteral("metaToggle"));
        toggle->setCheckable(true);
        auto* list = new QWidget(profile);
        list->setObjectName(QStringLiteral("metaEntries"));
        auto* lines = new QVBoxLayout(list);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        for (const QString& entry : entries)
            lines->addWidget(ui::label(entry, ui::TextStyle::bodyMedium, list));
        list->setVisible(false);
        QObject::connect(toggle, &QPushButton::toggled, list, &QWidget::setVisible);
        column->addWidget(toggle, 0, Qt::AlignLeading);
        column->addWidget(list);
    }
    return profile;
}

QWidget* walletColumn(const Json& customer, bool desktop, const Handlers& on, QWidget* parent)
{
    const AppColors& c = AppContext::of(parent).colors();
    auto* wallet = new QWidget(parent);
    wallet->setObjectName(QStringLiteral("walletColumn"));
    auto* column = new QVBoxLayout(wallet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const Qt::Alignment side = desktop ? Qt::AlignLeft | Qt::AlignAbsolute : Qt::AlignRight | Qt::AlignAbsolute;
    column->addWidget(muted(QStringLiteral("موجودی کیف پول"), wallet), 0, side);
    QLabel* balance = ui::label(AppFormatters::money(customer_record::number(json::field(customer, "wallet_balance"))),
                                ui::TextStyle::titleLarge, wallet);
    balance->setObjectName(QStringLiteral("walletBalance"));
    balance->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(c.primary.name()));
    column->addWidget(balance, 0, side);
    column->addSpacing(12);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPushButton* credit = ui::button(QStringLiteral("شارژ"), ui::ButtonKind::tonal, QStringLiteral("add"), wallet);
    credit->setObjectName(QStringLiteral("walletCreditButton"));
    QObject::connect(credit, &QPushButton::clicked, wallet, [f = on.adjustWallet] { f(true); });
    QPushButton* debit = ui::button(QStringLiteral("کسر"), ui::ButtonKind::outlined, QStringLiteral("remove"), wallet);
    debit->setObjectName(QStringLiteral("walletDebitButton"));
    QObject::connect(debit, &QPushButton::clicked, wallet, [f = on.adjustWallet] { f(false); });
    on.guard(credit);
    on.guard(debit);
    buttons->addWidget(credit, 1);
    buttons->addWidget(debit, 1);
    column->addLayout(buttons);
    if (on.createOrder) {
        column->addSpacing(12);
        QPushButton* order = ui::button(QStringLiteral("ثبت سفارش دستی"), ui::ButtonKind::tonal, QStringLiteral("add_shopping_cart"), wallet);
        order->setObjectName(QStringLiteral("walletOrderButton"));
        QObject::connect(order, &QPushButton::clicked, wallet, [f = on.createOrder] { f(); });
        column->addWidget(order);
    }
    return wallet;
}

} // namespace

QWidget* loyaltyCard(const Json& standing, const Handlers& on)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("loyaltyCard"));
    const AppColors& c = AppContext::of(nullptr).colors();
    card->setStyleSheet(QStringLiteral("QFrame#loyaltyCard { background-color: %1; border-radius: 12px; }").arg(c.surfaceContainerLow.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    const Json& tier = json::field(standing, "tier");
    QString tierName = json::text(tier, "name").trimmed();
    if (tierName.isEmpty())
        tierName = QStringLiteral("عضو عادی");
    QString percent = json::text(tier, "percent");
    if (percent.isEmpty())
        percent = QStringLiteral("0");
    auto* head = new QHBoxLayout;
    QLabel* star = new QLabel(card);
    star->setPixmap(AppAssets::icon(QStringLiteral("star"), AppAssets::IconStyle::Filled, QColor(0xFFB300)).pixmap(20, 20));
    head->addWidget(star);
    head->addWidget(ui::label(QStringLiteral("باشگاه مشتریان و وفاداری"), ui::TextStyle::titleSmall, card), 1);
    QLabel* chip = ui::pill(tierName + QStringLiteral(" (") + percent + QStringLiteral("٪ کش\u200Cبک)"), QColor(0xFFF1C2), QColor(0x7A4F00), card);
    chip->setObjectName(QStringLiteral("tierChip"));
    head->addWidget(chip);
    column->addLayout(head);

    const QString code = json::text(standing, "referral_code");
    auto* referral = new QHBoxLayout;
    QLabel* codeLabel = ui::label(QStringLiteral("کد معرف: ") + code, ui::TextStyle::bodyMedium, card);
    codeLabel->setObjectName(QStringLiteral("referralCode"));
    referral->addWidget(codeLabel, 1);
    QToolButton* copy = ui::iconButton(QStringLiteral("content_copy"), QStringLiteral("کپی کد معرف"), card);
    copy->setObjectName(QStringLiteral("copyReferralButton"));
    QObject::connect(copy, &QToolButton::clicked, card, [f = on.copy, code] { f(code, QStringLiteral("کد معرف کپی شد")); });
    referral->addWidget(copy);
    referral->addSpacing(12);
    QLabel* invites = muted(QStringLiteral("دعوت\u200Cهای موفق: ") + QString::number(customer_record::count(json::field(standing, "referrals_count")))
                                + QStringLiteral(" نفر"),
                            card);
    invites->setObjectName(QStringLiteral("referralCount"));
    referral->addWidget(invites);
    column->addLayout(referral);

    const qint64 debt = customer_record::count(json::field(standing, "uncollected_debt"));
    if (debt > 0) {
        auto* box = new QFrame(card);
        box->setObjectName(QStringLiteral("debtBox"));
        box->setStyleSheet(QStringLiteral("QFrame#debtBox { background-color: %1; border-radius: 8px; } QLabel { color: %2; }")
                               .arg(c.errorContainer.name(), c.onErrorContainer.name()));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(10, 8, 10, 8);
        QLabel* icon = new QLabel(box);
        icon->setPixmap(AppAssets::icon(QStringLiteral("warning"), AppAssets::IconStyle::Outlined, c.onErrorContainer).pixmap(18, 18));
        row->addWidget(icon);
        QLabel* text = ui::label(QStringLiteral("کسری کشبک لغو سفارش: ") + AppFormatters::money(debt) + QStringLiteral(" بدهی ثبت شده است."),
                                 ui::TextStyle::labelMedium, box);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        column->addWidget(box);
    }
    return card;
}

QWidget* ordersTab(const Json& customer, const Handlers& on)
{
    const Json& orders = json::field(customer, "orders");
    const qint64 listed = orders.is_array() ? static_cast<qint64>(orders.size()) : 0;
    if (listed == 0)
        return new AppEmptyState(QStringLiteral("سفارشی ثبت نشده."), QStringLiteral("receipt_long"));
    const Json& countValue = json::field(customer, "orders_count");
    const qint64 count = countValue.is_null() ? listed : customer_record::count(countValue);
    const AppColors& c = AppContext::of(nullptr).colors();
    QList<QWidget*> rows;
    for (const Json& order : orders) {
        const qint64 id = customer_record::count(json::field(order, "id"));
        auto* row = new QPushButton;
        row->setObjectName(QStringLiteral("customerOrderRow"));
        row->setProperty("variant", QStringLiteral("text"));
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(56);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 4, 8, 4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(ui::label(QStringLiteral("سفارش #") + AppFormatters::plainNumber(id), ui::TextStyle::titleSmall, row));
        texts->addWidget(muted(AppLabels::orderStatus(json::field(order, "status")) + AppFormatters::separator()
                                   + AppFormatters::jalaliFromIso(json::field(order, "created_at")),
                               row));
        layout->addLayout(texts, 1);
        QLabel* total = ui::label(AppFormatters::money(customer_record::number(json::field(order, "total"))), ui::TextStyle::labelLarge, row);
        total->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(c.primary.name()));
        layout->addWidget(total);
        for (QLabel* label : row->findChildren<QLabel*>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        QObject::connect(row, &QPushButton::clicked, row, [f = on.openOrder, id] { f(id); });
        rows.append(row);
    }
    if (listed < count && on.openAllOrders) {
        auto* footer = new QWidget;
        auto* layout = new QHBoxLayout(footer);
        layout->setContentsMargins(0, 16, 0, 16);
        QPushButton* all = ui::button(QStringLiteral("مشاهده تمام ") + QString::number(count) + QStringLiteral(" سفارش این مشتری"),
                                      ui::ButtonKind::outlined, QStringLiteral("receipt_long"), footer);
        all->setObjectName(QStringLiteral("allOrdersButton"));
        QObject::connect(all, &QPushButton::clicked, footer, [f = on.openAllOrders] { f(); });
        layout->addStretch(1);
        layout->addWidget(all);
        layout->addStretch(1);
        rows.append(footer);
    }
    return listPage(rows, true, nullptr);
}

QWidget* topupsTab(const Json& customer, const Handlers& on)
{
    const Json& topups = json::field(customer, "wallet_topups");
    if (!topups.is_array() || topups.empty())
        return new AppEmptyState(QStringLiteral("درخواست شارژی ثبت نشده."), QStringLiteral("account_balance_wallet"));
    const AppColors& c = AppContext::of(nullptr).colors();
    QList<QWidget*> cards;
    for (const Json& topup : topups) {
        if (!topup.is_object())
            continue;
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("topupCard"));
        card->setProperty("card", true);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(12);
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* status = ui::label(topupStatusLabel(json::field(topup, "status")), ui::TextStyle::titleSmall, card);
        status->setObjectName(QStringLiteral("topupStatus"));
        texts->addWidget(status);
        QLabel* amount = ui::label(AppFormatters::money(customer_record::number(json::field(topup, "amount"))), ui::TextStyle::labelLarge, card);
        amount->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(c.primary.name()));
        texts->addWidget(amount);
        const QString note = json::text(topup, "note").trimmed();
        if (!note.isEmpty())
            texts->addWidget(muted(note, card));
        row->addLayout(texts, 1);
        if (json::text(topup, "status") == QLatin1String("pending")) {
            QToolButton* approve = ui::iconButton(QStringLiteral("check_circle"), QStringLiteral("تأیید"), card);
            approve->setObjectName(QStringLiteral("approveTopupButton"));
            QObject::connect(approve, &QToolButton::clicked, card, [f = on.reviewTopup, topup] { f(topup, true); });
            QToolButton* reject = ui::iconButton(QStringLiteral("cancel"), QStringLiteral("رد"), card);
            reject->setObjectName(QStringLiteral("rejectTopupButton"));
            QObject::connect(reject, &QToolButton::clicked, card, [f = on.reviewTopup, topup] { f(topup, false); });
            on.guard(approve);
            on.guard(reject);
            row->addWidget(approve, 0, Qt::AlignTop);
            row->addWidget(reject, 0, Qt::AlignTop);
        }
        column->addLayout(row);
        const Json& imageUrl = json::field(topup, "receipt_image_url");
        const QString url = json::text(imageUrl.is_null() ? json::field(topup, "receipt_url") : imageUrl).trimmed();
        if (!url.isEmpty())
            column->addWidget(new ReceiptThumb(url, [f = on.openReceipt, url] { f(url); }, card));
        cards.append(card);
    }
    return listPage(cards, false, nullptr);
}

QWidget* transactionsTab(const Json& customer)
{
    const Json& list = json::field(customer, "wallet_transactions");
    if (!list.is_array() || list.empty())
        return new AppEmptyState(QStringLiteral("تراکنشی ثبت نشده."), QStringLiteral("history"));
    const AppColors& c = AppContext::of(nullptr).colors();
    QList<QWidget*> rows;
    for (const Json& tx : list) {
        if (!tx.is_object())
            continue;
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("transactionRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 8, 8, 8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(ui::label(transactionTypeLabel(json::field(tx, "type")), ui::TextStyle::titleSmall, row));
        QStringList lines;
        const QString note = json::text(tx, "note").trimmed();
        if (!note.isEmpty())
            lines << note;
        lines << QStringLiteral("مانده: ") + AppFormatters::money(customer_record::number(json::field(tx, "balance_after")));
        texts->addWidget(muted(lines.join(QLatin1Char('\n')), row));
        layout->addLayout(texts, 1);
        const double amount = customer_record::number(json::field(tx, "amount"));
        QLabel* value = ui::label(signedMoney(amount), ui::TextStyle::titleSmall, row);
        value->setObjectName(QStringLiteral("transactionAmount"));
        value->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg((amount >= 0 ? c.primary : c.error).name()));
        layout->addWidget(value);
        rows.append(row);
    }
    return listPage(rows, true, nullptr);
}

} // namespace orvanta::customer_detail
