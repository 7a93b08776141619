// The order detail's writes and the dialogs that ask for them.
#include "features/orders/order_detail_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/customer_message_dialog.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/text_direction.h"
#include "features/orders/order_detail_sections.h"
#include "features/orders/order_record.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace orvanta::orders {

namespace {

// Builds a multi-line field of fixed height. Tab moves on to the next control instead of inserting
// a tab character. With a line spacing of 20 and 4 lines, the height is 80 plus twice the field
// padding plus 4.
QPlainTextEdit* noteField(const QString& objectName, const QString& text, int lines, QWidget* parent)
{
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(objectName);
    field->setTabChangesFocus(true);
    followTypedDirection(field);
    field->setPlainText(text);
    field->setFixedHeight(field->fontMetrics().lineSpacing() * lines + 2 * AppTheme::fieldPadding + 4);
    return field;
}

// Chips that fill the cancel reason with a common one.
QWidget* reasonChips(QLineEdit* field, QWidget* parent)
{
    auto* chips = new QWidget(parent);
    auto* flow = new FlowLayout(chips, 6, 6);
    const QStringList reasons = {QStringLiteral("انصراف خریدار"), QStringLiteral("عدم پرداخت در مهلت مقرر"),
                                 QStringLiteral("ناموجودی کالا در انبار"), QStringLiteral("شماره تماس یا آدرس نامعتبر"),
                                 QStringLiteral("ثبت تکراری سفارش")};
    for (const QString& text : reasons) {
        QPushButton* chip = ui::button(text, ui::ButtonKind::outlined, {}, chips);
        chip->setObjectName(QStringLiteral("reasonChip"));
        chip->setStyleSheet(QStringLiteral("QPushButton { min-height: 28px; min-width: 0px; padding: 0px 10px; font-size: 12px; }"));
        // A chip replaces whatever was typed rather than adding to it, and the text can still be
        // edited afterwards. The field is the connection's context, so the handler ends with it.
        QObject::connect(chip, &QPushButton::clicked, field, [field, text] { field->setText(text); });
        flow->addWidget(chip);
    }
    return chips;
}

// A confirmation with two answers: 1 for the first button, 0 for cancel.
AppDialog* askDialog(QWidget* parent, const QString& name, const QString& title, const QString& text, const QString& yes,
                    const QString& yesName)
{
    auto* dialog = new AppDialog(parent, name, title);
    dialog->addText(text);
    // Callers go on only when the result is 1, so every other way out counts as a no.
    dialog->addButton(yes, ui::ButtonKind::filled, 1, yesName);
    dialog->addButton(QStringLiteral("انصراف"), ui::ButtonKind::text, 0, QStringLiteral("cancelButton"));
    dialog->finishButtons();
    return dialog;
}

// Returns a reference into the order, so the order must outlive it. The static empty array gives
// the fallback a lifetime of its own.
const Json& staffMessages(const Json& order)
{
    static const Json none = Json::array();
    const Json& messages = json::field(order, "staff_messages");
    return messages.is_array() ? messages : none;
}

// A message without a kind counts as "custom", so findMessage() still recognises it as one written
// by hand.
QString kindOf(const Json& message)
{
    const QString kind = json::text(message, "kind");
    return kind.isEmpty() ? QStringLiteral("custom") : kind;
}

// What makes two entries the same message when the lists before and after a write are compared.
// "delivered" is left out on purpose of the key: a message whose delivery state changed in the
// meantime is still the old one, not a new one.
Json messageKey(const Json& message)
{
    return Json::array({json::field(message, "kind"), json::field(message, "body"), json::field(message, "at"), json::field(message, "has_photo")});
}

// A message to the customer whose answer was lost: one of the order's
// messages, of its kind and text (and with a photo or without, as sent),
// that the order did not hold before. Found, the order read is the answer.
QCoro::Task<std::optional<Json>> findMessage(ApiClient& api, QString path, Json before, QString body, bool photo)
{
    // The path, the earlier messages and the text are parameters by value because this coroutine
    // suspends here, and references to a caller's temporaries would dangle.
    const Json order = answer::dataObject(co_await api.get(path));
    const auto isSent = [&](const Json& message) {
        const Json& hasPhoto = json::field(message, "has_photo");
        // The photo flag can only rule a message out when it is a boolean. If the order does not
        // state it, kind and text decide alone.
        return kindOf(message) == QLatin1String("custom") && answer::sameText(json::field(message, "body"), body)
               && (!hasPhoto.is_boolean() || hasPhoto.get<bool>() == photo);
    };
    const std::optional<Json> message = answer::sighting(answer::newSince(before, staffMessages(order), isSent, messageKey)).found();
    if (!message)
        co_return std::nullopt;
    // Whether it reached the customer, as the order tells it.
    Json reply = answer::recordAnswer(order);
    // Copied from the message to the top level, where sendCustomerMessage() looks for it in a
    // normal answer as well.
    reply["delivered"] = json::field(*message, "delivered");
    co_return reply;
}

// A tracking code whose answer was lost: the order holds it; told to the
// customer, a tracking message came with it (a code sent again unchanged
// has only that to show).
QCoro::Task<std::optional<Json>> findTracking(ApiClient& api, QString path, Json before, QString code, bool notify)
{
    const Json order = answer::dataObject(co_await api.get(path));
    // A different code in the order means this write is not to be seen there, whatever messages it
    // holds.
    if (json::text(order, "tracking_code").trimmed() != code)
        co_return std::nullopt;
    // If the order held "A" and now holds "B", the code alone proves the write. If it held "B"
    // already, a resend with notify needs a new tracking message as proof; without notify, the
    // matching code is enough.
    const bool changed = json::text(before, "tracking_code").trimmed() != code;
    const auto isTracking = [](const Json& message) { return kindOf(message) == QLatin1String("tracking"); };
    if (notify && !changed && !answer::sighting(answer::newSince(staffMessages(before), staffMessages(order), isTracking, messageKey)).found())
        co_return std::nullopt;
    co_return answer::recordAnswer(order);
}

} // namespace

