// The customer page's summary card (profile and wallet) and loyalty card.
#include "features/customers/customer_detail_sections.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/ui.h"
#include "features/customers/customer_record.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta::customers::customer_detail {

namespace {

// Declared ahead of their definitions because summary() calls both, while their bodies sit in the
// second unnamed namespace below. Both blocks are the same namespace within this source file, so a
// signature changed here must change there too, or the call in summary() finds no definition.
QWidget* profileColumn(const Json& customer, const Handlers& on, QWidget* parent);
QWidget* walletColumn(const Json& customer, bool desktop, const Handlers& on, QWidget* parent);

} // namespace

QLabel* muted(const QString& text, QWidget* parent)
{
    QLabel* label = ui::mutedLabel(text, ui::TextStyle::bodySmall, parent);
    // Wrapping lets long notes and multi-line texts grow downwards instead of forcing the card
    // wider.
    label->setWordWrap(true);
    return label;
}

QStringList metaList(const Json& meta, const char* key)
{
    return customer_record::textList(meta, key);
}

// Reads meta.ai_shopping_memory and yields at most two entries: the trimmed summary, then all
// preferred brands joined into one line. A summary of " likes tea " with brands A and B gives
// "likes tea" and "A، B". memoryBlock() takes an empty result as nothing to show or clear.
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

// The channel label goes in first without a check; name and external id follow only if something
// is left after trimming. Name " Sara " with external id "42" reads as the label, then " · Sara ·
// 42", and a blank name leaves no doubled separator.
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

// The sign is written here and the amount passed on as an absolute value, so a negative amount
// does not carry two signs: -500 becomes U+2212 followed by the money form of 500. Zero counts as
// positive and gets "+".
QString signedMoney(double amount)
{
    return amount >= 0 ? QStringLiteral("+") + AppFormatters::money(amount)
                       : QStringLiteral("\u2212") + AppFormatters::money(std::abs(amount));
}

// Places the two columns side by side on desktop and stacks them with a divider otherwise. The
// card is returned without a parent, so the caller owns it until it is put into a layout or given
// a parent.
QWidget* summary(const Json& customer, bool desktop, const Handlers& on)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("customerSummary"));
    card->setProperty("card", true);
    // The cast gives both branches a common type; QHBoxLayout* and QVBoxLayout* do not convert to
    // each other, so the conditional would not compile without it.
    QBoxLayout* layout = desktop ? static_cast<QBoxLayout*>(new QHBoxLayout(card)) : new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(24);
    // The stretch factors 3 and 2 split the desktop width roughly 60 to 40. In the stacked form
    // the factor would act on height, so it is 0 there and each column keeps the height of its
    // content.
    layout->addWidget(profileColumn(customer, on, card), desktop ? 3 : 0, Qt::AlignTop);
    if (!desktop)
        layout->addWidget(ui::divider(card));
    layout->addWidget(walletColumn(customer, desktop, on, card), desktop ? 2 : 0, Qt::AlignTop);
    return card;
}

namespace {

// Returns nullptr when the customer has no person object, and the caller must test for that. A
// person without usable identities still gets a block, holding only the link button.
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
            // Entries that are not objects are skipped, so the heading below depends on the lines
            // really built and not on the length of the array.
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
    // The caption follows the list above: with no identity shown it offers to link one from
    // another channel, otherwise to link a further one.
    QPushButton* link = ui::button(lines.isEmpty() ? QStringLiteral("وصل کردن هویت کانال دیگر") : QStringLiteral("وصل کردن هویت دیگر"),
                                   ui::ButtonKind::text, QStringLiteral("link"), block);
    link->setObjectName(QStringLiteral("linkIdentityButton"));
    // The handler is copied into the lambda because the reference "on" need not outlive this call,
    // while the click comes later. Passing block as the context object drops the connection when
    // the block is destroyed. The other buttons here are wired in the same way.
    QObject::connect(link, &QPushButton::clicked, block, [f = on.linkIdentity] { f(); });
    on.guard(link);
    column->addWidget(link, 0, Qt::AlignLeading);
    return block;
}

