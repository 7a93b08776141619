// The customer page's writes: profile, identity link, memory, wallet and
// top-up reviews. Dialogs that send stay open with the input and the error
// until the backend took it.
#include "features/customers/customer_detail_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/page_actions.h"
#include "features/customers/customer_record.h"
#include "features/customers/link_identity_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace orvanta::customers {

namespace {

// The edit is a child of the dialog, so the returned pointer is good only as long as the dialog
// lives. The submit handlers below keep such pointers and read the text when the user confirms,
// not when the field is made.
QLineEdit* field(AppDialog* dialog, const QString& label, const QString& text, const QString& objectName)
{
    dialog->body()->addWidget(ui::fieldLabel(label, dialog));
    auto* edit = new QLineEdit(text, dialog);
    edit->setObjectName(objectName);
    dialog->body()->addWidget(edit);
    return edit;
}

// Digits typed in Persian or Arabic are as good as ASCII ones.
QRegularExpressionValidator* digitsValidator(const QString& extra, QObject* parent)
{
    // The extra characters land inside the bracket, so they are accepted at any position: with "+"
    // the text "09+12" can still be typed, and editCustomer() checks the place of the sign on
    // submit. A "]" or "-" passed here would change the pattern itself. The star lets an empty
    // field through, so a required value has to be checked by the caller.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9\u06F0-\u06F9\u0660-\u0669") + extra + QStringLiteral("]*$")),
                                           parent);
}

// A message of spaces only counts as missing, so the user is not shown an empty notice.
QString messageOr(const Json& answer, const QString& fallback)
{
    const QString message = json::text(answer, "message").trimmed();
    return message.isEmpty() ? fallback : message;
}

// The path is taken by value because the coroutine suspends on the request: a reference to a
// caller's temporary could be gone when it resumes. The client is only referenced and must outlive
// the call.
QCoro::Task<Json> readCustomer(ApiClient& api, QString path)
{
    co_return answer::dataObject(co_await api.get(path));
}

// A credit or debit whose answer was lost: a transaction of its type, amount
// and note that the wallet did not hold before (told apart by the balance
// after it, which two such transactions never share).
QCoro::Task<std::optional<Json>> findWalletChange(ApiClient& api, QString path, Json before, Json sent)
{
    const Json customer = co_await readCustomer(api, path);
    const Json& after = json::field(customer, "wallet_transactions");
    // The sign of a listed amount is ignored and the type tells the direction: a debit sent as
    // 5000 matches an entry of 5000 as well as one of -5000. The sent amount carries no sign, so
    // it is compared as it is.
    const auto isSent = [&](const Json& transaction) {
        return json::text(transaction, "type") == json::text(sent, "type")
               && std::abs(customer_record::number(json::field(transaction, "amount"))) == customer_record::number(json::field(sent, "amount"))
               && answer::sameText(json::field(transaction, "note"), json::text(sent, "note"));
    };
    // Two credits of 5000 with the same note on a wallet of 10000 end at balances of 15000 and
    // 20000, so their keys differ and the second is not taken for the first.
    const auto key = [](const Json& transaction) {
        return Json::array({json::field(transaction, "type"), json::field(transaction, "amount"), json::field(transaction, "balance_after"),
                            json::field(transaction, "note")});
    };
    // A customer whose transactions are not a list counts as having none, so nothing new is found
    // there instead of the lookup failing on the type.
    co_return answer::sighting(answer::newSince(before, after.is_array() ? after : Json::array(), isSent, key)).answer();
}

// A review whose answer was lost: the request's status says whether it landed.
QCoro::Task<std::optional<Json>> findReview(ApiClient& api, QString path, qint64 topupId, bool approve)
{
    // The customer is read afresh, since the page's own record dates from before the review was
    // sent.
    const Json customer = co_await readCustomer(api, path);
    const Json& topups = json::field(customer, "wallet_topups");
    const std::optional<Json> topup =
        answer::sighting(answer::matching(topups.is_array() ? topups : Json::array(),
                                          [&](const Json& t) { return json::readId(json::field(t, "id")) == topupId; }))
            .found();
    // A top-up that was not found leaves the status empty. It then matches neither test below and
    // ends as undecided, not as "did not land".
    const QString status = topup ? json::text(*topup, "status") : QString();
    // With approve set, "approved" gives the record as the answer, "pending" gives nullopt because
    // the review has not landed, and "rejected" falls through to the undecided end.
    if (status == (approve ? QLatin1String("approved") : QLatin1String("rejected")))
        co_return answer::recordAnswer(*topup);
    if (status == QLatin1String("pending"))
        co_return std::nullopt;
    // Gone, or settled the other way by someone else: not this review's to tell.
    answer::cannotTell();
}

} // namespace