// The one place here that replaces the order, keeping the revision and the title in step with it.
// It does not redraw; takeOrderFrom() calls render() for that.
void OrderDetailPage::applyOrder(Json order)
{
    m_order = std::move(order);
    ++m_revision;
    setTitle(titleOf(m_order));
}

// Uses the order carried by a write's answer. Without an object under "data" it returns false and
// leaves the page as it was.
bool OrderDetailPage::takeOrderFrom(const Json& reply)
{
    const Json& data = json::field(reply, "data");
    if (!data.is_object())
        return false;
    applyOrder(data);
    render();
    return true;
}

OwnedTask<> OrderDetailPage::reloadAfterWrite()
{
    // Reads the flag and clears it in one step, so an answer's order spares one reload only; the
    // next call loads again.
    if (std::exchange(m_orderFromWrite, false))
        co_return;
    co_await load(LoadMode::background);
}

OwnedTask<std::optional<Json>> OrderDetailPage::write(PageActions::Action action)
{
    // Cleared before the run, so that a flag left by an earlier write cannot suppress the reload
    // after this one.
    m_orderFromWrite = false;
    // Replaces any onSuccess the caller has set; callers of write() act on the returned reply
    // instead. The flag ends up true only if the answer really carried an order.
    action.onSuccess = [this](const Json& reply) { m_orderFromWrite = takeOrderFrom(reply); };
    co_return co_await actions().run(std::move(action));
}