// Unlike identityBlock() this never returns nullptr: a customer without memory gets a placeholder
// line. The language is read once while building, so a language change shows only after the block
// is built again.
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
    // The button is offered only when memoryLines() found content, so a customer with the
    // placeholder text has nothing to press.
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

// Uses the number in three forms: formatted for display, as a URI for calling, and as passed in
// for copying. The caller has already trimmed it and made sure it is not empty.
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
    // An empty URI means the number cannot be dialled, so the call button is left out while the
    // text and the copy button stay.
    if (!uri.isEmpty()) {
        QToolButton* call = ui::iconButton(QStringLiteral("call"), QStringLiteral("تماس تلفنی"), row);
        call->setObjectName(QStringLiteral("callButton"));
        QObject::connect(call, &QToolButton::clicked, row, [f = on.call, uri] { f(uri); });
        layout->addWidget(call);
    }
    QToolButton* copy = ui::iconButton(QStringLiteral("content_copy"), QStringLiteral("کپی شماره"), row);
    copy->setObjectName(QStringLiteral("copyPhoneButton"));
    // Copies the stored number rather than the label's text, so display formatting does not end up
    // on the clipboard.
    QObject::connect(copy, &QToolButton::clicked, row, [f = on.copy, phone] { f(phone, QStringLiteral("شماره تماس کپی شد")); });
    layout->addWidget(copy);
    layout->addStretch(1);
    return row;
}