// Saves name, phone and note from a dialog. The submit handler runs while this coroutine waits in
// exec(), puts the returned record into a local of this frame, and the page takes it over only
// once the dialog was accepted.
OwnedTask<> CustomerDetailPage::editCustomer()
{
    if (!m_customer)
        co_return;
    // The page stays busy while the dialog is open.
    const BusyScope busy = actions().hold();
    // When the hold is not granted, the dialog does not open at all, so no input is typed that
    // could not be sent.
    if (!busy)
        co_return;
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("customerProfileDialog"), QStringLiteral("ویرایش مشخصات مشتری")));
    QLineEdit* name = field(dialog.get(), QStringLiteral("نام و نام خانوادگی"), json::text(*m_customer, "name"), QStringLiteral("profileName"));
    name->setPlaceholderText(QStringLiteral("نام مشتری را وارد کنید"));
    QLineEdit* phone = field(dialog.get(), QStringLiteral("شماره تماس"), json::text(*m_customer, "phone"), QStringLiteral("profilePhone"));
    phone->setPlaceholderText(QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹"));
    phone->setValidator(digitsValidator(QStringLiteral("+"), phone));
    // The page's language runs right to left; without this the leading "+" of a number would be
    // drawn at the wrong end.
    phone->setLayoutDirection(Qt::LeftToRight);
    dialog->body()->addWidget(ui::fieldLabel(QStringLiteral("یادداشت داخلی (خصوصی برای فروشگاه)"), dialog.get()));
    auto* notes = new QPlainTextEdit(json::text(*m_customer, "admin_notes"), dialog.get());
    notes->setObjectName(QStringLiteral("profileNotes"));
    notes->setPlaceholderText(QStringLiteral("توضیحات و یادداشت\u200Cهای مربوط به مشتری..."));
    notes->setFixedHeight(90);
    dialog->body()->addWidget(notes);
    dialog->addConfirmActions(QStringLiteral("ذخیره تغییرات"));
    // Declared outside the handler so it survives the dialog's closing. It stays empty when the
    // answer carried no record, which is how the end of the method tells the two cases apart.
    std::optional<Json> updated;
    dialog->setSubmit([this, name, phone, notes, &updated, &busy](AppDialog* d) -> OwnedTask<bool> {
        // Sent with ASCII digits, whatever digits were typed.
        const QString digits = AppFormatters::toEnDigits(phone->text().trimmed());
        static const QRegularExpression phoneForm(QStringLiteral("^\\+?[0-9]*$"));
        // Checked on the converted text, so the ASCII-only pattern also covers Persian and Arabic
        // input: "۰۹۱۲" arrives as "0912" and passes, while "09+12" is refused. An empty number
        // passes and is sent as empty text.
        if (!phoneForm.match(digits).hasMatch()) {
            d->showError(QStringLiteral("شماره تماس فقط رقم و + ابتدای آن را می\u200Cپذیرد."));
            co_return false;
        }
        // The note is sent as "notes" although the record holds it as "admin_notes". The three
        // fields go out on each save, changed or not.
        const Json body{{"name", name->text().trimmed().toStdString()},
                        {"phone", digits.toStdString()},
                        {"notes", notes->toPlainText().trimmed().toStdString()}};
        // The scope already held is handed to run(), because the page is busy through this very
        // dialog. A failure is reported to the dialog, and the false returned below keeps it open
        // with the input.
        const std::optional<Json> answer = co_await actions().run(
            {.request = [this, body] { return m_session.api().patch(path(), body); }, .reload = false, .onFailure = d->failureHandler()}, busy);
        if (!answer)
            co_return false;
        // An answer without the record reloads the page.
        if (const Json& record = json::field(*answer, "data"); record.is_object())
            updated = record;
        else
            launch(this, load(LoadMode::background));
        co_return true;
    });
    // An accepted dialog without a record also ends here: the background load was started by the
    // handler and brings the new values.
    if (co_await dialog.exec() != QDialog::Accepted || !updated)
        co_return;
    // The answer is the record: no reload.
    m_customer = std::move(*updated);
    // Rebuilds the sections from the new record and, through refreshBar(), the page title, which
    // may show a changed name.
    render();
    showSnack(QStringLiteral("مشخصات مشتری به\u200Cروزرسانی شد."));
}