// Leads each step offered by orderActionsFor() to its dialog and request. Confirm and
// RecordPayment differ only in status and texts, so they share setStatus(); the other steps have
// flows of their own.
OwnedTask<> OrderDetailPage::runWorkflow(OrderAction::Kind kind)
{
    using Kind = OrderAction::Kind;
    switch (kind) {
    case Kind::ApprovePayment:
        co_await reviewCardPayment(true);
        break;
    case Kind::RejectPayment:
        co_await reviewCardPayment(false);
        break;
    case Kind::Confirm:
        co_await setStatus(QStringLiteral("confirmed"), QStringLiteral("سفارش تأیید شود؟"), QStringLiteral("تأیید سفارش"));
        break;
    case Kind::RecordPayment:
        co_await setStatus(QStringLiteral("paid"), QStringLiteral("پرداخت این سفارش ثبت شود و وارد صف ارسال شود؟"), QStringLiteral("ثبت پرداخت"));
        break;
    case Kind::Fulfill:
        co_await fulfillOrder();
        break;
    case Kind::Cancel:
        // The question and title stay empty because setStatus() passes a cancellation to
        // cancelOrder() before it uses them.
        co_await setStatus(QStringLiteral("cancelled"), {}, {});
        break;
    }
}

// Goes to actions() directly and not through write(), so m_orderFromWrite stays unset and
// reloadAfterWrite() does not skip the load. The dialog may be null: setStatus() has closed its
// own by then, while cancelOrder() passes the open one to receive the failure.
OwnedTask<bool> OrderDetailPage::changeStatus(Json body, AppDialog* dialog)
{
    // Whatever the answer holds, the order is read again.
    const std::optional<Json> reply = co_await actions().run(
        {.request = [this, body] { return m_session.api().patch(path(QStringLiteral("/status")), body); },
         .successText = QStringLiteral("وضعیت به\u200Cروز شد"),
         .onFailure = dialog ? dialog->failureHandler() : nullptr});
    // True means that an answer came back. As the submit result of the cancel dialog, it tells
    // whether the cancellation went through.
    co_return reply.has_value();
}

OwnedTask<> OrderDetailPage::setStatus(QString status, QString question, QString title)
{
    // The same guard opens the other editing flows: nothing starts while a write is running or
    // before an order is loaded, and the code below may then dereference m_order.
    if (isBusy() || !m_order)
        co_return;
    // Cancelling needs a reason field, so it leaves before the plain confirmation is built.
    if (status == QLatin1String("cancelled")) {
        co_await cancelOrder();
        co_return;
    }
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("statusDialog"), title));
    dialog->addText(question);
    dialog->addConfirmActions(QStringLiteral("تأیید"));
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    co_await changeStatus(Json{{"status", status.toStdString()}});
}

// Has no guard of its own and relies on setStatus(), its caller here, having checked that the page
// is free and holds an order.
OwnedTask<> OrderDetailPage::cancelOrder()
{
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("cancelDialog"), QStringLiteral("لغو سفارش")));
    dialog->addText(QStringLiteral("آیا از لغو این سفارش اطمینان دارید؟"));
    auto* field = new QLineEdit(dialog.get());
    field->setObjectName(QStringLiteral("reasonField"));
    field->setPlaceholderText(QStringLiteral("مثلاً انصراف مشتری…"));
    dialog->body()->addWidget(reasonChips(field, dialog.get()));
    dialog->body()->addWidget(ui::fieldLabel(QStringLiteral("علت لغو سفارش (اختیاری)"), dialog.get()));
    dialog->body()->addWidget(field);
    dialog->addConfirmActions(QStringLiteral("تأیید و لغو سفارش"));
    // Open until the order is cancelled: a failure keeps the reason typed.
    dialog->setSubmit([this, field](AppDialog* d) {
        Json body{{"status", "cancelled"}};
        // A blank reason is left out of the body altogether: spaces alone send just the status,
        // while " late " sends the reason "late".
        if (const QString reason = field->text().trimmed(); !reason.isEmpty())
            body["reason"] = reason.toStdString();
        return changeStatus(std::move(body), d);
    });
    co_await dialog.exec();
}

