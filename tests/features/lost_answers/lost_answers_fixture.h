// What the tables of lost answers share: every create or append of the app
// against a backend that stores the write and loses its answer (and, in the
// second run, fails the read that follows), with records as the local backend
// sends them and again with only the keys the hosted service's records carry
// (the local one sends more): one copy on the server whatever the user
// presses again, the right text told, nothing typed dropped, and the opener
// showing what arrived. The flows are split across files by area.
#pragma once

#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_dialog_actions.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/customer_message_dialog.h"
#include "core/widgets/app_page.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/instagram_media_sheet.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/telegram_html.h"
#include "engine/engine.h"
#include "features/bots/telegram_broadcast_page.h"
#include "features/catalog/categories_page.h"
#include "features/catalog/products_page.h"
#include "features/customers/customer_detail_page.h"
#include "features/channels/channel_post_form.h"
#include "features/channels/channel_posts_page.h"
#include "features/channels/channels_page.h"
#include "features/channels/compose_channel_post_page.h"
#include "features/channels/instagram_comment_composer.h"
#include "features/channels/instagram_media_comments_panel.h"
#include "features/channels/web_store_body.h"
#include "features/channels/wordpress_plugin_tab.h"
#include "features/discounts/discount_code_form_page.h"
#include "features/discounts/discount_codes_page.h"
#include "features/helpdesk/faq_admin_page.h"
#include "features/helpdesk/support_ticket_detail_page.h"
#include "features/inbox/chat_composer.h"
#include "features/inbox/inbox_chat_panel.h"
#include "features/inventory/inventory_records.h"
#include "features/inventory/stocks_page.h"
#include "features/onboarding/quick_setup/quick_setup_page.h"
#include "features/onboarding/quick_setup/quick_setup_service.h"
#include "features/orders/order_detail_page.h"
#include "features/orders/order_form_page.h"
#include "features/sms/sms_marketing_page.h"
#include "features/support/platform_ticket_detail_page.h"
#include "features/team/link_dialogs.h"
#include "features/team/member_dialogs.h"
#include "features/team/team_page.h"
#include "features/todos/task_dialog.h"
#include "features/todos/todos_page.h"
#include "support/images.h"
#include "support/page_fixture.h"
#include "support/record_shape.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>