// Leaving the sheet without a choice ends here before any request. Otherwise the chosen id is
// posted as "customer_id" to the "/link" path of the customer shown on this page.
OwnedTask<> CustomerDetailPage::linkIdentity()
{
    const std::optional<qint64> chosen = co_await showLinkIdentitySheet(this, m_id, m_session);
    if (!chosen)
        co_return;
    co_await actions().run({.request = [this, id = *chosen] {
                                return m_session.api().post(path(QStringLiteral("/link")), Json{{"customer_id", id}});
                            },
                            .successText = QStringLiteral("هویت وصل شد"),
                            .preferAnswerMessage = true});
}

OwnedTask<> CustomerDetailPage::clearMemory()
{
    // Read once, so the question and the success text are in the same language even if it changes
    // while the dialog is open.
    const bool fa = AppFormatters::isFa();
    {
        // It cannot be undone: ask first.
        ScopedDialog<AppDialog> confirm(new AppDialog(this, QStringLiteral("clearMemoryDialog"),
                                                      fa ? QStringLiteral("پاک کردن حافظه") : QStringLiteral("Clear memory")));
        confirm->addText(fa ? QStringLiteral("حافظه خرید دستیار برای این مشتری پاک می\u200Cشود و برگشت\u200Cپذیر نیست.")
                            : QStringLiteral("The assistant's shopping memory of this customer will be deleted. This cannot be undone."));
        confirm->addConfirmActions(fa ? QStringLiteral("پاک کردن") : QStringLiteral("Clear"));
        // Leaving the block destroys the dialog, so it is gone before the request starts.
        if (co_await confirm.exec() != QDialog::Accepted)
            co_return;
    }
    co_await actions().run({.request = [this] { return m_session.api().del(path(QStringLiteral("/ai-shopping-memory"))); },
                            .successText = fa ? QStringLiteral("حافظه پاک شد") : QStringLiteral("Memory cleared")});
}

// Credits or debits the wallet through one dialog. The page is held from before the dialog opens
// until the reload at the end is done, so no other action gets in between with an outdated
// balance.
OwnedTask<> CustomerDetailPage::adjustWallet(bool credit)
{
    const BusyScope busy = actions().hold();
    if (!busy)
        co_return;
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("walletDialog"),
                                                 credit ? QStringLiteral("شارژ کیف پول") : QStringLiteral("کسر از کیف پول")));
    dialog->setLayoutDirection(Qt::RightToLeft);
    QLineEdit* amount = field(dialog.get(), QStringLiteral("مبلغ (تومان)"), {}, QStringLiteral("walletAmount"));
    amount->setValidator(digitsValidator({}, amount));
    amount->setFocus();
    QLineEdit* note = field(dialog.get(), QStringLiteral("یادداشت (اختیاری)"), {}, QStringLiteral("walletNote"));
    dialog->addConfirmActions(QStringLiteral("ثبت"));
    QString message;
    dialog->setSubmit([this, amount, note, credit, &message, &busy](AppDialog* d) -> OwnedTask<bool> {
        // Text that gives no whole amount, such as an empty field, which the validator lets
        // through, stops here: nothing is sent and the dialog stays open.
        const std::optional<qint64> value = customer_record::wholeToman(amount->text());
        if (!value) {
            d->showError(QStringLiteral("مبلغ معتبر وارد کنید."));
            co_return false;
        }
        // The field accepts digits only, so the direction travels in the type: taking off 5000 is
        // sent as amount 5000 with type "debit".
        Json body{{"amount", *value}, {"type", credit ? "credit" : "debit"}};
        const QString text = note->text().trimmed();
        if (!text.isEmpty())
            body["note"] = text.toStdString();
        // A wallet change adds to the balance: it goes out once. Without the
        // customer read, what is new cannot be told.
        Json before;
        // Taken before the request goes out, since findWalletChange() compares against it. Null
        // stands for a customer never read, an empty list for one without transactions, and the
        // two must not be mixed up.
        if (m_customer) {
            before = json::field(*m_customer, "wallet_transactions");
            if (!before.is_array())
                before = Json::array();
        }
        // The lookup holds its own copies of the path, the earlier transactions and the body, so
        // it depends neither on the handler's locals nor on the dialog's fields.
        const std::optional<Json> answer = co_await actions().run(
            {.request = [this, body] { return m_session.api().post(path(QStringLiteral("/wallet")), body); },
             .reload = false,
             .onFailure = d->failureHandler(),
             .lookup = [api = &m_session.api(), customer = path(), before, body] { return findWalletChange(*api, customer, before, body); },
             // A credit or debit after one whose outcome is not known looks
             // for that one first: another amount typed since is not sent
             // while the earlier one may have landed.
             .writeKey = QStringLiteral("wallet"),
             .sent = body},
            busy);
        if (!answer)
            co_return false;
        message = messageOr(*answer, QStringLiteral("ثبت شد"));
        co_return true;
    });
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    // Reloads before the notice, so the new balance is on the page when the message appears. The
    // request itself asked for no reload, as this one follows once the dialog is accepted.
    co_await load(LoadMode::background);
    showSnack(message);
}