// Offers to enter a tracking code before the order is marked as sent. An order that already has
// one goes straight to the confirmation in setStatus().
OwnedTask<> OrderDetailPage::fulfillOrder()
{
    if (isBusy() || !m_order)
        co_return;
    if (order_record::text(*m_order, "tracking_code").isEmpty()) {
        ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("fulfillDialog"), QStringLiteral("ارسال سفارش")));
        dialog->addText(QStringLiteral("کد رهگیری ثبت نشده. می\u200Cخواهید اول کد رهگیری وارد کنید؟"));
        dialog->addButton(QStringLiteral("فقط علامت ارسال"), ui::ButtonKind::text, 1, QStringLiteral("markOnlyButton"));
        dialog->addButton(QStringLiteral("وارد کردن کد"), ui::ButtonKind::filled, 2, QStringLiteral("enterCodeButton"));
        dialog->finishButtons();
        const int answer = co_await dialog.exec();
        // Result 0 stops the whole step. 1 skips the code and goes on to the confirmation; 2 opens
        // the tracking dialog first.
        if (answer == 0)
            co_return;
        // Backing out of the tracking dialog ends the step as well, so the order is not marked as
        // sent without the code the user meant to enter.
        if (answer == 2 && !co_await editTracking())
            co_return;
    }
    // setStatus() checks the page again, which matters because saving a code may have replaced the
    // order or left a write running.
    co_await setStatus(QStringLiteral("fulfilled"), QStringLiteral("سفارش به\u200Cعنوان ارسال\u200Cشده ثبت شود؟"), QStringLiteral("ارسال سفارش"));
}

// Both answers to a card payment share this flow and differ in texts and endpoint. Neither sends a
// status: the endpoint's path carries the decision.
OwnedTask<> OrderDetailPage::reviewCardPayment(bool approve)
{
    if (isBusy() || !m_order)
        co_return;
    ScopedDialog<AppDialog> dialog(
        new AppDialog(this, QStringLiteral("reviewDialog"), approve ? QStringLiteral("تأیید پرداخت") : QStringLiteral("رد رسید")));
    dialog->addText(approve ? QStringLiteral("پرداخت این سفارش تأیید و وضعیت به «پرداخت\u200Cشده» تغییر کند؟")
                            : QStringLiteral("رسید رد و سفارش لغو شود؟"));
    dialog->addConfirmActions(QStringLiteral("تأیید"));
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    // Built once before the request, so the request closure holds the finished address and no
    // longer depends on approve.
    const QString target = path(approve ? QStringLiteral("/payment/approve") : QStringLiteral("/payment/reject"));
    co_await actions().run({.request = [this, target] { return m_session.api().post(target); },
                            .successText = approve ? QStringLiteral("پرداخت تأیید شد") : QStringLiteral("پرداخت رد شد"),
                            .preferAnswerMessage = true});
}

// Returns true only when the dialog was accepted, which fulfillOrder() takes as leave to go on.
// Being busy or having no order gives false, the same as a cancelled dialog.
OwnedTask<bool> OrderDetailPage::editTracking()
{
    if (isBusy() || !m_order)
        co_return false;
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("trackingDialog"), QStringLiteral("کد رهگیری پستی")));
    dialog->body()->addWidget(ui::fieldLabel(QStringLiteral("کد رهگیری"), dialog.get()));
    auto* field = new QLineEdit(dialog.get());
    field->setObjectName(QStringLiteral("trackingField"));
    field->setLayoutDirection(Qt::LeftToRight);
    field->setText(json::text(*m_order, "tracking_code"));
    dialog->body()->addWidget(field);
    // An empty code is refused in the dialog, which stays open with the
    // reason under the field (an existing code cannot be cleared here).
    QLabel* error = ui::errorLabel({}, dialog.get());
    error->setObjectName(QStringLiteral("trackingError"));
    dialog->body()->addWidget(error);
    // A chat order can have the code sent to the customer too.
    const QString channel = order_detail::chatChannelName(order_record::channel(*m_order));
    // Stays null for an order from a channel without a chat name; the submit handler tests for
    // that and then sends notify as false.
    QCheckBox* notify = nullptr;
    if (!channel.isEmpty()) {
        notify = new QCheckBox(QStringLiteral("ارسال به مشتری در ") + channel, dialog.get());
        notify->setObjectName(QStringLiteral("notifySwitch"));
        notify->setChecked(true);
        dialog->body()->addWidget(notify);
    }
    auto showError = [field, error](bool shown) {
        error->setText(shown ? QStringLiteral("کد رهگیری را وارد کنید.") : QString());
        error->setVisible(shown);
        // A style sheet rule that depends on a property is not applied again when the property
        // changes, hence the repolish.
        field->setProperty("error", shown);
        ui::repolish(field);
    };
    // The first edit clears the error, so the message does not linger beside a code being typed.
    connect(field, &QLineEdit::textChanged, error, [showError] { showError(false); });
    // Returning false keeps the dialog open and sends nothing. Spaces alone count as empty,
    // matching the trim in the submit handler.
    dialog->addConfirmActions(QStringLiteral("ذخیره"), [field, showError] {
        if (!field->text().trimmed().isEmpty())
            return true;
        showError(true);
        field->setFocus(Qt::OtherFocusReason);
        return false;
    });
    dialog->setSubmit([this, field, notify](AppDialog* d) {
        // The code is converted to ASCII digits and trimmed here, and findTracking() compares it
        // with the order's trimmed code. An unconverted "۱۲۳" would not match a stored "123".
        return saveTracking(AppFormatters::toEnDigits(field->text()).trimmed(), notify && notify->isChecked(), d);
    });
    co_return co_await dialog.exec() == QDialog::Accepted;
}