using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace lost_answers {


class LostAnswersTest;

// One flow: what the user opens and types, what they press, the write and
// the reads that look for it, how many copies the server holds, and what
// the opener shows once it is known.
struct Flow
{
    const char* name;
    // Opens the page and types what is sent.
    std::function<void(LostAnswersTest&)> open;
    // Presses send (as the screen stands: an emptied box sends nothing).
    std::function<void(LostAnswersTest&)> press;
    // What a user told "not known" does to send it again (types it again
    // where the send emptied the box); empty: presses again.
    std::function<void(LostAnswersTest&)> retry;
    std::string write;
    std::vector<std::string> reads;
    std::function<int(LostAnswersTest&)> stored;
    std::function<bool(LostAnswersTest&)> openerShows;
    // Told once the look-up found it; empty: a send whose success says nothing.
    QString told;
    // Whether the retry tells it as well (a page whose reload already showed
    // what arrived offers nothing to press again).
    bool retryTells = true;
    // Told while it cannot be known.
    QString unsettled = PageActions::unsettledText();
    // The reads its look-up makes, each cut to the keys the service's records
    // carry (a path and the shape its answer keeps, support/record_shape.h).
    std::vector<std::pair<std::string, Json>> serviceShape = {};
    // Its records can never tell whether it arrived: the first press says it
    // is not known, and a user who sends again is asked first (and declines).
    bool cannotTell = false;
    // What was typed is still there while the outcome is not known; empty:
    // nothing is typed.
    std::function<bool(LostAnswersTest&)> keepsTyped = {};
};

// What every lost-answer test does: presses and waits, declining (and
// counting) a question whether to send again; finds the dialogs the app
// opens; counts what the server holds.
class LostAnswerFixture : public test::PageTest
{
public:
    void TearDown() override
    {
        root.reset();
        EXPECT_TRUE(waitForIdle());
        for (auto& task : routes)
            EXPECT_TRUE(test::waitUntil([&] { return task.isReady(); }));
        test::PageTest::TearDown();
    }

    void clearSnacks()
    {
        snackBars->clearQueue();
        snackBars->hideCurrent();
    }

    // Waits until no action runs; a question whether to send again is
    // counted and declined on the way.
    void settle()
    {
        for (int pass = 0; pass < 2; ++pass) {
            QDialog* asked = nullptr;
            while (true) {
                ASSERT_TRUE(test::waitUntil([&] { return (asked = sendAgainQuestion()) != nullptr || !anyBusy(); }));
                if (!asked)
                    break;
                ++askedAgain;
                asked->reject();
            }
            if (pass == 0)
                ASSERT_TRUE(waitForIdle());
        }
    }

    // Clicks, then waits until what it started has ended.
    void press(QAbstractButton* button)
    {
        ASSERT_TRUE(button && button->isEnabled());
        button->click();
        settle();
    }

    QDialog* sendAgainQuestion() const
    {
        for (QDialog* dialog : root->findChildren<QDialog*>(QStringLiteral("sendAgainDialog"))) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    bool anyBusy() const
    {
        for (PageActions* actions : root->findChildren<PageActions*>()) {
            if (actions->isBusy())
                return true;
        }
        return false;
    }

    // Signs the owner in and shows the page, once it has loaded and is idle.
    template<typename Page, typename... Args>
    Page* openLoaded(Args&&... args)
    {
        signIn();
        auto* page = show(new Page(*session, std::forward<Args>(args)...));
        EXPECT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
        EXPECT_TRUE(waitForIdle());
        return page;
    }

    void push(QWidget* page) { routes.push_back(pushed(page)); }

    // A manual order form with one line and the customer's name typed.
    orders::OrderFormPage* openOrderForm(const QString& customer)
    {
        signIn();
        show(new QWidget);
        auto* form = new orders::OrderFormPage(*session);
        push(form);
        EXPECT_TRUE(test::waitUntil([form] { return !form->isLoadingShipping() && !form->isLoadingWarehouses(); }));
        orders::OrderLineDraft line;
        line.variantId = 5001;
        line.name = QStringLiteral("کالا");
        line.unitPrice = 1000;
        line.sku = QStringLiteral("MIN-ESF-01");
        form->addLineDraft(line);
        form->findChild<QLineEdit*>(QStringLiteral("customerNameField"))->setText(customer);
        return form;
    }

    QCoro::Task<> pushed(QWidget* page) { result = co_await navigator->push(page); }

    template<typename Count>
    int count(Count inData)
    {
        std::lock_guard lock(primary->mutex());
        return inData(primary->data());
    }

    // A dialog of the app's own (not one of a page) that is on screen.
    template<typename T>
    static T* openDialog(const QString& name = {})
    {
        T* found = nullptr;
        test::waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible() && (name.isEmpty() || dialog->objectName() == name))
                    found = dialog;
                for (T* child : widget->findChildren<T*>(name))
                    if (child->isVisible())
                        found = child;
            }
            return found != nullptr;
        });
        return found;
    }

    std::vector<QCoro::Task<>> routes;
    QVariant result;
    int askedAgain = 0;
};

class LostAnswersTest : public LostAnswerFixture, public ::testing::WithParamInterface<std::tuple<size_t, bool, bool>>
{
public:
    // What the flows of the files' tables reach.
    using test::PageTest::navigator;
    using test::PageTest::primary;
    using test::PageTest::fallback;
    using test::PageTest::root;
    using test::PageTest::selectStore;
    using test::PageTest::sentToEither;
    using test::PageTest::session;
    using test::PageTest::show;
    using test::PageTest::signIn;
    using test::PageTest::waitForIdle;

    // The flows of one file's table.
    virtual const std::vector<Flow>& table() const = 0;

    const Flow& flow() const { return table().at(std::get<0>(GetParam())); }
    // Runs the flow: lost, looked for, pressed again.
    void runFlow();
    bool readFails() const { return std::get<1>(GetParam()); }
    // The backend's records carry only what the service's carry.
    bool serviceShaped() const { return std::get<2>(GetParam()); }

    // Presses (or retries), then waits until what it started has ended.
    void pressAndSettle(bool retry = false)
    {
        if (retry && flow().retry)
            flow().retry(*this);
        else
            flow().press(*this);
        settle();
    }

    // Cuts what the flow's look-ups read to the keys the service's records carry.
    void cutToServiceShape(const Flow& f)
    {
        for (const auto& [path, shape] : f.serviceShape)
            reshapeEither("GET", path, [shape](Json& answer) { test::keepOnly(answer, shape); });
    }