// Approves or rejects one top-up request. The record is taken by value, because the dialog
// suspends the coroutine and the caller's reference may not last that long.
OwnedTask<> CustomerDetailPage::reviewTopup(Json topup, bool approve)
{
    // Without a readable id there is no address to send the review to, so nothing opens.
    const std::optional<qint64> topupId = json::readId(json::field(topup, "id"));
    if (!topupId)
        co_return;
    const BusyScope busy = actions().hold();
    if (!busy)
        co_return;
    const QString base = path(QStringLiteral("/wallet/topups/")) + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(*topupId)));
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("topupReviewDialog"),
                                                 approve ? QStringLiteral("تأیید شارژ کیف پول") : QStringLiteral("رد درخواست شارژ")));
    // Stays null when approving, and the submit handler relies on that to know there is no reason
    // to read.
    QLineEdit* reason = nullptr;
    if (approve) {
        dialog->addText(QStringLiteral("آیا از تأیید و واریز مبلغ ") + AppFormatters::money(customer_record::number(json::field(topup, "amount")))
                        + QStringLiteral(" به کیف پول مشتری اطمینان دارید؟"));
        dialog->addConfirmActions(QStringLiteral("تأیید شارژ"));
    } else {
        dialog->addText(QStringLiteral("آیا از رد این درخواست شارژ اطمینان دارید؟"));
        reason = field(dialog.get(), QStringLiteral("علت رد (اختیاری)"), {}, QStringLiteral("rejectReason"));
        reason->setPlaceholderText(QStringLiteral("دلیل عدم تأیید فیش یا پرداخت..."));
        dialog->addConfirmActions(QStringLiteral("رد درخواست"));
    }
    QString message;
    dialog->setSubmit([this, base, approve, reason, topupId = *topupId, &message, &busy](AppDialog* d) -> OwnedTask<bool> {
        // A blank reason leaves the body unset, so the request goes out without a note instead of
        // with an empty one.
        std::optional<Json> body;
        if (reason && !reason->text().trimmed().isEmpty())
            body = Json{{"note", reason->text().trimmed().toStdString()}};
        // For customer 12 and top-up 7, an approval goes to
        // "/customers/12/wallet/topups/7/approve".
        const QString target = base + (approve ? QStringLiteral("/approve") : QStringLiteral("/reject"));
        // The write key carries the top-up's id, so a review with an unknown outcome concerns that
        // request alone, whereas wallet changes share one key. The sent value includes the
        // direction, which keeps an approval and a rejection of the same request apart.
        const std::optional<Json> answer = co_await actions().run(
            {.request = [this, target, body] { return m_session.api().post(target, body); },
             .reload = false,
             .onFailure = d->failureHandler(),
             .lookup = [api = &m_session.api(), customer = path(), topupId, approve] { return findReview(*api, customer, topupId, approve); },
             .writeKey = QStringLiteral("topup ") + QString::number(topupId),
             .sent = Json{{"approve", approve}, {"body", body.value_or(Json())}}},
            busy);
        if (!answer)
            co_return false;
        message = messageOr(*answer, QStringLiteral("ثبت شد"));
        co_return true;
    });
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    // The reload brings the request's new status along with the wallet, before the notice is
    // shown.
    co_await load(LoadMode::background);
    showSnack(message);
}

} // namespace orvanta::customers