OwnedTask<bool> OrderDetailPage::saveTracking(QString code, bool notify, AppDialog* dialog)
{
    // One body serves as both the request and the recorded "sent" value, so the two cannot differ.
    const Json body{{"tracking_code", code.toStdString()}, {"notify_customer", notify}};
    // Told to the customer, the code is a message too: it goes out once.
    const std::optional<Json> reply =
        co_await write({.request = [this, body] { return m_session.api().post(path(QStringLiteral("/tracking")), body); },
                        .successText = QStringLiteral("ذخیره شد"),
                        .preferAnswerMessage = true,
                        .onFailure = dialog->failureHandler(),
                        .lookup = [api = &m_session.api(), order = path(), before = m_order.value_or(Json::object()), code, notify] {
                            // Works on copies made before the request: the order as it was then,
                            // the code and the notify choice. By the time of a lookup m_order may
                            // have been replaced, and the comparison of before and after would
                            // lose its starting point.
                            return findTracking(*api, order, before, code, notify);
                        },
                        .writeKey = QStringLiteral("tracking"),
                        .sent = body});
    // As the dialog's submit result, false stands for a write without an answer; the failure
    // itself goes to the dialog's handler.
    co_return reply.has_value();
}

// Patches only the keys in the body, so the address and the notes can be saved without sending the
// rest of the order. Unlike saveTracking() it passes no lookup or write key. The dialog must not
// be null.
OwnedTask<bool> OrderDetailPage::saveFields(Json body, QString successText, AppDialog* dialog)
{
    const std::optional<Json> reply = co_await write(
        {.request = [this, body] { return m_session.api().patch(path(), body); }, .successText = successText, .onFailure = dialog->failureHandler()});
    co_return reply.has_value();
}

// Both fields are always sent, changed or not, and an emptied one goes out as an empty string.
// Unlike the tracking code, an address can therefore be submitted blank.
OwnedTask<> OrderDetailPage::editShippingAddress()
{
    if (isBusy() || !m_order)
        co_return;
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("addressDialog"), QStringLiteral("آدرس تحویل")));
    dialog->body()->addWidget(ui::fieldLabel(QStringLiteral("آدرس"), dialog.get()));
    QPlainTextEdit* address = noteField(QStringLiteral("addressField"), json::text(*m_order, "shipping_address"), 4, dialog.get());
    dialog->body()->addWidget(address);
    dialog->body()->addWidget(ui::fieldLabel(QStringLiteral("کدپستی"), dialog.get()));
    auto* postal = new QLineEdit(dialog.get());
    postal->setObjectName(QStringLiteral("postalField"));
    postal->setLayoutDirection(Qt::LeftToRight);
    postal->setInputMethodHints(Qt::ImhDigitsOnly);
    postal->setText(json::text(*m_order, "postal_code"));
    dialog->body()->addWidget(postal);
    dialog->addConfirmActions(QStringLiteral("ذخیره"));
    dialog->setSubmit([this, address, postal](AppDialog* d) {
        // Digits typed in Persian or Arabic are sent as ASCII.
        return saveFields(Json{{"shipping_address", address->toPlainText().trimmed().toStdString()},
                               {"postal_code", AppFormatters::toEnDigits(postal->text()).trimmed().toStdString()}},
                          QStringLiteral("آدرس ذخیره شد"), d);
    });
    co_await dialog.exec();
}