    template<typename T>
    T* find() const
    {
        for (T* widget : root->findChildren<T*>()) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    static void click(QAbstractButton* button)
    {
        if (button && button->isVisible() && button->isEnabled())
            button->click();
    }

    // The messages of a store's chat that `match`.
    int chatCopies(long long chat, const std::function<bool(const Json&)>& match)
    {
        return count([&](Json& data) {
            int copies = 0;
            for (const Json& conversation : data["conversations"]) {
                if (conversation.value("id", 0LL) != chat)
                    continue;
                for (const Json& message : conversation.value("messages", Json::array()))
                    copies += message.value("direction", Json()) == "outbound" && match(message);
            }
            return copies;
        });
    }

    // Whether the chat panel shows the chat's one stored message that
    // `match`es, once (known by its id: what else tells it may not reach the
    // panel).
    bool showsOnce(long long chat, const std::function<bool(const Json&)>& match)
    {
        std::vector<Json> ids;
        count([&](Json& data) {
            for (const Json& conversation : data["conversations"]) {
                if (conversation.value("id", 0LL) != chat)
                    continue;
                for (const Json& message : conversation.value("messages", Json::array()))
                    if (message.value("direction", Json()) == "outbound" && match(message))
                        ids.push_back(message.value("id", Json()));
            }
            return 0;
        });
        int shown = 0;
        for (const Json& message : find<inbox::InboxChatPanel>()->messages())
            shown += ids.size() == 1 && message.value("id", Json()) == ids.front();
        return shown == 1;
    }

    bool requested = false;
    // A press found what was typed gone (and typed it again).
    bool dropped = false;
    // What the page listed before the flow's write.
    int listedBefore = 0;
    // A dialog left open after its send still held what was typed.
    bool typedKept = false;
    // Plugins a flow needs (a file picked), and its files.
    std::unique_ptr<engine::Engine> plugins;
    QTemporaryDir files;
};

// What the reads of the look-ups carry from the hosted service ("*": the
// rest of that level as the local backend sends it). No message of a ticket
// thread has an id, and an order's line names its variant by SKU alone.
inline const Json customerTicket = Json::parse(R"({"*": null, "data": {"*": null,
    "messages": [{"author_type": null, "direction": null, "user_name": null, "body": null, "created_at": null}]}})");
inline const Json operatorTicket = Json::parse(R"({"*": null, "data": {"*": null,
    "messages": [{"author_type": null, "user": {"name": null}, "body": null}]}})");
inline const Json orderList = Json::parse(R"({"*": null, "data": [{"id": null, "status": null, "channel": null, "external_id": null,
    "payment_method": null, "payment_meta": null, "currency": null, "subtotal": null, "discount_amount": null, "discount_code": null,
    "shipping_amount": null, "shipping_method_name": null, "is_cod": null, "cost_type": null, "total": null, "created_at": null,
    "updated_at": null, "customer": {"id": null, "name": null, "phone": null, "external_id": null, "channel": null},
    "shipping_address": null, "postal_code": null, "tracking_code": null, "tracking_url": null, "tracking_provider_name": null,
    "items": [{"title": null, "image_url": null, "quantity": null, "unit_price": null, "line_total": null, "attributes_json": null,
               "variant": {"sku": null}, "warehouse": {"name": null}}],
    "reservations": [{"status": null}], "receipt_url": null, "customer_note": null, "admin_notes": null, "notes": null,
    "staff_messages": null, "sms": null, "messaging": null}]})");
inline const Json chatMessages = Json::parse(R"({"*": null, "data": [{"id": null, "direction": null, "type": null, "body": null,
    "meta": {"url": null, "attachments": null, "local_preview": null, "source": null, "ai_usage": null}, "sent_at": null}]})");
inline const Json userStores = Json::parse(R"({"*": null, "user": {"*": null,
    "stores": [{"id": null, "name": null, "role": null, "workspace_mode": null}]}})");
inline const Json postComments = Json::parse(R"({"*": null, "data": [{"id": null, "text": null, "timestamp": null, "like_count": null,
    "username": null, "from": null, "replies": [{"id": null, "text": null, "timestamp": null, "like_count": null,
    "username": null, "from": null}]}]})");
inline const Json discountCodes = Json::parse(R"({"*": null, "data": [{"id": null, "code": null, "title": null, "type": null, "value": null,
    "used_count": null, "max_uses": null, "status": null, "max_discount_amount": null, "max_uses_per_user": null,
    "min_order_amount": null, "channel": null, "first_order_only": null, "stackable": null, "auto_suggest": null,
    "success_message": null, "conditions_hint": null, "internal_note": null, "product_ids": null, "category_ids": null,
    "customer_ids": null, "starts_at": null, "expires_at": null, "is_active": null}]})");