// Builds the column from top to bottom in the order of the code. Phone, notes, external id and the
// contact list are left out when blank; name, facts and memory are always present.
QWidget* profileColumn(const Json& customer, const Handlers& on, QWidget* parent)
{
    // Colour names are written into the style sheets as fixed text, so these widgets keep the
    // palette of the moment they were built until the page is rendered anew.
    const AppColors& c = AppContext::of(parent).colors();
    auto* profile = new QWidget(parent);
    profile->setObjectName(QStringLiteral("profileColumn"));
    auto* column = new QVBoxLayout(profile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    // Created without a parent; addLayout() below hands it to the column, which then owns it. The
    // widgets inside belong to profile from the start.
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
    // A total of zero or below is not shown, so a customer without purchases has only the channel
    // and the order count in this row.
    if (spent > 0) {
        QLabel* total = ui::label(QStringLiteral("· مجموع خرید: ") + AppFormatters::money(spent), ui::TextStyle::bodySmall, profile);
        total->setObjectName(QStringLiteral("totalSpent"));
        // The amount and its unit stay on one line.
        total->setWordWrap(false);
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
        // The rule names the object because QLabel derives from QFrame: a plain QFrame selector
        // would draw the same border and background around the icon and the text inside the box.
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
        // Only the shown text has its digits converted, and only in Persian; the record keeps the
        // id as it came.
        QLabel* id = muted(QStringLiteral("شناسه: ") + (AppFormatters::isFa() ? AppFormatters::toFaDigits(externalId) : externalId), profile);
        id->setObjectName(QStringLiteral("externalId"));
        column->addWidget(id);
    }
    if (QWidget* identities = identityBlock(customer, on, profile))
        column->addWidget(identities);
    column->addWidget(memoryBlock(customer, on, profile));

    const Json& meta = json::field(customer, "meta");
    // Phones, addresses and recipients share one flat list in that order. Two phones, one address
    // and one recipient give four lines behind a single toggle, and an empty list leaves out the
    // toggle as well.
    QStringList entries;
    for (const QString& phoneEntry : metaList(meta, "phones"))
        entries << AppFormatters::phoneDisplay(phoneEntry);
    entries << metaList(meta, "addresses");
    for (const QString& recipient : metaList(meta, "recipient_names"))
        entries << QStringLiteral("گیرنده: ") + recipient;
    if (!entries.isEmpty()) {
        QPushButton* toggle = ui::button(QStringLiteral("شماره\u200Cها و آدرس\u200Cها"), ui::ButtonKind::text, QStringLiteral("expand_more"), profile);
        toggle->setObjectName(QStringLiteral("metaToggle"));
        // Needed for the toggled signal used below: a button that is not checkable never changes
        // its checked state on a click.
        toggle->setCheckable(true);
        auto* list = new QWidget(profile);
        list->setObjectName(QStringLiteral("metaEntries"));
        auto* lines = new QVBoxLayout(list);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        for (const QString& entry : entries)
            lines->addWidget(ui::label(entry, ui::TextStyle::bodyMedium, list));
        // Hidden to match the toggle, which starts unchecked. From then on the checked state is
        // passed straight to setVisible(), so the two stay in step.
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
    // Qt mirrors left and right in right-to-left layouts; AlignAbsolute turns that off, so these
    // are physical sides: left on desktop, right in the stacked form. Without the flag the caption
    // and the balance would change sides with the layout direction.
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
    // Both wallet buttons share one handler, and the flag tells them apart: true credits, false
    // debits.
    QObject::connect(credit, &QPushButton::clicked, wallet, [f = on.adjustWallet] { f(true); });
    QPushButton* debit = ui::button(QStringLiteral("کسر"), ui::ButtonKind::outlined, QStringLiteral("remove"), wallet);
    debit->setObjectName(QStringLiteral("walletDebitButton"));
    QObject::connect(debit, &QPushButton::clicked, wallet, [f = on.adjustWallet] { f(false); });
    // Both buttons are registered, so a running change blocks the opposite adjustment as well as a
    // repeat of the same one.
    on.guard(credit);
    on.guard(debit);
    buttons->addWidget(credit, 1);
    buttons->addWidget(debit, 1);
    column->addLayout(buttons);
    // Calling an empty std::function throws, so the button exists only when there is a handler
    // behind it.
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

// Builds the card from the loyalty standing, with defaults where the tier lacks a name or a
// percentage. Like summary() it returns a widget without a parent, which is also why the palette
// is asked for with nullptr.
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
    // A number as the page's digits; a text the backend sent is shown as it came.
    const Json& rawPercent = json::field(tier, "percent");
    QString percent = rawPercent.is_number() ? AppFormatters::integer(json::number(rawPercent).value_or(0)) : json::text(tier, "percent");
    // Keeps the chip from showing a bare percent sign: with no usable value it reads 0. A numeric
    // 5 is formatted as 5, and a text such as "7.5" passes through unchanged.
    if (percent.isEmpty())
        percent = AppFormatters::integer(0);
    auto* head = new QHBoxLayout;
    QLabel* star = new QLabel(card);
    // The star and the chip use fixed colours instead of the palette, so they look the same in
    // every theme. QColor ignores the alpha part of such a number and makes it opaque.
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
    // Captures the bare code, so the caption in front of it on the label is not copied along.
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
    // Only a positive debt raises the warning box; zero or a negative value leaves the card
    // without it.
    if (debt > 0) {
        auto* box = new QFrame(card);
        box->setObjectName(QStringLiteral("debtBox"));
        // The first rule is tied to the box by its object name, while the second is meant to reach
        // the labels inside it and gives them the colour that goes with the error background.
        box->setStyleSheet(QStringLiteral("QFrame#debtBox { background-color: %1; border-radius: 8px; } QLabel { color: %2; }")
                               .arg(c.errorContainer.name(), c.onErrorContainer.name()));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(10, 8, 10, 8);
        QLabel* icon = new QLabel(box);
        // A style sheet's text colour does not tint a pixmap, so the icon is given the same colour
        // explicitly.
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

} // namespace orvanta::customers::customer_detail