OwnedTask<> OrderDetailPage::editAdminNotes()
{
    if (isBusy() || !m_order)
        co_return;
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("notesDialog"), QStringLiteral("یادداشت داخلی")));
    QPlainTextEdit* field = noteField(QStringLiteral("notesField"), json::text(*m_order, "admin_notes"), 6, dialog.get());
    field->setPlaceholderText(QStringLiteral("یادداشت فقط برای تیم فروشگاه…"));
    dialog->body()->addWidget(field);
    dialog->addConfirmActions(QStringLiteral("ذخیره"));
    dialog->setSubmit([this, field](AppDialog* d) {
        // Trims only the ends; line breaks inside the note are kept. An emptied field is sent as
        // an empty string and not left out.
        return saveFields(Json{{"admin_notes", field->toPlainText().trimmed().toStdString()}}, QStringLiteral("یادداشت ذخیره شد"), d);
    });
    co_await dialog.exec();
}

// Checks readiness, shows the price, and sends only after a yes. Each stage that fails ends the
// flow before anything is charged.
OwnedTask<> OrderDetailPage::sendOrderSms()
{
    if (isBusy() || !m_order)
        co_return;
    const Json sms = order_record::object(*m_order, "sms");
    // Only a JSON true counts as ready. A missing "sms" object or flag is refused, with the
    // order's own reason if it gives one and a general text otherwise.
    if (json::field(sms, "ready") != Json(true)) {
        const QString reason = order_record::text(sms, "reason");
        showSnack(reason.isEmpty() ? QStringLiteral("ارسال پیامک ممکن نیست.") : reason);
        co_return;
    }
    // Drops any fraction before the price is shown: 1250.9 is displayed as 1250, not rounded up to
    // 1251.
    const double price = std::trunc(order_record::amount(sms, "price"));
    ScopedDialog<AppDialog> dialog(askDialog(this, QStringLiteral("smsDialog"), QStringLiteral("ارسال پیامک"),
                                            QStringLiteral("پیامک برای مشتری ارسال شود؟\nهزینه: ") + AppFormatters::money(price),
                                            QStringLiteral("ارسال"), QStringLiteral("confirmButton")));
    if (co_await dialog.exec() != 1)
        co_return;
    co_await write({.request = [this] { return m_session.api().post(path(QStringLiteral("/sms"))); },
                    .successText = QStringLiteral("پیامک ارسال شد"),
                    .preferAnswerMessage = true,
                    // A paid SMS leaves nothing in the order to find it by:
                    // once its answer is lost, a send after it asks first.
                    .lookup = []() -> QCoro::Task<std::optional<Json>> {
                        answer::cannotTell();
                        // The co_return makes this lambda a coroutine, so that it returns a task
                        // like the other lookups.
                        co_return std::nullopt;
                    },
                    .writeKey = QStringLiteral("sms"),
                    .sent = Json::object()});
}