// One order as GET "/orders/" and its id reads it, its messages cut to what
// the service's carry.
inline const Json orderDetail = [] {
    Json record = orderList["data"][0];
    record["staff_messages"] = Json::parse(R"([{"kind": null, "delivered": null, "delivery_error": null, "at": null,
        "has_photo": null, "body": null}])");
    return Json{{"*", nullptr}, {"data", record}};
}();
inline const Json channelPosts = Json::parse(R"({"*": null, "data": [{"id": null, "title": null, "body": null, "status": null,
    "target_channels": null, "telegram_chat_id": null, "bale_chat_id": null, "cta_button_type": null,
    "product": {"id": null, "name": null, "primary_image_url": null}, "product_id": null, "media_urls": null,
    "custom_buttons": [{"text": null, "url": null}], "scheduled_at": null, "published_at": null, "error_message": null}]})");
// A campaign names neither its message nor its audience.
inline const Json smsCampaigns = Json::parse(R"({"*": null, "data": [{"target_type": null, "source_filename": null, "status": null,
    "sent_count": null, "queued_count": null, "created_at": null}]})");
inline const Json apiKeys = Json::parse(R"({"*": null, "data": [{"id": null, "name": null, "key_prefix": null, "last_used_at": null}]})");
inline const Json customerWallet = Json::parse(R"({"*": null, "data": {"*": null,
    "wallet_transactions": [{"type": null, "amount": null, "balance_after": null, "note": null}],
    "wallet_topups": [{"id": null, "amount": null, "status": null, "receipt_image_url": null, "receipt_url": null, "note": null}]}})");
inline const Json stockMovements = Json::parse(R"({"*": null, "data": [{"type": null, "quantity": null,
    "variant": {"sku": null, "product": {"name": null}}, "warehouse": {"name": null}, "user": {"name": null}, "note": null,
    "created_at": null}]})");
inline const Json warehouses = Json::parse(R"({"*": null, "data": [{"id": null, "name": null, "code": null, "address": null,
    "is_default": null, "is_active": null}]})");
inline const Json categories = Json::parse(R"({"*": null, "data": [{"id": null, "name": null, "slug": null, "parent_id": null,
    "parent": {"name": null}, "products_count": null, "source": null, "is_active": null}]})");

// The product list's reply: its items, its total and last page, nothing else.
inline const Json productList = Json::parse(R"({"data": [{"id": null, "name": null, "type": null, "status": null, "images": null,
    "min_price": null, "max_price": null, "in_stock": null, "variants_count": null, "variants": null, "source": null}],
    "last_page": null, "total": null, "status_counts": null})");
inline const Json todoItems = Json::parse(R"({"*": null, "data": [{"id": null, "title": null, "description": null, "priority": null,
    "status": null, "todo_list_id": null, "assignee_user_id": null, "assignee_name": null, "due_at": null, "is_overdue": null,
    "support_ticket_number": null}]})");
inline const Json todoLists = Json::parse(R"({"*": null, "data": [{"id": null, "name": null}]})");
inline const Json invitations = Json::parse(R"({"*": null, "data": [{"id": null, "phone": null, "email": null, "role": null,
    "role_label": null, "responsibilities": null, "token": null, "invite_url": null}]})");

inline const Json faqCategories = Json::parse(R"({"*": null, "data": [{"id": null, "title": null, "is_active": null,
    "articles": [{"id": null, "question": null, "answer": null, "is_active": null, "faq_category_id": null}]}]})");
// A customer's ticket names its tasks by title alone.
inline const Json ticketWithTasks = [] {
    Json shape = customerTicket;
    shape["data"]["todos"] = Json::parse(R"([{"title": null}])");
    return shape;
}();

inline const QString orderCustomer = QStringLiteral("خریدار پاسخ گمشده");
inline const QString storeName = QStringLiteral("فروشگاه پاسخ گمشده");
inline const QString reply = QStringLiteral("پاسخ بی‌جواب");
inline const QString photoName = QStringLiteral("lost-answer.png");
inline const std::string commentsOfFirst = "/channels/instagram/media/17900000000000001/comments";

// How many records of a list carry that text under the key.
inline int carrying(const Json& records, const char* key, const QString& text)
{
    int copies = 0;
    for (const Json& record : records)
        copies += record.value(key, Json()) == text.toStdString();
    return copies;
}

inline bool isReply(const Json& message)
{
    return message.value("body", Json()) == reply.toStdString();
}

inline bool isPhoto(const Json& message)
{
    const Json& meta = message.value("meta", Json());
    return meta.is_object() && meta.value("filename", Json()) == photoName.toStdString();
}

