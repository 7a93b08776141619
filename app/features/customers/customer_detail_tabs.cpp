/*
 * Builds the contents of the three customer tabs from the customer record. Each tab function
 * checks its array first and returns an empty-state widget if there is nothing in it; otherwise it
 * makes one parentless widget per entry and hands the list to listPage(), which adopts them into a
 * scrolling column. The result has no parent either, so the caller must take ownership. Nothing
 * here changes the record: clicks go out through copies of the Handlers callbacks, and the widgets
 * show the data as it was when they were built.
 */
#include "features/customers/customer_detail_sections.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/app_labels.h"
#include "core/widgets/app_cached_image.h"
#include "core/widgets/card_clicks.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/page_scroll_area.h"
#include "core/widgets/ui.h"
#include "features/customers/customer_record.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

// The customer page's three tabs: orders, wallet top-ups and wallet transactions.
namespace orvanta::customers::customer_detail {

namespace {

// A receipt image that opens the viewer when clicked.
class ReceiptThumb final : public QFrame
{
public:
    ReceiptThumb(const QString& url, std::function<void()> onOpen, QWidget* parent)
        : QFrame(parent)
        , m_onOpen(std::move(onOpen))
    {
        // Must match the name in the style sheet below, which is limited to this frame so that
        // labels inside, being QFrames too, do not pick up its background.
        setObjectName(QStringLiteral("topupReceipt"));
        setCursor(Qt::PointingHandCursor);
        ui::takeClicksAnywhere(this);
        const AppColors& c = AppContext::of(parent).colors();
        setStyleSheet(QStringLiteral("QFrame#topupReceipt { background-color: %1; border-radius: 12px; }")
                          .arg(c.surfaceContainerHighest.name()));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        CachedImageOptions options;
        // Cover fills the whole area and crops what does not fit, so tall receipts and wide ones
        // take the same 200 pixels of height in the card.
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
    // Acts on release, not on press. Qt sends the release to the widget that took the press, so
    // the rect() test lets the user cancel by dragging off the image. The base class is called
    // after the callback, so the callback must not delete this widget directly.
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
// Takes over the rows, which must come without an owner of their own, and returns the scroll area.
// The tabs pass nullptr as parent, so padding and gutter are then looked up without a widget.
QWidget* listPage(const QList<QWidget*>& rows, bool dividers, QWidget* parent)
{
    auto* scroll = new PageScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    const QMargins padding = AppSpacing::pagePadding(parent);
    column->setContentsMargins(padding);
    // Divided rows sit flush against their lines; without dividers the gutter is what separates
    // the cards.
    column->setSpacing(dividers ? 0 : AppSpacing::gutter(parent));
    for (int i = 0; i < rows.size(); ++i) {
        // Dividers go between rows only: three rows get two, with none above the first or below
        // the last.
        if (dividers && i > 0)
            column->addWidget(ui::divider(inner));
        rows[i]->setParent(inner);
        column->addWidget(rows[i]);
    }
    // The inner widget is stretched to the height of the viewport, and this takes up the spare
    // room so that a short list stays at the top.
    column->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

} // namespace

// Null gives a dash and the three known codes their label. Any other code is returned as it came,
// so "expired" would be shown as "expired" instead of vanishing.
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

// Follows the same pattern as topupStatusLabel(), with four known codes. The label has no say in
// the sign or colour of a transaction; those come from the amount.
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
QWidget* ordersTab(const Json& customer, const Handlers& on)
{
    const Json& orders = json::field(customer, "orders");
    const qint64 listed = orders.is_array() ? static_cast<qint64>(orders.size()) : 0;
    if (listed == 0)
        return new AppEmptyState(QStringLiteral("سفارشی ثبت نشده."), QStringLiteral("receipt_long"));
    const Json& countValue = json::field(customer, "orders_count");
    // Without a stored count the listed number stands in, which makes the footer test below false.
    // With 5 orders listed and a count of 12, the footer appears and names 12.
    const qint64 count = countValue.is_null() ? listed : customer_record::count(countValue);
    const AppColors& c = AppContext::of(nullptr).colors();
    QList<QWidget*> rows;
    for (const Json& order : orders) {
        const qint64 id = customer_record::count(json::field(order, "id"));
        auto* row = new QPushButton;
        row->setObjectName(QStringLiteral("customerOrderRow"));
        row->setProperty("variant", QStringLiteral("text"));
        row->setCursor(Qt::PointingHandCursor);
        // A push button takes its size from its own text and icon, not from a layout placed inside
        // it, so without this height the two lines of text would be squeezed.
        row->setMinimumHeight(56);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 4, 8, 4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(ui::label(QStringLiteral("سفارش #") + AppFormatters::plainNumber(id), ui::TextStyle::titleSmall, row));
        texts->addWidget(muted(AppFormatters::joined({AppLabels::orderStatus(json::field(order, "status")),
                                                     AppFormatters::jalaliFromIso(json::field(order, "created_at"))}),
                               row));
        layout->addLayout(texts, 1);
        QLabel* total = ui::label(AppFormatters::money(customer_record::number(json::field(order, "total"))), ui::TextStyle::labelLarge, row);
        total->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(c.primary.name()));
        layout->addWidget(total);
        // Lets presses over the texts reach the button, so the whole row acts as one target. The
        // loop has to come after the last label is added, since it finds only the labels that
        // already exist.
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
        // The footer is passed on as an ordinary row, so it also gets a divider above it.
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
        // Compares the raw code, not the translated label. Once a request is approved or rejected,
        // its card has no review buttons.
        if (json::text(topup, "status") == QLatin1String("pending")) {
            QToolButton* approve = ui::iconButton(QStringLiteral("check_circle"), QStringLiteral("تأیید"), card);
            approve->setObjectName(QStringLiteral("approveTopupButton"));
            // Each button keeps its own copy of the request, because the loop reference points
            // into a record that may be gone by the time of the click.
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
        // The image address is preferred, and receipt_url is read only when that field is null. If
        // the chosen text is blank, the card has no thumbnail.
        const QString url = json::text(imageUrl.is_null() ? json::field(topup, "receipt_url") : imageUrl).trimmed();
        if (!url.isEmpty())
            column->addWidget(new ReceiptThumb(url, [f = on.openReceipt, url] { f(url); }, card));
        cards.append(card);
    }
    return listPage(cards, false, nullptr);
}

// Needs no handlers because its rows offer no actions.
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
        // The balance after the transaction is shown in each row, with the note on its own line
        // above it when there is one.
        lines << QStringLiteral("مانده: ") + AppFormatters::money(customer_record::number(json::field(tx, "balance_after")));
        texts->addWidget(muted(lines.join(QLatin1Char('\n')), row));
        layout->addLayout(texts, 1);
        const double amount = customer_record::number(json::field(tx, "amount"));
        QLabel* value = ui::label(signedMoney(amount), ui::TextStyle::titleSmall, row);
        value->setObjectName(QStringLiteral("transactionAmount"));
        // Uses the same boundary as signedMoney(), so sign and colour agree: -2000 gets a minus
        // and the error colour, while 0 gets a plus and the primary colour.
        value->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg((amount >= 0 ? c.primary : c.error).name()));
        layout->addWidget(value);
        rows.append(row);
    }
    return listPage(rows, true, nullptr);
}

} // namespace orvanta::customers::customer_detail