// Runs through up to two dialogs, a readiness warning and the composer, and then posts with or
// without a photo. The draft lives in m_unsentMessage across calls, so text typed once survives a
// failed send.
OwnedTask<> OrderDetailPage::sendCustomerMessage()
{
    if (isBusy() || !m_order)
        co_return;
    if (!order_record::canMessageCustomer(*m_order)) {
        showSnack(QStringLiteral("ارسال پیام فقط برای سفارش\u200Cهای تلگرام، بله و اینستاگرام ممکن است."));
        co_return;
    }
    const Json messaging = order_record::object(*m_order, "messaging");
    const QString reason = order_record::text(messaging, "reason");
    // Being not ready only warns here, unlike the SMS, which is refused. Without a reason there is
    // nothing to tell, so the composer opens directly.
    if (json::field(messaging, "ready") != Json(true) && !reason.isEmpty()) {
        ScopedDialog<AppDialog> warning(
            askDialog(this, QStringLiteral("messageWarningDialog"), QStringLiteral("ارسال ممکن است ناموفق باشد"),
                     reason + QStringLiteral("\n\nپیام در سفارش ثبت می\u200Cشود؛ در صورت امکان بعداً دوباره تلاش کنید."),
                     QStringLiteral("ادامه"), QStringLiteral("continueButton")));
        if (co_await warning.exec() != 1)
            co_return;
    }
    const std::optional<CustomerMessageDraft> draft = co_await showCustomerMessageDialog(this, m_unsentMessage);
    // A closed composer and an empty draft both end here, before m_unsentMessage is touched, so an
    // earlier unsent draft is kept.
    if (!draft || !draft->hasContent())
        co_return;
    // Kept until it is known to have gone: the composer opens with it again.
    m_unsentMessage = *draft;
    const QString target = path(QStringLiteral("/message"));
    // The order's messages are copied before the send, as findMessage() needs them to tell a new
    // message from an identical older one. m_order is tested again because the dialogs above have
    // suspended this coroutine since the first check.
    PageActions::Action action{.preferAnswerMessage = true,
                               .lookup = [api = &m_session.api(), order = path(), before = m_order ? staffMessages(*m_order) : Json::array(),
                                          body = draft->body, photo = draft->photoBytes.has_value()] {
                                   return findMessage(*api, order, before, body, photo);
                               },
                               .writeKey = QStringLiteral("message"),
                               .sent = draft->sentValues()};
    if (draft->photoBytes) {
        MultipartOptions options;
        options.bytes = *draft->photoBytes;
        // value_or() covers only a missing name; a name that is present but empty needs the check
        // that follows.
        options.filename = draft->photoName.value_or(QStringLiteral("message.jpg"));
        if (options.filename.isEmpty())
            options.filename = QStringLiteral("message.jpg");
        options.fields = {{QStringLiteral("body"), draft->body}};
        // The options, photo bytes included, are captured by value, because the request runs later
        // than this block, where they are local.
        action.request = [this, target, options] { return m_session.api().postMultipart(target, QStringLiteral("photo"), options); };
    } else {
        action.request = [this, target, body = Json{{"body", draft->body.toStdString()}}] { return m_session.api().post(target, body); };
    }
    const std::optional<Json> reply = co_await write(std::move(action));
    // Only an answer clears the draft. This includes one that findMessage() put together from the
    // order, since the message is then known to be there.
    if (reply)
        m_unsentMessage.reset();
    // Without a message of the answer's own: whether it reached the customer.
    if (reply && json::text(*reply, "message").isEmpty())
        showSnack(json::field(*reply, "delivered") == Json(true) ? QStringLiteral("ارسال شد") : QStringLiteral("پیام ثبت شد ولی ارسال نشد"));
}

// Leaves quietly when no order is loaded or the sheet is not registered. It does not ask isBusy(),
// as it starts no write of its own.
OwnedTask<> OrderDetailPage::print(RouteId sheet)
{
    if (!m_order || !Routes::has(sheet))
        co_return;
    // Waits until the sheet is done, so the load after it picks up whatever was saved there.
    co_await OrderLinks::print(sheet, this, m_session, {m_orderId}, *m_order);
    // The sheet may have saved details back.
    co_await load();
}

OwnedTask<> OrderDetailPage::printInvoice()
{
    co_await print(RouteId::printInvoices);
}

OwnedTask<> OrderDetailPage::printShippingLabel()
{
    co_await print(RouteId::printLabels);
}

} // namespace orvanta::orders