inline bool isPaymentRequest(const Json& message)
{
    const Json& meta = message.value("meta", Json());
    return meta.is_object() && meta.value("kind", Json()) == "payment_request";
}

inline int ticketCopies(Json& data, const char* list, long long id)
{
    int copies = 0;
    for (const Json& ticket : data[list]) {
        if (ticket.value("id", 0LL) != id)
            continue;
        for (const Json& message : ticket.value("messages", Json::array()))
            copies += isReply(message);
    }
    return copies;
}

// Records of other pages made in a dialog, found by their name.
inline int named(const Json& list, const QString& name)
{
    return carrying(list, "name", name);
}

inline void openStocks(LostAnswersTest& t)
{
    t.signIn();
    auto* page = t.show(new inventory::StocksPage(*t.session));
    ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->stocks().empty(); }));
    ASSERT_TRUE(t.waitForIdle());
}

// A dialog of the page that sends itself: its lines typed (after `prepare`)
// and confirmed; once it ends, one left open (a failure, or "not known")
// is closed, as a user closes it to try again, after noting whether it
// still held what was typed.
using Lines = std::vector<std::pair<const char*, QString>>;
template<typename Task>
void confirmDialog(LostAnswersTest& t, Task start, QWidget* page, const char* name, const Lines& lines,
                   const std::function<void(AppDialog*)>& prepare = {})
{
    launch(page, std::move(start));
    QPointer<AppDialog> dialog = LostAnswersTest::openDialog<AppDialog>(QString::fromLatin1(name));
    ASSERT_TRUE(dialog);
    if (prepare)
        prepare(dialog);
    const auto line = [&](const char* field) { return dialog->findChild<QLineEdit*>(QString::fromLatin1(field)); };
    for (const auto& [field, text] : lines)
        line(field)->setText(text);
    dialog->confirmActions()->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog || !dialog->isVisible() || !dialog->isSubmitting(); }));
    if (dialog && dialog->isVisible()) {
        t.typedKept = std::all_of(lines.begin(), lines.end(), [&](const auto& typed) { return line(typed.first)->text() == typed.second; });
        dialog->reject();
    }
}

inline void LostAnswersTest::runFlow()
{
    const Flow& f = flow();
    if (serviceShaped())
        cutToServiceShape(f);
    f.open(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForIdle());
    scriptEither("POST", f.write, Reply::answerLost(), 1);
    if (readFails()) {
        for (const std::string& read : f.reads)
            scriptEither("GET", read, Reply::error(500, "خطای سرور (500)"), 1);
    }
    clearSnacks();
    pressAndSettle();
    EXPECT_EQ(f.stored(*this), 1);
    const QString told = readFails() || f.cannotTell ? f.unsettled : f.told;
    if (!told.isEmpty())
        EXPECT_EQ(snackBars->lastShown(), told);
    EXPECT_EQ(askedAgain, 0) << "the first look only tells";
    if ((readFails() || f.cannotTell) && f.keepsTyped)
        EXPECT_TRUE(f.keepsTyped(*this)) << "what was typed stays while it is not known";
    primary->clearScripts();
    fallback->clearScripts();

    if (readFails() || f.cannotTell) {
        // Sent again by a user told it is not known: the read settles it
        // now, or asks first when the records cannot tell.
        clearSnacks();
        pressAndSettle(true);
        EXPECT_EQ(f.stored(*this), 1);
        if (f.cannotTell)
            EXPECT_EQ(askedAgain, 1) << "asked before it goes again";
        else if (f.retryTells && !f.told.isEmpty())
            EXPECT_EQ(snackBars->lastShown(), f.told);
    }
    // And whatever the screen still offers, pressed once more.
    pressAndSettle();
    EXPECT_EQ(f.stored(*this), 1);
    EXPECT_EQ(sentToEither("POST", f.write).size(), 1u);
    EXPECT_TRUE(test::waitUntil([&] { return f.openerShows(*this); }));
}

using FlowCase = std::tuple<size_t, bool, bool>;

// Every flow of a table, with the read after it working and failing, against
// records as the local backend and as the service shapes them.
inline auto everyFlow(size_t count)
{
    return ::testing::Combine(::testing::Range<size_t>(0, count), ::testing::Bool(), ::testing::Bool());
}

inline std::string caseName(const char* flow, const FlowCase& param)
{
    return std::string(flow) + (std::get<1>(param) ? "_ReadFailsToo" : "_ReadWorks") + (std::get<2>(param) ? "_ServiceShaped" : "");
}

} // namespace lost_answers
