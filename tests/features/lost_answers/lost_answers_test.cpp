// Every create or append of the app against a backend that stores the write
// and loses its answer (and, in the second run, fails the read that follows),
// with records as the local backend sends them and again with only the keys
// the hosted service's records carry (the local one sends more): one copy on
// the server whatever the user presses again, the right text told, nothing
// typed dropped, and the opener showing what arrived.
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

namespace {

class LostAnswersTest;

// One flow: what the user opens and types, what they press, the write and
// the reads that look for it, how many copies the server holds, and what
// the opener shows once it is known.
struct Flow
{
    // Describes the write in words for a reader of the table. The test names come from flowNames
    // instead, since these descriptions contain spaces and apostrophes that a test name may not
    // have.
    const char* name;
    // Opens the page and types what is sent.
    std::function<void(LostAnswersTest&)> open;
    // Presses send (as the screen stands: an emptied box sends nothing).
    std::function<void(LostAnswersTest&)> press;
    // What a user told "not known" does to send it again (types it again
    // where the send emptied the box); empty: presses again.
    std::function<void(LostAnswersTest&)> retry;
    // The path whose POST loses its answer. It is also what the last check counts requests for, so
    // it must be the exact path the app posts to, with the ids filled in.
    std::string write;
    // The paths whose next GET fails in the runs where the look-up fails too. Leave it empty for a
    // write that no read can find; those flows set cannotTell.
    std::vector<std::string> reads;
    // Counts copies in the backend's data, not on the screen, and must give exactly 1 after every
    // press. A write that leaves several rows has to divide, as the stock transfer does.
    std::function<int(LostAnswersTest&)> stored;
    // Polled until it is true, so it may run several times and must not depend on being called
    // once.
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
    // The order matters. Destroying the widgets first ends what the pages still wait for; the
    // requests and the pushed routes can then finish while the fixture's members they use still
    // exist, and the base class takes down the rest last.
    void TearDown() override
    {
        root.reset();
        EXPECT_TRUE(waitForIdle());
        // Each of these coroutines writes into result when its page is popped, so it must have
        // ended before the fixture goes away.
        for (auto& task : routes)
            EXPECT_TRUE(test::waitUntil([&] { return task.isReady(); }));
        test::PageTest::TearDown();
    }

    // Called before a press so that the message checked afterwards belongs to that press. The
    // queue is emptied before the current bar is hidden, so no waiting message is left to take its
    // place.
    void clearSnacks()
    {
        snackBars->clearQueue();
        snackBars->hideCurrent();
    }

    // Waits until no action runs; a question whether to send again is
    // counted and declined on the way.
    void settle()
    {
        // Two rounds, because the first can end before things are quiet: work that is still
        // running when no action is busy may start another action or bring up the question. The
        // idle wait between the rounds lets that happen, and the second round then deals with it.
        for (int pass = 0; pass < 2; ++pass) {
            QDialog* asked = nullptr;
            while (true) {
                // The question is checked before the busy state. An action that waits for the
                // user's answer does not finish by itself, so waiting for it to end without
                // looking for the dialog would run into the time limit.
                ASSERT_TRUE(test::waitUntil([&] { return (asked = sendAgainQuestion()) != nullptr || !anyBusy(); }));
                if (!asked)
                    break;
                // Counted before it is declined, so a test can tell both that the app asked and
                // how often. Rejecting means that no second send is let through by this helper; a
                // test that wants to confirm must handle the dialog itself.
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
        // Stricter than LostAnswersTest::click: a missing or disabled button is a failure here,
        // because the single tests press at moments when the button has to be offered.
        ASSERT_TRUE(button && button->isEnabled());
        button->click();
        settle();
    }

    QDialog* sendAgainQuestion() const
    {
        // A dialog that was rejected may still be a child of root for a while, so existing is not
        // enough. Visibility tells an open question from one already answered.
        for (QDialog* dialog : root->findChildren<QDialog*>(QStringLiteral("sendAgainDialog"))) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Looks at all the PageActions under root, including those of pages covered by another one, so
    // an action running on the page below also keeps settle waiting.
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
        // Signing in comes first because the page is built from the session and loads with it.
        signIn();
        auto* page = show(new Page(*session, std::forward<Args>(args)...));
        // Content can be on screen while a fetch is still running, so both conditions are needed.
        // EXPECT is used instead of ASSERT because the function returns a value, and ASSERT can
        // leave only a void function.
        EXPECT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
        EXPECT_TRUE(waitForIdle());
        return page;
    }

    // Puts the page on the navigator without waiting for it to close. The task is kept in routes
    // so that TearDown can wait for it.
    void push(QWidget* page) { routes.push_back(pushed(page)); }
    // Finishes when the page is popped, and then stores what the page was closed with. Until that
    // moment result keeps its former value, an invalid QVariant at the start of a test.
    QCoro::Task<> pushed(QWidget* page) { result = co_await navigator->push(page); }

    template<typename Count>
    int count(Count inData)
    {
        // The backend works on the same data while it answers requests, hence the lock for the
        // whole callback. Keep waits and calls that take this lock again out of the callback, or
        // the test could block itself.
        std::lock_guard lock(primary->mutex());
        // The callback gets the data by mutable reference, so callers also use this to prepare
        // records and return 0. Indexing a key that does not exist then adds a null to the data,
        // which loops see as empty.
        return inData(primary->data());
    }

    // A dialog of the app's own (not one of a page) that is on screen.
    template<typename T>
    static T* openDialog(const QString& name = {})
    {
        // Stays null if nothing matching appears before the wait ends, so callers check the
        // pointer before they use it.
        T* found = nullptr;
        // Polls, since a dialog opened by a coroutine may not be on screen yet when the launching
        // call returns.
        test::waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                // First of two places to look: the dialog can be a window of its own, found here
                // by type and, if a name is given, by object name.
                if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible() && (name.isEmpty() || dialog->objectName() == name))
                    found = dialog;
                // The other place: a dialog embedded in a window is no top-level widget, so the
                // children of each window are searched too. If several visible ones match, the
                // last one found is returned.
                for (T* child : widget->findChildren<T*>(name))
                    if (child->isVisible())
                        found = child;
            }
            return found != nullptr;
        });
        return found;
    }

    // The routes opened with push or pushed, kept until TearDown has seen each of them end.
    std::vector<QCoro::Task<>> routes;
    // What the last closed route returned. The flows that push a form read it to see that the form
    // closed itself and with what.
    QVariant result;
    // Grows for the whole test and is not reset, so a test that runs several cases compares it
    // with the value it had before.
    int askedAgain = 0;
};

// The parameter is a triple: the index of the flow, whether the look-up after the lost answer
// fails, and whether the reads are cut to the service's keys. Index 0 with true and false is the
// manual order with a failing read and full records.
class LostAnswersTest : public LostAnswerFixture, public ::testing::WithParamInterface<std::tuple<size_t, bool, bool>>
{
public:
    // Defined in the class's scope: the flows reach the fixture's members.
    static std::vector<Flow> flows();

    const Flow& flow() const
    {
        // Built on the first call and shared by all cases in the process. That is allowed because
        // the lambdas are given the running test as an argument and keep no test of their own;
        // at() throws for an index beyond the table.
        static const std::vector<Flow> all = flows();
        return all.at(std::get<0>(GetParam()));
    }
    // In these runs the first look-up gets an error, so the app has to say that it does not know,
    // and a second attempt has to settle it.
    bool readFails() const { return std::get<1>(GetParam()); }
    // The backend's records carry only what the service's carry.
    bool serviceShaped() const { return std::get<2>(GetParam()); }

    // Presses (or retries), then waits until what it started has ended.
    void pressAndSettle(bool retry = false)
    {
        // A flow without a retry of its own falls back to a plain press. That suits pages where
        // the typed text stays and the same button is pressed again.
        if (retry && flow().retry)
            flow().retry(*this);
        else
            flow().press(*this);
        // A press merely starts something. Without this wait the checks that follow would run
        // before the write and its look-up have ended.
        settle();
    }

    // Cuts what the flow's look-ups read to the keys the service's records carry.
    void cutToServiceShape(const Flow& f)
    {
        // Set up before the page opens, so the first load is cut as well as the later look-up. The
        // shape is captured by value, because the callback stays with the backends after this loop
        // variable is gone.
        for (const auto& [path, shape] : f.serviceShape)
            reshapeEither("GET", path, [shape](Json& answer) { test::keepOnly(answer, shape); });
    }

    template<typename T>
    T* find() const
    {
        // Returns the first visible widget of the type, or null. A page covered by another is not
        // visible and is not found this way; flows that need the page below search root directly.
        for (T* widget : root->findChildren<T*>()) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // Does nothing for a missing, hidden or disabled button. The flows rely on that for the final
    // press: after a success the form and its button may be gone, which is a correct outcome and
    // not an error.
    static void click(QAbstractButton* button)
    {
        if (button && button->isVisible() && button->isEnabled())
            button->click();
    }

    // The messages of a store's chat that `match`.
    int chatCopies(long long chat, const std::function<bool(const Json&)>& match)
    {
        // Counts the outbound messages in the chat with this id. A comparison gives true or false,
        // which adds 1 or 0, so two stored copies of the same send give 2.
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
        // The match runs on the backend's full records, which still hold such keys as the file
        // name. The panel's records may have lost them, so just the id is carried over to the
        // second half.
        std::vector<Json> ids;
        // count is used for its lock here, and the returned 0 is ignored. The ids are copied out,
        // so the panel is read after the lock has been released.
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
        // With no stored match or with two, ids.size() is not 1 and nothing is counted, so the
        // result is false. With exactly one, the panel must list that id once: a message shown
        // twice gives 2 and fails as well.
        int shown = 0;
        for (const Json& message : find<inbox::InboxChatPanel>()->messages())
            shown += ids.size() == 1 && message.value("id", Json()) == ids.front();
        return shown == 1;
    }

    // Set by the first press of flows that behave differently the second time: the card payment
    // request is then not sent again, and the message composers take an empty box as lost text.
    bool requested = false;
    // A press found what was typed gone (and typed it again).
    bool dropped = false;
    // What the page listed before the flow's write.
    int listedBefore = 0;
    // A dialog left open after its send still held what was typed.
    bool typedKept = false;
    // Plugins a flow needs (a file picked), and its files.
    std::unique_ptr<engine::Engine> plugins;
    // The file picked for the upload lives in this directory. As a member of the test it is
    // removed after TearDown, when no page can still be reading the file.
    QTemporaryDir files;
};

// What the reads of the look-ups carry from the hosted service ("*": the
// rest of that level as the local backend sends it). No message of a ticket
// thread has an id, and an order's line names its variant by SKU alone.
const Json customerTicket = Json::parse(R"({"*": null, "data": {"*": null,
    "messages": [{"author_type": null, "direction": null, "user_name": null, "body": null, "created_at": null}]}})");
// Names the writer through user.name, where a customer's ticket uses user_name. The look-up for
// each ticket kind has to manage with its own set of keys.
const Json operatorTicket = Json::parse(R"({"*": null, "data": {"*": null,
    "messages": [{"author_type": null, "user": {"name": null}, "body": null}]}})");
const Json orderList = Json::parse(R"({"*": null, "data": [{"id": null, "status": null, "channel": null, "external_id": null,
    "payment_method": null, "payment_meta": null, "currency": null, "subtotal": null, "discount_amount": null, "discount_code": null,
    "shipping_amount": null, "shipping_method_name": null, "is_cod": null, "cost_type": null, "total": null, "created_at": null,
    "updated_at": null, "customer": {"id": null, "name": null, "phone": null, "external_id": null, "channel": null},
    "shipping_address": null, "postal_code": null, "tracking_code": null, "tracking_url": null, "tracking_provider_name": null,
    "items": [{"title": null, "image_url": null, "quantity": null, "unit_price": null, "line_total": null, "attributes_json": null,
               "variant": {"sku": null}, "warehouse": {"name": null}}],
    "reservations": [{"status": null}], "receipt_url": null, "customer_note": null, "admin_notes": null, "notes": null,
    "staff_messages": null, "sms": null, "messaging": null}]})");
// The meta of a message keeps five keys here, and neither filename nor kind is among them. Those
// are the two keys isPhoto and isPaymentRequest go by, so in these runs the panel cannot recognise
// its own picture or payment request by them.
const Json chatMessages = Json::parse(R"({"*": null, "data": [{"id": null, "direction": null, "type": null, "body": null,
    "meta": {"url": null, "attachments": null, "local_preview": null, "source": null, "ai_usage": null}, "sent_at": null}]})");
const Json userStores = Json::parse(R"({"*": null, "user": {"*": null,
    "stores": [{"id": null, "name": null, "role": null, "workspace_mode": null}]}})");
// The replies inside each comment are cut to the same keys as the comments, so a look-up for a
// public reply has the text, the time and the writer to go by.
const Json postComments = Json::parse(R"({"*": null, "data": [{"id": null, "text": null, "timestamp": null, "like_count": null,
    "username": null, "from": null, "replies": [{"id": null, "text": null, "timestamp": null, "like_count": null,
    "username": null, "from": null}]}]})");
const Json discountCodes = Json::parse(R"({"*": null, "data": [{"id": null, "code": null, "title": null, "type": null, "value": null,
    "used_count": null, "max_uses": null, "status": null, "max_discount_amount": null, "max_uses_per_user": null,
    "min_order_amount": null, "channel": null, "first_order_only": null, "stackable": null, "auto_suggest": null,
    "success_message": null, "conditions_hint": null, "internal_note": null, "product_ids": null, "category_ids": null,
    "customer_ids": null, "starts_at": null, "expires_at": null, "is_active": null}]})");

// One order as GET "/orders/" and its id reads it, its messages cut to what
// the service's carry.
const Json orderDetail = [] {
    // Copies the shape of one listed order and changes the copy. The indexing is on a const value,
    // where a missing key is undefined behaviour, so data must keep at least one entry in
    // orderList. This constant also has to stay below orderList, since constants of one file are
    // initialised from top to bottom.
    Json record = orderList["data"][0];
    // In the list shape staff_messages is kept whole, with null as its shape. Here it becomes a
    // list of six keys, so the look-up for an order message sees kind, time and body but no id.
    record["staff_messages"] = Json::parse(R"([{"kind": null, "delivered": null, "delivery_error": null, "at": null,
        "has_photo": null, "body": null}])");
    // The record is wrapped as a single object under data, not as a list, to fit the answer that
    // reads one order.
    return Json{{"*", nullptr}, {"data", record}};
}();
// Keeps status and body of a post, which two flows depend on: the composed post is looked for
// among these records, and the published one is told by its status.
const Json channelPosts = Json::parse(R"({"*": null, "data": [{"id": null, "title": null, "body": null, "status": null,
    "target_channels": null, "telegram_chat_id": null, "bale_chat_id": null, "cta_button_type": null,
    "product": {"id": null, "name": null, "primary_image_url": null}, "product_id": null, "media_urls": null,
    "custom_buttons": [{"text": null, "url": null}], "scheduled_at": null, "published_at": null, "error_message": null}]})");
// A campaign names neither its message nor its audience.
const Json smsCampaigns = Json::parse(R"({"*": null, "data": [{"target_type": null, "source_filename": null, "status": null,
    "sent_count": null, "queued_count": null, "created_at": null}]})");
const Json apiKeys = Json::parse(R"({"*": null, "data": [{"id": null, "name": null, "key_prefix": null, "last_used_at": null}]})");
// A wallet transaction keeps type, amount, balance and note. There is no id and no time, so a
// credit is recognised by what was typed into the dialog.
const Json customerWallet = Json::parse(R"({"*": null, "data": {"*": null,
    "wallet_transactions": [{"type": null, "amount": null, "balance_after": null, "note": null}],
    "wallet_topups": [{"id": null, "amount": null, "status": null, "receipt_image_url": null, "receipt_url": null, "note": null}]}})");
// A movement keeps its note and quantity, but its variant and warehouse appear by SKU and name,
// without ids. Both the hand entry and the transfer are looked for in records of this shape.
const Json stockMovements = Json::parse(R"({"*": null, "data": [{"type": null, "quantity": null,
    "variant": {"sku": null, "product": {"name": null}}, "warehouse": {"name": null}, "user": {"name": null}, "note": null,
    "created_at": null}]})");
// Leaves the name, code and address of a warehouse, which is what a new one can be recognised by
// besides its id.
const Json warehouses = Json::parse(R"({"*": null, "data": [{"id": null, "name": null, "code": null, "address": null,
    "is_default": null, "is_active": null}]})");
const Json categories = Json::parse(R"({"*": null, "data": [{"id": null, "name": null, "slug": null, "parent_id": null,
    "parent": {"name": null}, "products_count": null, "source": null, "is_active": null}]})");

// The product list's reply: its items, its total and last page, nothing else.
const Json productList = Json::parse(R"({"data": [{"id": null, "name": null, "type": null, "status": null, "images": null,
    "min_price": null, "max_price": null, "in_stock": null, "variants_count": null, "variants": null, "source": null}],
    "last_page": null, "total": null, "status_counts": null})");
// Used for the task flow and again by the changed-dialog test further down, so a key added or
// removed here affects both.
const Json todoItems = Json::parse(R"({"*": null, "data": [{"id": null, "title": null, "description": null, "priority": null,
    "status": null, "todo_list_id": null, "assignee_user_id": null, "assignee_name": null, "due_at": null, "is_overdue": null,
    "support_ticket_number": null}]})");
const Json todoLists = Json::parse(R"({"*": null, "data": [{"id": null, "name": null}]})");
const Json invitations = Json::parse(R"({"*": null, "data": [{"id": null, "phone": null, "email": null, "role": null,
    "role_label": null, "responsibilities": null, "token": null, "invite_url": null}]})");

// The texts from here on mark what the tests send. They are matched exactly against the backend's
// records, so they must differ from anything the backend's data holds at the start.
const QString orderCustomer = QStringLiteral("خریدار پاسخ گمشده");
const QString storeName = QStringLiteral("فروشگاه پاسخ گمشده");
const QString reply = QStringLiteral("پاسخ بی‌جواب");
const QString photoName = QStringLiteral("lost-answer.png");
// Kept as one constant because the comment flow needs it twice, once for the read that fails and
// once for the read that is cut, and the two must be the same path.
const std::string commentsOfFirst = "/channels/instagram/media/17900000000000001/comments";

// How many records of a list carry that text under the key.
int carrying(const Json& records, const char* key, const QString& text)
{
    // Asking for the key with a null default keeps a record without it, or with null in it, from
    // stopping the count: null just differs from the text. Asking with a string default would
    // throw when the stored value is null.
    int copies = 0;
    for (const Json& record : records)
        copies += record.value(key, Json()) == text.toStdString();
    return copies;
}

// Matches by the body alone; the direction or the ticket is checked by the callers, chatCopies and
// ticketCopies.
bool isReply(const Json& message)
{
    return message.value("body", Json()) == reply.toStdString();
}

bool isPhoto(const Json& message)
{
    // A text message may have no meta or a null one, and value() throws on anything but an object.
    // The is_object test therefore has to come first.
    const Json& meta = message.value("meta", Json());
    return meta.is_object() && meta.value("filename", Json()) == photoName.toStdString();
}

bool isPaymentRequest(const Json& message)
{
    // Same guard as for the picture: a message without an object in meta is simply no payment
    // request.
    const Json& meta = message.value("meta", Json());
    return meta.is_object() && meta.value("kind", Json()) == "payment_request";
}

// Counts the fixed reply text in one ticket. The list name chooses between the merchant's own
// tickets and the customers' tickets, which are stored under separate keys. The data is not const
// because it is indexed by a name given at run time.
int ticketCopies(Json& data, const char* list, long long id)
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

std::vector<Flow> LostAnswersTest::flows()
{
    using T = LostAnswersTest;
    // The order of the push_back calls below is the order of flowNames, 27 of each. Insert a flow
    // and its name at the same position, otherwise the cases run under wrong names.
    std::vector<Flow> all;

    all.push_back({.name = "a manual order",
                   .open =
                       [](T& t) {
                           t.signIn();
                           // An empty page goes under the form, so that the form can close itself
                           // and hand its result to push. A form shown as the bottom page would
                           // have nothing to return to.
                           t.show(new QWidget);
                           auto* form = new orders::OrderFormPage(*t.session);
                           t.push(form);
                           // The form loads shipping methods and warehouses by itself. Typing
                           // begins after both, so that their arrival cannot change what was
                           // filled in.
                           ASSERT_TRUE(test::waitUntil([form] { return !form->isLoadingShipping() && !form->isLoadingWarehouses(); }));
                           // One line is added directly as a draft, without the product picker.
                           // keepsTyped later expects exactly one line and the customer name to be
                           // still there.
                           orders::OrderLineDraft line;
                           line.variantId = 5001;
                           line.name = QStringLiteral("کالا");
                           line.unitPrice = 1000;
                           line.sku = QStringLiteral("MIN-ESF-01");
                           form->addLineDraft(line);
                           form->findChild<QLineEdit*>(QStringLiteral("customerNameField"))->setText(orderCustomer);
                       },
                   .press = [](T& t) { t.click(t.root->findChild<QPushButton*>(QStringLiteral("submitButton"))); },
                   .write = "/orders",
                   .reads = {"/orders"},
                   .stored =
                       [](T& t) {
                           return t.count([](Json& data) {
                               int copies = 0;
                               for (const Json& order : data["orders"]) {
                                   // An order may have no customer or a null one, so the object
                                   // test precedes the look at the name. The binding to a const
                                   // reference keeps the returned temporary alive until the end of
                                   // the loop body.
                                   const Json& customer = order.value("customer", Json());
                                   copies += customer.is_object() && customer.value("name", Json()) == orderCustomer.toStdString();
                               }
                               return copies;
                           });
                       },
                   // The list is given the new order's id, and reloads.
                   .openerShows = [](T& t) { return t.result.typeId() == QMetaType::LongLong && t.result.toLongLong() > 0; },
                   .told = QStringLiteral("سفارش دستی ثبت شد"),
                   .serviceShape = {{"/orders", orderList}},
                   .keepsTyped =
                       [](T& t) {
                           // The form has to be still open and visible, which is why a null form
                           // gives false instead of a crash: a form that closed while the outcome
                           // was unknown has lost what was typed.
                           auto* form = t.find<orders::OrderFormPage>();
                           return form && form->findChild<QLineEdit*>(QStringLiteral("customerNameField"))->text() == orderCustomer
                                  && form->lines().size() == 1;
                       }});

    all.push_back({.name = "the quick setup's store",
                   .open =
                       [](T& t) {
                           // Signs in with another account and completes the earlier steps through
                           // the services: workspace mode, profile name and the seen mark. The
                           // page then starts at the store step, and the wait below fails if one
                           // of them is left out.
                           t.signIn(QStringLiteral("09120000077"));
                           test::run(onboarding::QuickSetupService::setWorkspaceMode(*t.session, WorkspaceMode::full));
                           test::run(t.session->updateProfile(QStringLiteral("سارا")));
                           test::run(onboarding::QuickSetupService::markWizardSeen(*t.session));
                           t.show(new QWidget);
                           auto* page = new onboarding::QuickSetupPage(*t.session, true);
                           t.push(page);
                           // Loading and busy are both checked along with the step, so that the
                           // name is not typed into a field that is about to be rebuilt.
                           ASSERT_TRUE(test::waitUntil([page] { return !page->isLoading() && !page->isBusy() && page->step() == onboarding::QuickSetupStep::store; }));
                           page->storeNameField()->setText(storeName);
                       },
                   .press =
                       [](T& t) {
                           // The button is looked for by its label inside the current step. Once
                           // the wizard has moved on, that step has no such button and the press
                           // does nothing, which is what the last press of the run should find.
                           if (auto* page = t.find<onboarding::QuickSetupPage>(); page && page->stepView()) {
                               for (QPushButton* b : page->stepView()->findChildren<QPushButton*>())
                                   if (b->text() == QStringLiteral("ایجاد فروشگاه"))
                                       t.click(b);
                           }
                       },
                   .write = "/stores",
                   .reads = {"/auth/me"},
                   .stored =
                       [](T& t) {
                           // Searches the stores of all users by name, so a second store made by a
                           // repeated press is counted wherever it ended up.
                           return t.count([](Json& data) {
                               int copies = 0;
                               for (const Json& store : data["stores"])
                                   copies += store.value("name", Json()) == storeName.toStdString();
                               return copies;
                           });
                       },
                   // The wizard goes on with the store that arrived.
                   .openerShows =
                       [](T& t) {
                           // Three things must agree: the wizard stands at the product step, shows
                           // no error, and the session's current store is the one typed. Moving on
                           // with some other store would fail the last of them.
                           auto* page = t.find<onboarding::QuickSetupPage>();
                           return page && page->step() == onboarding::QuickSetupStep::product && page->stepError().isEmpty()
                                  && json::text(t.session->currentStore(), "name") == storeName;
                       },
                   .serviceShape = {{"/auth/me", userStores}},
                   .keepsTyped =
                       [](T& t) {
                           auto* page = t.find<onboarding::QuickSetupPage>();
                           // Reads the field of the store step, so the wizard must not have
                           // advanced while the outcome is unknown.
                           return page && page->storeNameField()->text() == storeName;
                       }});

    all.push_back({.name = "a reply to the service operator",
                   .open =
                       [](T& t) {
                           t.signIn();
                           auto* page = t.show(new support::PlatformTicketDetailPage(*t.session, 2));
                           // The reply is typed after the thread has loaded, so the look-up has an
                           // earlier state of the thread to compare with.
                           ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent(); }));
                           ASSERT_TRUE(t.waitForIdle());
                           page->replyField()->setPlainText(reply);
                       },
                   .press = [](T& t) { t.click(t.find<support::PlatformTicketDetailPage>()->sendButton()); },
                   .write = "/platform/tickets/2/messages",
                   .reads = {"/platform/tickets/2"},
                   .stored = [](T& t) { return t.count([](Json& data) { return ticketCopies(data, "platform_tickets", 2); }); },
                   .openerShows =
                       [](T& t) {
                           // The reply must be in the thread once and the box must be empty. A box
                           // that still held the text would invite the user to send the same reply
                           // again.
                           auto* page = t.find<support::PlatformTicketDetailPage>();
                           int copies = 0;
                           for (const Json& message : page->ticket()["messages"])
                               copies += isReply(message);
                           return copies == 1 && page->replyField()->toPlainText().isEmpty();
                       },
                   .serviceShape = {{"/platform/tickets/2", operatorTicket}},
                   .keepsTyped = [](T& t) { return t.find<support::PlatformTicketDetailPage>()->replyField()->toPlainText() == reply; }});

    all.push_back({.name = "a reply to a customer's ticket",
                   .open =
                       [](T& t) {
                           // openLoaded signs in and waits, so the reply can be typed at once.
                           auto* page = t.openLoaded<helpdesk::SupportTicketDetailPage>(1);
                           page->replyField()->setPlainText(reply);
                       },
                   .press = [](T& t) { t.click(t.find<helpdesk::SupportTicketDetailPage>()->sendButton()); },
                   .write = "/support/tickets/1/messages",
                   .reads = {"/support/tickets/1"},
                   .stored = [](T& t) { return t.count([](Json& data) { return ticketCopies(data, "support_tickets", 1); }); },
                   .openerShows =
                       [](T& t) {
                           // Reads the messages from the page's own copy of the ticket, so this
                           // passes only after the page has reloaded the thread or taken over what
                           // the look-up found.
                           auto* page = t.find<helpdesk::SupportTicketDetailPage>();
                           int copies = 0;
                           for (const Json& message : page->ticket()["messages"])
                               copies += isReply(message);
                           return copies == 1 && page->replyField()->toPlainText().isEmpty();
                       },
                   .serviceShape = {{"/support/tickets/1", customerTicket}},
                   .keepsTyped = [](T& t) { return t.find<helpdesk::SupportTicketDetailPage>()->replyField()->toPlainText() == reply; }});

    // Shared by the three chat flows. Store 2 has to be selected before the panel is made, because
    // the conversations with these ids are opened for the current store.
    const auto openChat = [](T& t, long long id) {
        t.signIn();
        t.selectStore(2);
        auto* panel = t.show(new inbox::InboxChatPanel(*t.session, id, std::nullopt, true));
        ASSERT_TRUE(test::waitUntil([panel] { return panel->state().hasContent() && !panel->state().isFetching(); }));
        ASSERT_TRUE(t.waitForIdle());
    };
    // The placeholder is filled with the word for what was sent, a message or a picture. The chat
    // has its own wording instead of PageActions::unsettledText(), so those flows set unsettled.
    const QString unsettledInChat = QStringLiteral("معلوم نیست %1 رسید یا نه؛ پیش از ارسال دوباره، گفتگو را بروزرسانی کنید.");

    all.push_back({.name = "a chat message",
                   .open =
                       [openChat](T& t) {
                           // Uses chat 301, while the picture and the payment request use chat
                           // 302.
                           openChat(t, 301);
                           t.find<inbox::InboxChatPanel>()->composer()->setText(reply);
                       },
                   .press = [](T& t) { t.click(t.find<inbox::InboxChatPanel>()->composer()->sendButton()); },
                   // The same text typed again is looked for before it goes.
                   .retry =
                       [](T& t) {
                           // Sets the same text whether or not the box still holds it. The app
                           // therefore gets an identical message to send and has to find the
                           // earlier one by itself.
                           auto* panel = t.find<inbox::InboxChatPanel>();
                           panel->composer()->setText(reply);
                           t.click(panel->composer()->sendButton());
                       },
                   .write = "/conversations/301/messages",
                   .reads = {"/conversations/301/messages"},
                   .stored = [](T& t) { return t.chatCopies(301, isReply); },
                   .openerShows = [](T& t) { return t.showsOnce(301, isReply); },
                   .told = QStringLiteral("پیام ارسال شد"),
                   .unsettled = unsettledInChat.arg(QStringLiteral("پیام")),
                   .serviceShape = {{"/conversations/301/messages", chatMessages}},
                   .keepsTyped = [](T& t) { return t.find<inbox::InboxChatPanel>()->composer()->text() == reply; }});

    // A chat's media message carries nothing of the file sent: the picture
    // that arrived is seen, but cannot be told from a colleague's.
    all.push_back({.name = "a chat picture",
                   .open =
                       [openChat](T& t) {
                           openChat(t, 302);
                           // The picture is handed to the panel as if it had been picked, so no
                           // file dialog is involved. The name is what isPhoto later searches for
                           // in the backend's data.
                           t.find<inbox::InboxChatPanel>()->setPendingMedia(PickedInstagramMedia{test::pngBytes(), photoName, QStringLiteral("image")});
                       },
                   .press = [](T& t) { t.click(t.find<inbox::InboxChatPanel>()->composer()->sendButton()); },
                   // The same file picked again is looked for before it goes.
                   .retry =
                       [](T& t) {
                           // A fresh value with the same bytes and the same name. Because
                           // cannotTell is set, this attempt must lead to the question, which
                           // settle declines, so the backend keeps its single copy.
                           auto* panel = t.find<inbox::InboxChatPanel>();
                           panel->setPendingMedia(PickedInstagramMedia{test::pngBytes(), photoName, QStringLiteral("image")});
                           t.click(panel->composer()->sendButton());
                       },
                   .write = "/conversations/302/media",
                   .reads = {"/conversations/302/messages"},
                   .stored = [](T& t) { return t.chatCopies(302, isPhoto); },
                   .openerShows = [](T& t) { return t.showsOnce(302, isPhoto); },
                   .told = QStringLiteral("تصویر ارسال شد"),
                   .unsettled = unsettledInChat.arg(QStringLiteral("تصویر")),
                   .serviceShape = {{"/conversations/302/messages", chatMessages}},
                   .cannotTell = true,
                   .keepsTyped =
                       [](T& t) {
                           // The picked picture must still be waiting in the panel. An empty value
                           // or another file name counts as lost.
                           const auto& media = t.find<inbox::InboxChatPanel>()->pendingMedia();
                           return media && media->filename == photoName;
                       }});

    // The chat's messages carry nothing that names a payment request: the
    // one the request put there is seen, but cannot be told from another
    // member's message.
    all.push_back({.name = "a card payment request",
                   .open = [openChat](T& t) { openChat(t, 302); },
                   // Sent once; asked again only by a user told it is not known.
                   .press =
                       [](T& t) {
                           auto* panel = t.find<inbox::InboxChatPanel>();
                           // The flag keeps the final press from starting another request. A
                           // payment request has no box to be emptied and no button to be hidden,
                           // so the flow itself has to remember that it was already made.
                           if (!t.requested) {
                               t.requested = true;
                               launch(panel, panel->requestPayment(QStringLiteral("card"), 250000, std::nullopt));
                           }
                       },
                   .retry =
                       [](T& t) {
                           auto* panel = t.find<inbox::InboxChatPanel>();
                           // The same kind and amount as the first time. It goes past the flag on
                           // purpose, since here the app and not the flow has to hold back the
                           // second request.
                           launch(panel, panel->requestPayment(QStringLiteral("card"), 250000, std::nullopt));
                       },
                   .write = "/conversations/302/payments/card",
                   .reads = {"/conversations/302/messages"},
                   .stored = [](T& t) { return t.chatCopies(302, isPaymentRequest); },
                   // The chat shows the message the request put there.
                   .openerShows = [](T& t) { return t.showsOnce(302, isPaymentRequest); },
                   .serviceShape = {{"/conversations/302/messages", chatMessages}},
                   .cannotTell = true});

    all.push_back({.name = "a public reply to a comment",
                   .open =
                       [](T& t) {
                           t.signIn();
                           t.selectStore(2);
                           // The comments panel is not a page of its own, so it is placed in a
                           // plain host widget through a layout.
                           auto* host = t.show(new QWidget);
                           auto* panel = new channels::InstagramMediaCommentsPanel(*t.session, QStringLiteral("17900000000000001"),
                                                                                   QStringLiteral("کپشن"), std::nullopt, true, host);
                           (new QVBoxLayout(host))->addWidget(panel);
                           ASSERT_TRUE(test::waitUntil([panel] { return panel->state().hasContent(); }));
                           ASSERT_TRUE(t.waitForIdle());
                           // Opens the reply composer of the first comment and waits for it to
                           // finish. The ids in the write path and in stored belong to this same
                           // comment.
                           test::run(panel->openComment(0));
                           ASSERT_NE(panel->composer(), nullptr);
                           panel->composer()->field()->setPlainText(reply);
                       },
                   .press =
                       [](T& t) {
                           auto* panel = t.find<channels::InstagramMediaCommentsPanel>();
                           // No composer means that the reply is done and the composer has closed,
                           // so there is nothing left to press.
                           if (!panel->composer())
                               return;
                           // submit() asks for a confirmation before it sends, so it is started
                           // without waiting for its end; the loop below then finds that dialog.
                           launch(panel->composer(), panel->composer()->submit());
                           QDialog* confirm = nullptr;
                           ASSERT_TRUE(test::waitUntil([&] {
                               // Cleared on every poll, so that the pointer is one found in the
                               // latest search and not a dialog that has closed since.
                               confirm = nullptr;
                               for (QDialog* d : t.root->findChildren<QDialog*>(QStringLiteral("confirmCommentReply")))
                                   if (d->isVisible())
                                       confirm = d;
                               return confirm != nullptr;
                           }));
                           confirm->accept();
                       },
                   .write = "/channels/instagram/comments/c1_0/reply",
                   .reads = {commentsOfFirst},
                   .stored =
                       [](T& t) {
                           return t.count([](Json& data) {
                               int copies = 0;
                               // The replies are kept per store and comment. The outer indexing
                               // adds null where nothing exists, but below it the value is const,
                               // and there a missing key must not be indexed, so contains() is
                               // asked first.
                               const Json& state = data["instagram_keyword"]["2"];
                               if (state.is_object() && state.contains("replies") && state["replies"].contains("c1_0"))
                                   for (const Json& r : state["replies"]["c1_0"])
                                       copies += r.value("text", Json()) == reply.toStdString();
                               return copies;
                           });
                       },
                   // The composer went and the reply shows under the comment.
                   .openerShows =
                       [](T& t) {
                           auto* panel = t.find<channels::InstagramMediaCommentsPanel>();
                           int copies = 0;
                           // Looks at the first comment, the one whose composer was opened in
                           // open. The composer has to be gone as well, or the user would still
                           // see the reply as unsent.
                           for (const Json& r : panel->comments()[0].value("replies", Json::array()))
                               copies += r.value("text", Json()) == reply.toStdString();
                           return copies == 1 && !panel->composer();
                       },
                   .told = QStringLiteral("پاسخ ارسال شد"),
                   .serviceShape = {{commentsOfFirst, postComments}},
                   .keepsTyped =
                       [](T& t) {
                           auto* panel = t.find<channels::InstagramMediaCommentsPanel>();
                           return panel->composer() && panel->composer()->field()->toPlainText() == reply;
                       }});

    all.push_back({.name = "a discount code",
                   .open =
                       [](T& t) {
                           t.signIn();
                           auto* list = t.show(new discounts::DiscountCodesPage(*t.session));
                           ASSERT_TRUE(test::waitUntil([list] { return list->state().hasContent() && !list->isBusy(); }));
                           ASSERT_TRUE(t.waitForIdle());
                           // Opens the form from the first template's defaults, so it is filled in
                           // apart from the code. The form is opened by the list, which is what
                           // lets the list show the new code after it closes.
                           launch(list, list->openCreate(list->templates()[0]["defaults"]));
                           discounts::DiscountCodeFormPage* form = nullptr;
                           // The form appears some time after openCreate has started, so it is
                           // polled for; the assignment inside the condition keeps the pointer for
                           // the next step.
                           ASSERT_TRUE(test::waitUntil([&] { return (form = t.find<discounts::DiscountCodeFormPage>()) != nullptr; }));
                           ASSERT_TRUE(t.waitForIdle());
                           form->codeField()->setText(QStringLiteral("LOST10"));
                       },
                   .press =
                       [](T& t) {
                           // After a success the form has closed and the press finds nothing to
                           // click.
                           if (auto* form = t.find<discounts::DiscountCodeFormPage>())
                               t.click(form->saveButton());
                       },
                   .write = "/discount-codes",
                   .reads = {"/discount-codes"},
                   .stored =
                       [](T& t) {
                           return t.count([](Json& data) {
                               int copies = 0;
                               // The code typed in open is fixed and must not belong to the
                               // backend's initial data, because the count has to be exactly 1.
                               for (const Json& code : data["discount_codes"])
                                   copies += code.value("code", Json()) == "LOST10";
                               return copies;
                           });
                       },
                   // Closed, and the list shows the code.
                   .openerShows =
                       [](T& t) {
                           auto* list = t.find<discounts::DiscountCodesPage>();
                           // An open form means that the flow has not ended, whatever the list
                           // shows. While the form covers the list, the list is not visible either
                           // and find gives null.
                           if (!list || t.find<discounts::DiscountCodeFormPage>())
                               return false;
                           int copies = 0;
                           for (const Json& code : list->codes())
                               copies += code.value("code", Json()) == "LOST10";
                           return copies == 1;
                       },
                   .serviceShape = {{"/discount-codes", discountCodes}},
                   .keepsTyped =
                       [](T& t) {
                           auto* form = t.find<discounts::DiscountCodeFormPage>();
                           return form && form->codeField()->text() == QStringLiteral("LOST10");
                       }});

    all.push_back({.name = "the sample products",
                   .open =
                       [](T& t) {
                           t.signIn();
                           // A store without products: the list opens on its first use.
                           t.count([](Json& data) {
                               // Keeps the products of the other stores and drops those of store
                               // 1. This happens before the page is made, so that its first load
                               // finds the store empty and offers the samples.
                               Json kept = Json::array();
                               for (const Json& product : data["products"])
                                   if (product.value("store_id", Json()) != 1)
                                       kept.push_back(product);
                               data["products"] = kept;
                               return 0;
                           });
                           auto* page = t.show(new catalog::ProductsPage(*t.session));
                           ASSERT_TRUE(test::waitUntil([page] { return page->body() == catalog::ProductsPage::Body::firstUse; }));
                           ASSERT_TRUE(t.waitForIdle());
                       },
                   .press =
                       [](T& t) {
                           auto* page = t.find<catalog::ProductsPage>();
                           // The button belongs to the empty state. When the products are listed
                           // it is no longer offered, so pressing again is correctly a no-op.
                           if (page->body() == catalog::ProductsPage::Body::firstUse)
                               t.click(page->firstUseView()->actionButton());
                       },
                   .write = "/products/seed-demo",
                   .reads = {"/products"},
                   .stored =
                       [](T& t) {
                           return t.count([](Json& data) {
                               int seeded = 0;
                               for (const Json& product : data["products"])
                                   seeded += product.value("store_id", Json()) == 1 && product.value("is_demo", false);
                               // One seeding makes three products, so the count is taken in sets:
                               // 3 gives 1, and 6 after a repeated seeding gives 2. The division
                               // rounds down, so 4 or 5 would still count as one set.
                               return seeded / 3;
                           });
                       },
                   // The reload after the lost answer already shows them.
                   .openerShows = [](T& t) { return t.find<catalog::ProductsPage>()->body() == catalog::ProductsPage::Body::products; },
                   .told = QStringLiteral("۳ محصول نمونه با موفقیت ایجاد شدند."),
                   .retryTells = false,
                   .serviceShape = {{"/products", productList}}});

    // ---- Sends whose records do not name them, and creates of other pages.

    const QString broadcastText = QStringLiteral("پیام گروهی بی‌پاسخ");
    // Takes the text as an argument and reads the broadcasts in the backend's data, so the earlier
    // broadcast sent in open is not counted.
    const auto broadcasts = [](T& t, const QString& body) {
        return t.count([&](Json& data) {
            int copies = 0;
            for (const Json& b : data["broadcasts"])
                copies += b.value("body", Json()) == body.toStdString();
            return copies;
        });
    };
    // Writes in the composer the page opens, as a user does: the text typed
    // once; found empty again, it is typed again (and noted), then sent.
    const auto composeBroadcast = [broadcastText](T& t) {
        // Nothing is pressed while an action runs, just as the page would not accept it.
        auto* page = t.find<bots::TelegramBroadcastPage>();
        if (!page || page->actions().isBusy())
            return;
        page->sendButton()->click();
        auto* composer = T::openDialog<CustomerMessageDialog>();
        ASSERT_NE(composer, nullptr);
        // A first press finds the box empty with requested false, so dropped stays false. A second
        // press that finds it empty has requested true and sets dropped, and openerShows then
        // fails even though the text is typed again.
        if (composer->field()->toPlainText().isEmpty()) {
            t.dropped = t.dropped || t.requested;
            t.requested = true;
            composer->field()->setPlainText(broadcastText);
        }
        composer->sendButton()->click();
    };
    all.push_back({.name = "a Telegram broadcast",
                   .open =
                       [broadcastText](T& t) {
                           t.signIn();
                           auto* page = t.show(new bots::TelegramBroadcastPage(*t.session, false));
                           // The number of recipients must be known and above zero before anything
                           // is sent; an unknown number counts as 0 here.
                           ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && page->total().value_or(0) > 0; }));
                           ASSERT_TRUE(t.waitForIdle());
                           // An earlier broadcast, followed on the status card.
                           page->sendButton()->click();
                           auto* composer = T::openDialog<CustomerMessageDialog>();
                           ASSERT_NE(composer, nullptr);
                           composer->field()->setPlainText(QStringLiteral("پیام گروهی پیشین"));
                           composer->sendButton()->click();
                           // The earlier broadcast must be running on the card before the real one
                           // starts. This lets openerShows prove that its progress bar and polling
                           // are gone afterwards.
                           ASSERT_TRUE(test::waitUntil([page] { return page->isPolling() && !page->actions().isBusy(); }));
                           ASSERT_TRUE(t.waitForIdle());
                           // The earlier broadcast used the same path as the flow's write. Its
                           // request is removed from both logs, otherwise the final check would
                           // count 2 requests instead of 1.
                           t.primary->clearRequests();
                           t.fallback->clearRequests();
                       },
                   .press = composeBroadcast,
                   .write = "/channels/telegram/broadcast",
                   // Nothing is read: no record names a broadcast but by the id its answer carried.
                   .stored = [broadcasts, broadcastText](T& t) { return broadcasts(t, broadcastText); },
                   // The card tells of this message, with no figures of the one before.
                   .openerShows =
                       [broadcastText](T& t) {
                           // Checks the card and the kept text together: the outcome is marked
                           // unknown, the status line says so, no progress is shown, and the card
                           // and the unsent draft both carry this message and not the earlier one.
                           auto* page = t.find<bots::TelegramBroadcastPage>();
                           return !t.dropped && page->isOutcomeUnknown() && !page->isPolling()
                                  && page->statusLine()->text() == bots::TelegramBroadcastPage::unknownStatusText()
                                  && !page->progressBar()->isVisible() && page->bodyView()->plainText() == broadcastText
                                  && page->unsent() && page->unsent()->body == broadcastText;
                       },
                   .told = PageActions::unsettledText(),
                   .retryTells = false,
                   .cannotTell = true,
                   .keepsTyped =
                       [broadcastText](T& t) {
                           // The draft is kept by the page after its composer has closed, so it is
                           // read from the page. An empty draft means that the text was lost.
                           const auto& unsent = t.find<bots::TelegramBroadcastPage>()->unsent();
                           return unsent && unsent->body == broadcastText;
                       }});

    const QString postText = QStringLiteral("پست کانال بی‌پاسخ");
    all.push_back({.name = "a channel post",
                   .open =
                       [postText](T& t) {
                           t.signIn();
                           // The composer page is pushed over an empty one, because its success is
                           // seen by what it returns when it closes.
                           t.show(new QWidget);
                           auto* page = new channels::ComposeChannelPostPage(*t.session);
                           t.push(page);
                           ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
                           ASSERT_TRUE(t.waitForIdle());
                           page->form()->title->setText(QStringLiteral("عنوان"));
                           page->form()->body->setPlainText(postText);
                           page->form()->telegram.field->setText(QStringLiteral("@lost_answers"));
                           // Counted from the current time, so the schedule lies in the future
                           // whenever the test runs.
                           page->setSchedule(QDateTime::currentDateTime().addDays(2));
                       },
                   .press =
                       [](T& t) {
                           // Started through save() itself and not a button. If the page has
                           // closed, nothing is done.
                           if (auto* page = t.find<channels::ComposeChannelPostPage>())
                               launch(page, page->save());
                       },
                   .write = "/channel-posts",
                   .reads = {"/channel-posts"},
                   .stored =
                       [postText](T& t) {
                           return t.count([&](Json& data) {
                               int copies = 0;
                               for (const Json& post : data["channel_posts"])
                                   copies += post.value("body", Json()) == postText.toStdString();
                               return copies;
                           });
                       },
                   // Closed with true: the list reads again.
                   .openerShows = [](T& t) { return t.result.typeId() == QMetaType::Bool && t.result.toBool(); },
                   .told = QStringLiteral("پست ذخیره شد."),
                   .serviceShape = {{"/channel-posts", channelPosts}},
                   .keepsTyped =
                       [postText](T& t) {
                           // The page must still be open and hold the body. The title, the channel
                           // and the schedule are not checked here.
                           auto* page = t.find<channels::ComposeChannelPostPage>();
                           return page && page->form()->body->toPlainText() == postText;
                       }});

    const QString campaignText = QStringLiteral("کمپین پیامکی بی‌پاسخ");
    // Sorts the listed campaigns into two kinds: those aimed at the audience and all others. Both
    // sides of the comparison are truth values, so the kind "file" counts each campaign whose
    // target is not "audience".
    const auto shownOf = [](sms::SmsMarketingPage* page, const char* kind) {
        int shown = 0;
        for (const Json& campaign : page->campaigns())
            shown += (campaign.value("target_type", Json()) == "audience") == (std::string(kind) == "audience");
        return shown;
    };
    const auto openCampaigns = [campaignText, shownOf](T& t, const char* kind) {
        t.signIn();
        // The second store sends through its own panel.
        t.selectStore(2);
        auto* page = t.show(new sms::SmsMarketingPage(*t.session));
        // Waits for the store's own gateway to be active as well as for content, since the
        // campaign is confirmed on the assumption that the store can send through it.
        ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && page->isCustomGatewayActive(); }));
        ASSERT_TRUE(t.waitForIdle());
        page->messageField()->setPlainText(campaignText);
        // The history does not name a campaign's message, so a new one can be noticed just by the
        // number of rows. This is the number to start from, taken before anything is sent.
        t.listedBefore = shownOf(page, kind);
    };
    const auto campaignsOf = [campaignText](T& t, const char* kind) {
        // The backend's records do hold the message, so here the campaigns are matched by text and
        // kind. All wallets are searched, not the one of store 2 alone.
        return t.count([&](Json& data) {
            int copies = 0;
            for (const Json& wallet : data["sms_wallets"])
                for (const Json& campaign : wallet.value("campaigns", Json::array()))
                    copies += (campaign.value("target_type", Json()) == "audience") == (std::string(kind) == "audience")
                              && campaign.value("message", Json()) == campaignText.toStdString();
            return copies;
        });
    };
    // The message field keeps its text after a success too, so this one check serves both as
    // keepsTyped and as a part of openerShows.
    const auto campaignTyped = [campaignText](T& t) { return t.find<sms::SmsMarketingPage>()->messageField()->toPlainText() == campaignText; };
    // The history shows what the server holds, and the message stays typed.
    const auto campaignsShown = [campaignsOf, shownOf, campaignTyped](T& t, const char* kind) {
        // Compares growth with the truth on the server. With 2 rows listed before and 1 copy
        // stored, the page must show 3; 2 would mean that the campaign is missing, 4 that one is
        // shown twice.
        return shownOf(t.find<sms::SmsMarketingPage>(), kind) == t.listedBefore + campaignsOf(t, kind) && campaignTyped(t);
    };
    // The text stays typed after a campaign: a user presses again until the
    // history shows theirs, or when told it is not known.
    const auto confirmCampaign = [shownOf](T& t, const char* kind, const char* dialogName, bool told = false) {
        auto* page = t.find<sms::SmsMarketingPage>();
        // More rows than at the start means that the user sees the campaign and does not press
        // again. After "not known" the caller sets told and the press goes on regardless.
        if (page->isBusy() || (!told && shownOf(page, kind) > t.listedBefore))
            return;
        // The kind selects the page's action, and dialogName must fit it: each action opens a
        // confirmation of its own, and a wrong pair would wait in vain for the dialog.
        launch(page, std::string(kind) == "audience" ? page->createAudienceCampaign() : page->uploadCampaign());
        auto* confirm = T::openDialog<QDialog>(QString::fromLatin1(dialogName));
        ASSERT_NE(confirm, nullptr);
        // The click ends this helper without waiting; pressAndSettle waits for what it starts.
        confirm->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
    };
    all.push_back({.name = "an SMS campaign to the customers",
                   .open = [openCampaigns](T& t) { openCampaigns(t, "audience"); },
                   .press = [confirmCampaign](T& t) { confirmCampaign(t, "audience", "campaignConfirmDialog"); },
                   .retry = [confirmCampaign](T& t) { confirmCampaign(t, "audience", "campaignConfirmDialog", true); },
                   .write = "/sms-wallet/campaigns",
                   .reads = {"/sms-wallet/campaigns"},
                   .stored = [campaignsOf](T& t) { return campaignsOf(t, "audience"); },
                   .openerShows = [campaignsShown](T& t) { return campaignsShown(t, "audience"); },
                   .told = QStringLiteral("کمپین در صف ارسال قرار گرفت."),
                   .serviceShape = {{"/sms-wallet/campaigns", smsCampaigns}},
                   .keepsTyped = [campaignTyped](T& t) { return campaignTyped(t); }});

    all.push_back({.name = "an SMS campaign to an uploaded list",
                   .open =
                       [openCampaigns](T& t) {
                           // Opens the page with the kind "file", so that listedBefore counts the
                           // campaigns that are not aimed at the audience.
                           openCampaigns(t, "file");
                           // A real file is written, since the page reads the list from the path
                           // it is given. It holds a header and two recipients.
                           const QString path = t.files.filePath(QStringLiteral("lost-answer.csv"));
                           QFile list(path);
                           ASSERT_TRUE(list.open(QIODevice::WriteOnly));
                           list.write("phone,name\n09121234567,Ali\n09351234567,Sara\n");
                           list.close();
                           // The engine is kept in the test object, so the file selector's handler
                           // stays in place for every later press, including the retry that picks
                           // the file again.
                           t.plugins = std::make_unique<engine::Engine>();
                           // Answers the file selector with the path at once, so no native dialog
                           // opens. The path is captured by value and does not depend on this
                           // function's locals.
                           t.plugins->setMethodHandler(QStringLiteral("orvanta/file_selector"),
                                                       [path](QString, QVariant) -> QCoro::Task<QVariant> { co_return QVariant(path); });
                           // Switches the page to uploading. It comes after the text and the
                           // baseline count were set by openCampaigns.
                           t.find<sms::SmsMarketingPage>()->setMode(QStringLiteral("file"));
                       },
                   .press = [confirmCampaign](T& t) { confirmCampaign(t, "file", "fileCampaignDialog"); },
                   .retry = [confirmCampaign](T& t) { confirmCampaign(t, "file", "fileCampaignDialog", true); },
                   .write = "/sms-wallet/campaigns",
                   .reads = {"/sms-wallet/campaigns"},
                   .stored = [campaignsOf](T& t) { return campaignsOf(t, "file"); },
                   .openerShows = [campaignsShown](T& t) { return campaignsShown(t, "file"); },
                   .told = QStringLiteral("کمپین در صف ارسال قرار گرفت."),
                   .serviceShape = {{"/sms-wallet/campaigns", smsCampaigns}},
                   .keepsTyped = [campaignTyped](T& t) { return campaignTyped(t); }});

    const QString keyName = QStringLiteral("کلید پاسخ گمشده");
    all.push_back({.name = "a WordPress plugin key",
                   .open =
                       [keyName](T& t) {
                           t.signIn();
                           // Opens the channels page with its focus on the WordPress channel,
                           // which is where the plugin tab and its key list are found.
                           auto* hub = t.show(new channels::ChannelsPage(*t.session, ChannelsFocus::wordpress));
                           ASSERT_TRUE(test::waitUntil([hub] { return hub->state().hasContent() && !hub->state().isFetching(); }));
                           ASSERT_TRUE(t.waitForIdle());
                           hub->webStore()->pluginTab()->keyNameField()->setText(keyName);
                       },
                   // The name stays typed: a user presses again until the key is listed.
                   .press =
                       [keyName](T& t) {
                           auto* tab = t.find<channels::WordpressPluginTab>();
                           // The name field is not emptied by a success, so the flow itself has to
                           // stop at a listed key. Without this check the last press would rightly
                           // create a second key with the same name.
                           for (const Json& key : tab->keyList()->records()->records())
                               if (json::text(key, "name") == keyName)
                                   return;
                           t.click(tab->createKeyButton());
                       },
                   .retry = [](T& t) { t.click(t.find<channels::WordpressPluginTab>()->createKeyButton()); },
                   .write = "/stores/current/api-keys",
                   .reads = {"/stores/current/api-keys"},
                   .stored =
                       [keyName](T& t) {
                           return t.count([&](Json& data) {
                               int copies = 0;
                               // Compares names alone. The backend would accept two keys with one
                               // name, so a repeated create is seen as 2 here.
                               for (const Json& key : data["api_keys"])
                                   copies += key.value("name", Json()) == keyName.toStdString();
                               return copies;
                           });
                       },
                   // Listed once; its whole text, which only the lost answer carried, is not shown.
                   .openerShows =
                       [keyName](T& t) {
                           auto* tab = t.find<channels::WordpressPluginTab>();
                           int listed = 0;
                           // The key must be listed once, no full key text may be offered, and the
                           // name must still be typed, because the message tells the user to
                           // delete this key and make another.
                           for (const Json& key : tab->keyList()->records()->records())
                               listed += json::text(key, "name") == keyName;
                           return listed == 1 && !tab->createdKey() && tab->keyNameField()->text() == keyName;
                       },
                   .told = QStringLiteral("کلید ساخته شد، اما متن کامل آن به برنامه نرسید و دیگر نمایش داده نمی‌شود؛ "
                                          "آن را حذف کنید و کلید تازه‌ای بسازید."),
                   .serviceShape = {{"/stores/current/api-keys", apiKeys}},
                   .keepsTyped = [keyName](T& t) { return t.find<channels::WordpressPluginTab>()->keyNameField()->text() == keyName; }});

    // A dialog of the page that sends itself: its lines typed (after `prepare`)
    // and confirmed; once it ends, one left open (a failure, or "not known")
    // is closed, as a user closes it to try again, after noting whether it
    // still held what was typed.
    using Lines = std::vector<std::pair<const char*, QString>>;
    // Takes the started action as a template argument because the pages return different task
    // types. The task is moved into launch, and the lines are typed in the order given.
    const auto confirmDialog = []<typename Task>(T& t, Task start, QWidget* page, const char* name, const Lines& lines,
                                                 const std::function<void(AppDialog*)>& prepare = {}) {
        launch(page, std::move(start));
        // A guarded pointer, since the dialog may be deleted as soon as it has succeeded. It turns
        // null then, and the checks below read that as "closed".
        QPointer<AppDialog> dialog = T::openDialog<AppDialog>(QString::fromLatin1(name));
        ASSERT_TRUE(dialog);
        // Runs before the lines are typed, so it can bring the dialog into the state where those
        // fields count, for example by choosing the direction of a stock entry.
        if (prepare)
            prepare(dialog);
        // Finds a field by its object name. The result is used without a check, so a name in lines
        // that the dialog does not have would crash the test instead of failing it.
        const auto line = [&](const char* field) { return dialog->findChild<QLineEdit*>(QString::fromLatin1(field)); };
        for (const auto& [field, text] : lines)
            line(field)->setText(text);
        dialog->confirmActions()->confirmButton()->click();
        // Three ways to be done: the dialog was deleted, it was hidden, or it is still open and no
        // longer submitting. The last is the case of an unknown outcome or a failure.
        ASSERT_TRUE(test::waitUntil([&] { return !dialog || !dialog->isVisible() || !dialog->isSubmitting(); }));
        if (dialog && dialog->isVisible()) {
            // Set only when the dialog stayed open, and it then covers the plain lines. What
            // prepare filled in is not compared. A dialog that closed itself leaves the former
            // value unchanged.
            t.typedKept = std::all_of(lines.begin(), lines.end(), [&](const auto& typed) { return line(typed.first)->text() == typed.second; });
            // Closing it here frees the page for the next press, which opens the dialog anew and
            // types the same lines again.
            dialog->reject();
        }
    };

    const QString walletNote = QStringLiteral("شارژ بی‌پاسخ");
    const auto walletCopies = [walletNote](const Json& transactions) { return carrying(transactions, "note", walletNote); };
    const auto walletShown = [walletCopies](T& t) {
        const auto& customer = t.find<customers::CustomerDetailPage>()->customer();
        // The customer is optional; without one the count is 0 and the press may go ahead.
        return customer ? walletCopies(customer->value("wallet_transactions", Json::array())) : 0;
    };
    const auto creditWallet = [confirmDialog, walletNote, walletShown](T& t, bool told) {
        auto* page = t.find<customers::CustomerDetailPage>();
        // Told or not, a busy page is left alone. The second half applies to a user who was told
        // nothing: seeing the credit in the wallet, they have no reason to press again.
        if (page->actions().isBusy() || (!told && walletShown(t) > 0))
            return;
        // The amount and the note are typed again for every attempt, so the app is given an equal
        // request and must recognise the earlier credit from its own look-up.
        confirmDialog(t, page->adjustWallet(true), page, "walletDialog",
                      {{"walletAmount", QStringLiteral("7000")}, {"walletNote", walletNote}});
    };
    all.push_back({.name = "a credit to a customer's wallet",
                   .open = [](T& t) { t.openLoaded<customers::CustomerDetailPage>(14); },
                   // A user presses again until the wallet shows it, or when told it is not known.
                   .press = [creditWallet](T& t) { creditWallet(t, false); },
                   .retry = [creditWallet](T& t) { creditWallet(t, true); },
                   .write = "/customers/14/wallet",
                   .reads = {"/customers/14"},
                   .stored =
                       [walletCopies](T& t) {
                           return t.count([&](Json& data) {
                               int copies = 0;
                               // All customers are searched, so a credit booked on the wrong one
                               // would still make the count differ from 1.
                               for (const Json& customer : data["customers"])
                                   copies += walletCopies(customer.value("wallet_transactions", Json::array()));
                               return copies;
                           });
                       },
                   .openerShows = [walletShown](T& t) { return walletShown(t) == 1; },
                   .told = QStringLiteral("ثبت شد"),
                   .serviceShape = {{"/customers/14", customerWallet}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    const auto openStocks = [](T& t) {
        t.signIn();
        auto* page = t.show(new inventory::StocksPage(*t.session));
        // Waits for at least one stock row, because the stock entry takes the first row without
        // checking. The transfer flow opens the page through this helper too.
        ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->stocks().empty(); }));
        ASSERT_TRUE(t.waitForIdle());
    };
    const QString stockNote = QStringLiteral("ورود بی‌پاسخ");
    // Counts the movements the page lists by their note. The stock figure itself is not used,
    // since it would not tell one entry of 4 from another.
    const auto stockShown = [stockNote](T& t) { return carrying(t.find<inventory::StocksPage>()->movements(), "note", stockNote); };
    const auto addStock = [confirmDialog, stockNote, stockShown](T& t, bool told) {
        auto* page = t.find<inventory::StocksPage>();
        // Once the movement is listed, an ordinary press ends here; the retry comes with told set
        // and has to get through to the dialog.
        if (page->actions().isBusy() || (!told && stockShown(t) > 0))
            return;
        // The entry direction is picked by a button in the dialog before quantity and note are
        // typed. The quantity of 4 and the note are what the look-up can compare with the
        // movements it reads.
        confirmDialog(t, page->showAdjustDialog(inventory::adjustInputOfStock(page->stocks().front())), page, "adjustDialog",
                      {{"adjustQuantity", QStringLiteral("4")}, {"adjustNote", stockNote}},
                      [](AppDialog* d) { d->findChild<QPushButton*>(QStringLiteral("type_in"))->click(); });
    };
    all.push_back({.name = "stock entered by hand",
                   .open = openStocks,
                   .press = [addStock](T& t) { addStock(t, false); },
                   .retry = [addStock](T& t) { addStock(t, true); },
                   .write = "/stocks/movements",
                   .reads = {"/stocks/movements"},
                   .stored =
                       [stockNote](T& t) {
                           return t.count([&](Json& data) {
                               int copies = 0;
                               for (const Json& movement : data["stock_movements"])
                                   copies += movement.value("note", Json()) == stockNote.toStdString();
                               return copies;
                           });
                       },
                   .openerShows = [stockShown](T& t) { return stockShown(t) == 1; },
                   .told = QStringLiteral("موجودی کالا با موفقیت بروز شد"),
                   .serviceShape = {{"/stocks/movements", stockMovements}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    const QString orderMessage = QStringLiteral("پیام سفارش بی‌پاسخ");
    // The default array makes an order without messages count as 0. Used on the page's order and
    // on the backend's orders, so both are judged alike.
    const auto staffCopies = [orderMessage](const Json& order) {
        return carrying(order.value("staff_messages", Json::array()), "body", orderMessage);
    };
    // A user presses again until the order shows the message, or when told it is not known.
    const auto messageCustomer = [orderMessage, staffCopies](T& t, bool told) {
        auto* page = t.find<orders::OrderDetailPage>();
        // Dereferences the order directly, which is why the flow's open waits until the order is
        // there.
        if (page->actions().isBusy() || (!told && staffCopies(*page->order()) > 0))
            return;
        launch(page, page->sendCustomerMessage());
        auto* composer = T::openDialog<CustomerMessageDialog>();
        ASSERT_NE(composer, nullptr);
        // The first time the box is empty and the text is typed. Later the page should offer the
        // unsent text again; an empty box then sets dropped, and the flow fails in openerShows
        // even if the server holds one copy.
        if (composer->field()->toPlainText().isEmpty()) {
            t.dropped = t.dropped || t.requested;
            t.requested = true;
            composer->field()->setPlainText(orderMessage);
        }
        composer->sendButton()->click();
    };
    all.push_back({.name = "a message to an order's customer",
                   .open =
                       [](T& t) {
                           t.signIn();
                           auto* page = t.show(new orders::OrderDetailPage(*t.session, 1004));
                           // An order without a value would crash the guard in messageCustomer, so
                           // the wait asks for the order itself and not just for content.
                           ASSERT_TRUE(test::waitUntil([page] { return page->order().has_value() && !page->state().isFetching(); }));
                           ASSERT_TRUE(t.waitForIdle());
                       },
                   // The composer as it opens; typed once, and again only if it opens empty.
                   .press = [messageCustomer](T& t) { messageCustomer(t, false); },
                   .retry = [messageCustomer](T& t) { messageCustomer(t, true); },
                   .write = "/orders/1004/message",
                   .reads = {"/orders/1004"},
                   .stored =
                       [staffCopies](T& t) {
                           return t.count([&](Json& data) {
                               int copies = 0;
                               for (const Json& order : data["orders"])
                                   copies += staffCopies(order);
                               return copies;
                           });
                       },
                   .openerShows =
                       [staffCopies](T& t) {
                           auto* page = t.find<orders::OrderDetailPage>();
                           // One copy in the order is not enough by itself: the text must also
                           // have stayed in the composer between the presses.
                           return !t.dropped && staffCopies(*page->order()) == 1;
                       },
                   .told = QStringLiteral("ارسال شد"),
                   .serviceShape = {{"/orders/1004", orderDetail}},
                   .keepsTyped =
                       [orderMessage](T& t) {
                           // The draft outlives its dialog and is read from the page. It may be
                           // empty, so it is tested before the body is compared.
                           const auto& unsent = t.find<orders::OrderDetailPage>()->unsentMessage();
                           return unsent && unsent->body == orderMessage;
                       }});

    // Records of other pages made in a dialog, found by their name.
    const auto named = [](const Json& list, const QString& name) { return carrying(list, "name", name); };
    const QString warehouseName = QStringLiteral("انبار بی‌پاسخ");
    const auto addWarehouse = [confirmDialog, named, warehouseName](T& t, bool told) {
        auto* page = t.find<inventory::StocksPage>();
        // The list of warehouses is checked by name, so the second press does not open the dialog
        // when the new one is already listed.
        if (page->actions().isBusy() || (!told && named(page->warehouses(), warehouseName) > 0))
            return;
        // The name is the single line typed. The code and the address stay as the dialog opens
        // them.
        confirmDialog(t, page->showWarehouseDialog(), page, "warehouseDialog", {{"warehouseName", warehouseName}});
    };
    all.push_back({.name = "a warehouse",
                   .open = [](T& t) { t.openLoaded<inventory::StocksPage>(); },
                   .press = [addWarehouse](T& t) { addWarehouse(t, false); },
                   .retry = [addWarehouse](T& t) { addWarehouse(t, true); },
                   .write = "/warehouses",
                   .reads = {"/warehouses"},
                   .stored = [named, warehouseName](T& t) { return t.count([&](Json& data) { return named(data["warehouses"], warehouseName); }); },
                   .openerShows = [named, warehouseName](T& t) { return named(t.find<inventory::StocksPage>()->warehouses(), warehouseName) == 1; },
                   .told = QStringLiteral("انبار جدید با موفقیت ایجاد شد"),
                   .serviceShape = {{"/warehouses", warehouses}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    const QString categoryName = QStringLiteral("دسته بی‌پاسخ");
    const auto addCategory = [confirmDialog, named, categoryName](T& t, bool told) {
        auto* page = t.find<catalog::CategoriesPage>();
        if (page->actions().isBusy() || (!told && named(page->categoryList(), categoryName) > 0))
            return;
        // Passing no category opens the editor for a new one. The name typed here is what the
        // page, the backend and the look-up are compared by.
        confirmDialog(t, page->showEditor(std::nullopt), page, "categoryEditor", {{"categoryNameField", categoryName}});
    };
    all.push_back({.name = "a category",
                   .open = [](T& t) { t.openLoaded<catalog::CategoriesPage>(); },
                   .press = [addCategory](T& t) { addCategory(t, false); },
                   .retry = [addCategory](T& t) { addCategory(t, true); },
                   .write = "/categories",
                   .reads = {"/categories"},
                   .stored = [named, categoryName](T& t) { return t.count([&](Json& data) { return named(data["categories"], categoryName); }); },
                   .openerShows = [named, categoryName](T& t) { return named(t.find<catalog::CategoriesPage>()->categoryList(), categoryName) == 1; },
                   .serviceShape = {{"/categories", categories}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    // A tracking code told to the customer: the notice is a message, once.
    const std::string trackingCode = "LOST123456";
    const auto trackingNotices = [trackingCode](const Json& order) {
        int copies = 0;
        // Both conditions are needed for a notice. The kind is tested first, so the body is read
        // as a string just for tracking messages, where it is expected to be one.
        for (const Json& message : order.value("staff_messages", Json::array()))
            copies += message.value("kind", Json()) == "tracking"
                      && message.value("body", std::string()).find(trackingCode) != std::string::npos;
        return copies;
    };
    const auto saveTracking = [confirmDialog, trackingCode, trackingNotices](T& t, bool told) {
        auto* page = t.find<orders::OrderDetailPage>();
        // Looks for the notice and not for the saved code, since a repeated notice to the customer
        // is the copy this flow guards against.
        if (page->actions().isBusy() || (!told && trackingNotices(*page->order()) > 0))
            return;
        // The switch is turned on by the prepare step. Left off, the code would be saved without a
        // message and stored would stay at 0.
        confirmDialog(t, page->editTracking(), page, "trackingDialog", {{"trackingField", QString::fromStdString(trackingCode)}},
                      [](AppDialog* d) { d->findChild<QCheckBox*>(QStringLiteral("notifySwitch"))->setChecked(true); });
    };
    all.push_back({.name = "a tracking code told to the customer",
                   .open =
                       [](T& t) {
                           t.signIn();
                           auto* page = t.show(new orders::OrderDetailPage(*t.session, 1004));
                           ASSERT_TRUE(test::waitUntil([page] { return page->order().has_value() && !page->state().isFetching(); }));
                           ASSERT_TRUE(t.waitForIdle());
                       },
                   .press = [saveTracking](T& t) { saveTracking(t, false); },
                   .retry = [saveTracking](T& t) { saveTracking(t, true); },
                   .write = "/orders/1004/tracking",
                   .reads = {"/orders/1004"},
                   .stored =
                       [trackingNotices](T& t) {
                           return t.count([&](Json& data) {
                               int copies = 0;
                               for (const Json& order : data["orders"])
                                   copies += trackingNotices(order);
                               return copies;
                           });
                       },
                   .openerShows =
                       [trackingNotices, trackingCode](T& t) {
                           const Json& order = *t.find<orders::OrderDetailPage>()->order();
                           // The code must be on the order and the notice in its messages. A
                           // look-up that found one without the other has not shown the whole
                           // result of the write.
                           return trackingNotices(order) == 1 && order.value("tracking_code", std::string()) == trackingCode;
                       },
                   .told = QStringLiteral("ذخیره شد"),
                   .serviceShape = {{"/orders/1004", orderDetail}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    // A paid SMS about the order leaves nothing the order shows: every look
    // cannot tell, and a send after it asks first.
    const auto smsSent = [](T& t) {
        return t.count([](Json& data) {
            int copies = 0;
            // The log is asked for with a default, so a backend that has not sent any SMS gives 0
            // and the data is left unchanged.
            for (const Json& sms : data.value("sms_log", Json::array()))
                copies += sms.value("order_id", Json()) == 1004;
            return copies;
        });
    };
    all.push_back({.name = "an SMS about an order",
                   .open =
                       [](T& t) {
                           t.signIn();
                           auto* page = t.show(new orders::OrderDetailPage(*t.session, 1004));
                           ASSERT_TRUE(test::waitUntil([page] { return page->order().has_value() && !page->state().isFetching(); }));
                           ASSERT_TRUE(t.waitForIdle());
                       },
                   .press =
                       [](T& t) {
                           auto* page = t.find<orders::OrderDetailPage>();
                           // With nothing on the page to look at, busy is the one reason not to
                           // press. Each further press therefore reaches the confirmation, and
                           // after it the question whether to send again.
                           if (page->actions().isBusy())
                               return;
                           launch(page, page->sendOrderSms());
                           auto* confirm = T::openDialog<AppDialog>(QStringLiteral("smsDialog"));
                           ASSERT_NE(confirm, nullptr);
                           // Confirms the cost dialog of the SMS. The later question is declined
                           // by settle, which is how stored can remain at 1.
                           confirm->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
                       },
                   .write = "/orders/1004/sms",
                   .stored = smsSent,
                   // Left, the page says the outcome is not known.
                   .openerShows = [](T& t) { return t.find<orders::OrderDetailPage>()->hasUnsettledWrite(); },
                   .told = PageActions::unsettledText(),
                   .retryTells = false,
                   .cannotTell = true});

    // Publishing a draft at once sends it to the channels: once. The list's
    // record tells by its status whether it went.
    const auto postStatus = [](const Json& posts, long long id) {
        // Gives the status of the post with this id, or an empty text if the list has no such
        // post. The caller compares with "draft" or "published", so a missing post is neither
        // pressed nor counted.
        for (const Json& post : posts)
            if (post.value("id", Json()) == id)
                return post.value("status", std::string());
        return std::string();
    };
    all.push_back({.name = "a post published at once",
                   .open = [](T& t) { t.openLoaded<channels::ChannelPostsPage>(QStringLiteral("all")); },
                   // Offered only while the post is not published.
                   .press =
                       [postStatus](T& t) {
                           auto* page = t.find<channels::ChannelPostsPage>();
                           // After the reload the post is published and no longer a draft, so the
                           // press ends here. That is the reason this flow needs no retry.
                           if (page->actions().isBusy() || postStatus(page->posts(), 2) != "draft")
                               return;
                           // Passes the whole record of post 2 to the page. The status check above
                           // has made sure that there is one, so the dialog waited for next has
                           // been asked for.
                           for (const Json& post : page->posts())
                               if (post.value("id", Json()) == 2)
                                   launch(page, page->publishNow(post));
                           auto* confirm = T::openDialog<AppDialog>(QStringLiteral("publishPostDialog"));
                           ASSERT_NE(confirm, nullptr);
                           confirm->findChild<QPushButton*>(QStringLiteral("confirmButton"))->click();
                       },
                   .write = "/channel-posts/2/publish",
                   .reads = {"/channel-posts"},
                   .stored = [postStatus](T& t) { return t.count([&](Json& data) { return int(postStatus(data["channel_posts"], 2) == "published"); }); },
                   .openerShows = [postStatus](T& t) { return postStatus(t.find<channels::ChannelPostsPage>()->posts(), 2) == "published"; },
                   .told = QStringLiteral("پست ارسال شد."),
                   // The reload after "not known" shows it published: nothing is offered again.
                   .retryTells = false,
                   .serviceShape = {{"/channel-posts", channelPosts}}});

    // A transfer leaves a movement in each of its warehouses.
    const QString transferNote = QStringLiteral("انتقال بی‌پاسخ");
    // Gives rows, not transfers: one transfer writes its note into two movements. stored divides
    // by 2, while openerShows expects the 2 rows themselves.
    const auto transferRows = [transferNote](const Json& movements) { return carrying(movements, "note", transferNote); };
    const auto transferStock = [confirmDialog, transferNote, transferRows](T& t, bool told) {
        auto* page = t.find<inventory::StocksPage>();
        // Any row with the note is enough to stop an ordinary press, since the transfer then has
        // been seen to arrive.
        if (page->actions().isBusy() || (!told && transferRows(page->movements()) > 0))
            return;
        // The warehouses are left as the dialog proposes them; the quantity of 2 and the note
        // identify the transfer.
        confirmDialog(t, page->showTransferDialog(), page, "transferDialog",
                      {{"transferQuantity", QStringLiteral("2")}, {"transferNote", transferNote}});
    };
    all.push_back({.name = "a stock transfer",
                   .open = openStocks,
                   .press = [transferStock](T& t) { transferStock(t, false); },
                   .retry = [transferStock](T& t) { transferStock(t, true); },
                   .write = "/stocks/transfer",
                   .reads = {"/stocks/movements"},
                   .stored = [transferRows](T& t) { return t.count([&](Json& data) { return transferRows(data["stock_movements"]) / 2; }); },
                   .openerShows = [transferRows](T& t) { return transferRows(t.find<inventory::StocksPage>()->movements()) == 2; },
                   .told = QStringLiteral("انتقال موجودی با موفقیت انجام شد"),
                   .serviceShape = {{"/stocks/movements", stockMovements}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    // A task and a list of the to-do board, each made in a dialog that
    // writes through the page's actions.
    const auto openTodos = [](T& t) { t.openLoaded<todos::TodosPage>(); };
    const QString taskTitle = QStringLiteral("کار بی‌پاسخ");
    const auto titled = [taskTitle](const Json& tasks) { return carrying(tasks, "title", taskTitle); };
    const auto addTask = [confirmDialog, taskTitle, titled](T& t, bool told) {
        auto* page = t.find<todos::TodosPage>();
        if (page->actions().isBusy() || (!told && titled(page->tasks()) > 0))
            return;
        // A null record means a new task here, in contrast to opening one of the listed tasks.
        confirmDialog(t, page->openTask(Json()), page, "taskDialog", {{"titleField", taskTitle}});
    };
    all.push_back({.name = "a task",
                   .open = openTodos,
                   .press = [addTask](T& t) { addTask(t, false); },
                   .retry = [addTask](T& t) { addTask(t, true); },
                   .write = "/todos/items",
                   .reads = {"/todos/items"},
                   .stored = [titled](T& t) { return t.count([&](Json& data) { return titled(data["todos"]["items"]); }); },
                   .openerShows = [titled](T& t) { return titled(t.find<todos::TodosPage>()->tasks()) == 1; },
                   .serviceShape = {{"/todos/items", todoItems}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    const QString listName = QStringLiteral("لیست بی‌پاسخ");
    const auto addList = [confirmDialog, named, listName](T& t, bool told) {
        // Works like addTask but looks at the page's lists, which are stored and read apart from
        // the tasks.
        auto* page = t.find<todos::TodosPage>();
        if (page->actions().isBusy() || (!told && named(page->lists(), listName) > 0))
            return;
        confirmDialog(t, page->createList(), page, "todoListDialog", {{"nameField", listName}});
    };
    all.push_back({.name = "a to-do list",
                   .open = openTodos,
                   .press = [addList](T& t) { addList(t, false); },
                   .retry = [addList](T& t) { addList(t, true); },
                   .write = "/todos/lists",
                   .reads = {"/todos/lists"},
                   .stored = [named, listName](T& t) { return t.count([&](Json& data) { return named(data["todos"]["lists"], listName); }); },
                   .openerShows = [named, listName](T& t) { return named(t.find<todos::TodosPage>()->lists(), listName) == 1; },
                   .serviceShape = {{"/todos/lists", todoLists}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});

    // An invitation: found, its link is shown (the user closes it).
    const QString invitePhone = QStringLiteral("09127776655");
    // An invitation is recognised by its phone number, which must not occur among the invitations
    // the backend starts with.
    const auto invitedTo = [invitePhone](const Json& invitations) { return carrying(invitations, "phone", invitePhone); };
    const auto closeShare = [](T& t) {
        // Closed share dialogs may still exist as children, so the visible ones are picked. With
        // none open this does nothing and can be called at any time.
        for (team::InviteShareDialog* share : t.root->findChildren<team::InviteShareDialog*>())
            if (share->isVisible())
                share->accept();
    };
    const auto invite = [confirmDialog, closeShare, invitePhone, invitedTo](T& t, bool told) {
        auto* page = t.find<team::TeamPage>();
        // The dialog with the link is closed first, because the page's invite action may still be
        // waiting for it and would count as busy. The idle wait then lets the list settle before
        // it is looked at.
        closeShare(t);
        ASSERT_TRUE(t.waitForIdle());
        if (page->actions().isBusy() || (!told && invitedTo(page->invitations()) > 0))
            return;
        confirmDialog(t, page->invite(), page, "inviteDialog", {{"phoneField", invitePhone}});
    };
    all.push_back({.name = "an invitation",
                   .open = [](T& t) { t.openLoaded<team::TeamPage>(); },
                   .press = [invite](T& t) { invite(t, false); },
                   .retry = [invite](T& t) { invite(t, true); },
                   .write = "/stores/current/invitations",
                   .reads = {"/stores/current/invitations"},
                   .stored = [invitedTo](T& t) { return t.count([&](Json& data) { return invitedTo(data["team"]["invitations"]); }); },
                   .openerShows =
                       [closeShare, invitedTo](T& t) {
                           // Closing the dialog belongs to the check: it may appear after the last
                           // press, and this function is polled, so a dialog that comes late is
                           // closed on a later call.
                           closeShare(t);
                           return invitedTo(t.find<team::TeamPage>()->invitations()) == 1;
                       },
                   .serviceShape = {{"/stores/current/invitations", invitations}},
                   .keepsTyped = [](T& t) { return t.typedKept; }});
    return all;
}

TEST_P(LostAnswersTest, OneCopyWhateverIsPressedAgainAndTheOpenerShowsIt)
{
    // One scenario for all 27 flows. Four kinds of run come from the two switches: the look-up
    // works or fails, with full records or with the service's keys alone, which makes 108 cases.
    const Flow& f = flow();
    // Before open, so that the page's first load has the cut shape already and not just the
    // look-up after the write.
    if (serviceShaped())
        cutToServiceShape(f);
    f.open(*this);
    // A failed ASSERT inside a lambda leaves that lambda alone, not this test. Without this check
    // the scenario would go on with a page that never opened.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForIdle());
    // Scripted after the page is open and idle, so the single lost answer is spent on the flow's
    // write and not on a request made while opening. Both backends get the script, whichever of
    // them the app talks to.
    scriptEither("POST", f.write, Reply::answerLost(), 1);
    if (readFails()) {
        // One failure per path: the look-up right after the lost answer meets the error, and a
        // later read works again.
        for (const std::string& read : f.reads)
            scriptEither("GET", read, Reply::error(500, "خطای سرور (500)"), 1);
    }
    clearSnacks();
    pressAndSettle();
    // The write did arrive, so exactly one copy must exist even before anything is pressed again.
    // A 0 would mean that the lost answer was not the case tested.
    EXPECT_EQ(f.stored(*this), 1);
    // Reads as: if the read fails or the records cannot tell, expect the "not known" text,
    // otherwise the success text. An empty text means that the flow says nothing on success, and
    // then no message is checked.
    const QString told = readFails() || f.cannotTell ? f.unsettled : f.told;
    if (!told.isEmpty())
        EXPECT_EQ(snackBars->lastShown(), told);
    EXPECT_EQ(askedAgain, 0) << "the first look only tells";
    // Checked while the outcome is still open, before the retry has a chance to type the text
    // again and hide its loss.
    if ((readFails() || f.cannotTell) && f.keepsTyped)
        EXPECT_TRUE(f.keepsTyped(*this)) << "what was typed stays while it is not known";
    // Removes what was scripted and not used, so that nothing but the app's own behaviour decides
    // the following presses.
    primary->clearScripts();
    fallback->clearScripts();

    if (readFails() || f.cannotTell) {
        // Sent again by a user told it is not known: the read settles it
        // now, or asks first when the records cannot tell.
        clearSnacks();
        // With the read working again, the app should find the copy and tell the success. For a
        // flow that cannot tell, it asks instead; settle declines and counts the question.
        pressAndSettle(true);
        EXPECT_EQ(f.stored(*this), 1);
        // For these flows the question is the proof. The text shown is checked just for the
        // others, and among them for those whose page still has something to press.
        if (f.cannotTell)
            EXPECT_EQ(askedAgain, 1) << "asked before it goes again";
        else if (f.retryTells && !f.told.isEmpty())
            EXPECT_EQ(snackBars->lastShown(), f.told);
    }
    // And whatever the screen still offers, pressed once more.
    pressAndSettle();
    // Checked again after the third round, since a look-up that forgot the settled write would
    // send a second copy at this point.
    EXPECT_EQ(f.stored(*this), 1);
    // Counts requests where stored counts records. A repeated POST that the backend refused would
    // leave one record but still show up here as 2.
    EXPECT_EQ(sentToEither("POST", f.write).size(), 1u);
    // Last, because some openers reload after the message is shown; the poll gives that reload
    // time to end.
    EXPECT_TRUE(test::waitUntil([&] { return f.openerShows(*this); }));
}

// The flows' names, in the order flows() makes them.
const char* const flowNames[] = {"ManualOrder", "QuickSetupStore", "OperatorReply", "CustomerTicketReply", "ChatText",
                                 "ChatPicture", "CardPaymentRequest", "CommentReply", "DiscountCode", "SampleProducts",
                                 "TelegramBroadcast", "ChannelPost", "AudienceSmsCampaign", "FileSmsCampaign", "WordpressKey",
                                 "WalletCredit", "StockEntry", "OrderMessage", "Warehouse", "Category", "TrackingNotice", "OrderSms",
                                 "PublishNow", "StockTransfer", "Task", "TodoList", "Invitation"};

std::string nameOf(const ::testing::TestParamInfo<std::tuple<size_t, bool, bool>>& info)
{
    // Builds names such as ManualOrder_ReadWorks or ManualOrder_ReadFailsToo_ServiceShaped. Both
    // switches are part of the name, because the names within a suite have to be unique.
    return std::string(flowNames[std::get<0>(info.param)]) + (std::get<1>(info.param) ? "_ReadFailsToo" : "_ReadWorks")
           + (std::get<2>(info.param) ? "_ServiceShaped" : "");
}

// Combines each index with both values of the two switches. The range ends at the number of names,
// so a flow without a name is not run at all.
INSTANTIATE_TEST_SUITE_P(EveryCreate, LostAnswersTest,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(flowNames)), ::testing::Bool(), ::testing::Bool()), nameOf);

} // namespace

namespace {

// A write whose answer was lost beside what else happened meanwhile: a
// change typed after "not known", another member's like write.
class LostAnswerCasesTest : public LostAnswerFixture
{
protected:
    // The counterpart of count for changing the data: the callback's result is not needed, and the
    // lock is held while it runs. Do not call stored, repliesIn or count from inside it.
    template<typename Change>
    void change(Change inData)
    {
        std::lock_guard lock(primary->mutex());
        inData(primary->data());
    }

    // Counts the records of one top-level list that match, under the backend's lock. match runs
    // while the lock is held, so it must do no more than look at the record.
    int stored(const std::function<bool(const Json&)>& match, const char* list)
    {
        std::lock_guard lock(primary->mutex());
        int copies = 0;
        for (const Json& record : primary->data()[list])
            copies += match(record);
        return copies;
    }

    // Replies of the text in a ticket of the data.
    int repliesIn(const char* list, long long id, const QString& text)
    {
        std::lock_guard lock(primary->mutex());
        int copies = 0;
        for (const Json& ticket : primary->data()[list]) {
            // Restricted to the ticket with this id, so the same text in another ticket does not
            // count. An unknown id gives 0.
            if (ticket.value("id", 0LL) == id) {
                for (const Json& message : ticket.value("messages", Json::array()))
                    copies += message.value("body", Json()) == text.toStdString();
            }
        }
        return copies;
    }

    // A message put into a ticket's thread by someone else.
    void addToThread(const char* list, long long id, Json message)
    {
        // Writes to the data directly and sends no request, so the request counts in the tests
        // stay those of the app. An id that is not found changes nothing.
        change([&](Json& data) {
            for (Json& ticket : data[list]) {
                if (ticket.value("id", 0LL) == id)
                    ticket["messages"].push_back(message);
            }
        });
    }

    orders::OrderFormPage* openOrderForm(const QString& customer)
    {
        signIn();
        // The empty page underneath lets the form close and return its result. A test that runs
        // this for several cases gets a fresh stack each time.
        show(new QWidget);
        auto* form = new orders::OrderFormPage(*session);
        routes.push_back(pushed(form));
        // EXPECT and not ASSERT, because the function returns the form. The line and the name are
        // filled in after the loading has ended.
        EXPECT_TRUE(test::waitUntil([form] { return !form->isLoadingShipping() && !form->isLoadingWarehouses(); }));
        orders::OrderLineDraft line;
        // This line has to agree with the one in addOrderBySomeoneElse in variant, SKU and price.
        // The tests need the two orders to be alike.
        line.variantId = 5001;
        line.name = QStringLiteral("کالا");
        line.unitPrice = 1000;
        line.sku = QStringLiteral("MIN-ESF-01");
        form->addLineDraft(line);
        form->findChild<QLineEdit*>(QStringLiteral("customerNameField"))->setText(customer);
        return form;
    }

    // An order another member made meanwhile, of the form's line.
    void addOrderBySomeoneElse(const QString& customer)
    {
        change([&](Json& data) {
            // Takes the highest id plus one, so the new record does not clash with an existing
            // order. For orders with ids 1001 and 1004 it becomes 1005; with no orders it becomes
            // 1.
            long long next = 0;
            for (const Json& order : data["orders"])
                next = std::max(next, order.value("id", 0LL));
            // The same content as the form's order: one piece at 1000 makes a line total and a
            // total of 1000, without discount or shipping. It is created at the current time, so
            // neither its lines nor its age set it apart from an order just sent.
            data["orders"].push_back(Json{
                {"id", next + 1},
                {"store_id", 1},
                {"status", "confirmed"},
                {"channel", "manual"},
                {"payment_method", "cod"},
                {"subtotal", 1000},
                {"discount_amount", 0},
                {"shipping_amount", 0},
                {"total", 1000},
                {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()},
                {"customer", {{"id", nullptr}, {"name", customer.toStdString()}}},
                {"items", Json::array({Json{{"title", "کالا"}, {"quantity", 1}, {"unit_price", 1000}, {"line_total", 1000},
                                            {"variant", {{"id", 5001}, {"sku", "MIN-ESF-01"}}}}})}});
        });
    }

    static std::function<bool(const Json&)> orderOf(const QString& customer)
    {
        // The customer's name is captured by value, so the returned matcher can be kept and used
        // after the argument is gone.
        return [customer](const Json& order) {
            const Json& who = order.value("customer", Json());
            return who.is_object() && who.value("name", Json()) == customer.toStdString();
        };
    }
};

// Differs from reply, so the counts of the two texts in one thread stay apart.
const QString laterText = QStringLiteral("متن تازه پس از پاسخ بی‌جواب");

// A reply whose outcome is not known, then changed in the box and sent
// again: the earlier one is found, the box keeps the new text (neither sent
// nor told as sent), and the next press sends it. Leaving meanwhile asks in
// words that say the outcome is not known.
TEST_F(LostAnswerCasesTest, AReplyChangedAfterNotKnownIsKeptAndSentByTheNextPress)
{
    signIn();
    // The thread is read in the service's form, so the earlier reply has to be found without a
    // message id.
    reshapeEither("GET", "/support/tickets/1", [](Json& answer) { test::keepOnly(answer, customerTicket); });
    auto* page = show(new helpdesk::SupportTicketDetailPage(*session, 1));
    ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
    ASSERT_TRUE(waitForIdle());
    page->replyField()->setPlainText(reply);
    // The answer and the read after it are both lost, once each. The first press therefore ends as
    // "not known", and the second press has a working read again.
    scriptEither("POST", "/support/tickets/1/messages", Reply::answerLost(), 1);
    scriptEither("GET", "/support/tickets/1", Reply::error(500, "خطای سرور (500)"), 1);
    clearSnacks();
    press(page->sendButton());
    EXPECT_EQ(snackBars->lastShown(), PageActions::unsettledText());
    EXPECT_EQ(page->replyField()->toPlainText(), reply) << "what was typed stays";
    // The unsettled text counts as unsaved, so leaving the page asks. The question is the special
    // one for an unknown outcome, as the next line checks.
    EXPECT_TRUE(page->hasUnsavedInput());
    EXPECT_EQ(page->leaveQuestion().text, AppPage::unsettledLeaveQuestion().text);

    // Replaces the text, so the box no longer holds what was sent. From here on the app must keep
    // the sent text and the typed text apart.
    page->replyField()->setPlainText(laterText);
    clearSnacks();
    press(page->sendButton());
    // The press was spent on finding the earlier reply. Its message says that the earlier one
    // arrived, which must not be read as the new text having been sent.
    EXPECT_EQ(snackBars->lastShown(), PageActions::earlierArrivedText());
    EXPECT_EQ(page->replyField()->toPlainText(), laterText);
    EXPECT_EQ(sentToEither("POST", "/support/tickets/1/messages").size(), 1u) << "the later text is not sent";
    // Both counts are needed: one copy of the first text shows that it was not repeated, none of
    // the second that it did not slip through with the look-up.
    EXPECT_EQ(repliesIn("support_tickets", 1, reply), 1);
    EXPECT_EQ(repliesIn("support_tickets", 1, laterText), 0);
    EXPECT_TRUE(page->hasUnsavedInput());
    // The earlier write is settled now, so the question must be the ordinary one about unsaved
    // input.
    EXPECT_NE(page->leaveQuestion().text, AppPage::unsettledLeaveQuestion().text) << "what is unsaved now is the later text";

    // Nothing is unsettled any more, so this press is a normal send: the later text goes once, and
    // the box is emptied.
    press(page->sendButton());
    EXPECT_EQ(repliesIn("support_tickets", 1, laterText), 1);
    EXPECT_EQ(repliesIn("support_tickets", 1, reply), 1);
    EXPECT_TRUE(page->replyField()->toPlainText().isEmpty());
}

// The same for the manual order form: the order that arrived is the one sent
// first; the form stays open with the address typed since (unsaved), and the
// list is told of the order when the form closes.
TEST_F(LostAnswerCasesTest, AnOrderChangedAfterNotKnownStaysOpenWithTheChange)
{
    // Set before the form opens and valid for the whole test, so the orders the look-up compares
    // have the service's keys alone.
    reshapeEither("GET", "/orders", [](Json& answer) { test::keepOnly(answer, orderList); });
    orders::OrderFormPage* form = openOrderForm(orderCustomer);
    ASSERT_TRUE(waitForIdle());
    scriptEither("POST", "/orders", Reply::answerLost(), 1);
    scriptEither("GET", "/orders", Reply::error(500, "خطای سرور (500)"), 1);
    // Looked up once and pressed twice. That is possible because the form must stay open after
    // both presses.
    auto* submit = form->findChild<QPushButton*>(QStringLiteral("submitButton"));
    clearSnacks();
    press(submit);
    EXPECT_EQ(snackBars->lastShown(), PageActions::unsettledText());
    // The form must not close while the outcome is open, or the user would lose what is in it.
    EXPECT_TRUE(navigator->isCurrent(form));

    // Changes a field that the first order was sent without. The customer and the line stay the
    // same, so the order that arrived can still be found.
    auto* address = form->findChild<QPlainTextEdit*>(QStringLiteral("addressField"));
    address->setPlainText(QStringLiteral("اصفهان، خیابان چهارباغ"));
    clearSnacks();
    press(submit);
    EXPECT_EQ(snackBars->lastShown(), PageActions::earlierArrivedText());
    ASSERT_TRUE(navigator->isCurrent(form)) << "the form stays open";
    EXPECT_EQ(address->toPlainText(), QStringLiteral("اصفهان، خیابان چهارباغ"));
    // After the earlier order is found, its content counts as saved. The customer name is
    // therefore clean, while the address typed afterwards is still marked as changed.
    EXPECT_TRUE(form->form()->isDirty(QStringLiteral("addressField")));
    EXPECT_FALSE(form->form()->isDirty(QStringLiteral("customerNameField")));
    EXPECT_EQ(sentToEither("POST", "/orders").size(), 1u);
    EXPECT_EQ(stored(orderOf(orderCustomer), "orders"), 1);
    // The stored order must have no address. This shows that the change was neither sent as a
    // second order nor added to the first.
    EXPECT_EQ(stored([](const Json& order) { return orderOf(orderCustomer)(order) && order.value("shipping_address", Json()).is_null(); },
                     "orders"),
              1)
        << "the address typed since is not in the order";
    // Even though the form is still open, it already holds the id of the order that arrived, so
    // closing it later gives the list the same result as a normal success.
    EXPECT_EQ(form->popResult().typeId(), QMetaType::LongLong) << "leaving tells the list of the order";
}

// A create made in a dialog whose outcome is not known, then typed again
// otherwise in a new dialog: the press finds the earlier one, says so and
// leaves the dialog open with what was typed since (neither sent nor told as
// sent); the next press sends it.
TEST_F(LostAnswerCasesTest, ADialogCreateChangedAfterNotKnownIsKeptAndSentByTheNextPress)
{
    // One row per dialog. open shows the page, start launches the action that opens the dialog,
    // and first and later are the two values typed into the same field.
    struct Case
    {
        const char* name;
        std::function<AppPage*()> open;
        std::function<OwnedTask<>(AppPage*)> start;
        const char* dialog;
        const char* field;
        QString first;
        QString later;
        std::string write;
        std::string read;
        // Copies on the server of what was typed.
        std::function<int(const QString&)> stored;
    };
    // Common to both transfers of the first case, so they differ in quantity alone. The task
    // dialog has no such field and ignores it.
    const QString note = QStringLiteral("انتقال تغییرکرده");
    const Case cases[] = {
        {"a stock transfer, its quantity changed",
         [&]() -> AppPage* {
             auto* page = show(new inventory::StocksPage(*session));
             EXPECT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->stocks().empty(); }));
             return page;
         },
         [](AppPage* page) { return static_cast<inventory::StocksPage*>(page)->showTransferDialog(); }, "transferDialog",
         "transferQuantity", QStringLiteral("2"), QStringLiteral("3"), "/stocks/transfer", "/stocks/movements",
         [&](const QString& quantity) {
             // A transfer is a movement out of one warehouse and one into the other.
             return count([&](Json& data) {
                        // Matches the note and the size of the movement; the absolute value covers
                        // the row that leaves a warehouse and the row that enters one. One
                        // transfer of 2 gives two rows and so 1 copy, while the count for 3
                        // remains 0.
                        int rows = 0;
                        for (const Json& movement : data["stock_movements"])
                            rows += movement.value("note", Json()) == note.toStdString()
                                    && std::abs(movement.value("quantity", 0)) == quantity.toInt();
                        return rows;
                    })
                    / 2;
         }},
        {"a task, its title changed",
         [&]() -> AppPage* {
             auto* page = show(new todos::TodosPage(*session));
             EXPECT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
             return page;
         },
         [](AppPage* page) { return static_cast<todos::TodosPage*>(page)->openTask(Json()); }, "taskDialog", "titleField",
         QStringLiteral("کار نخست"), QStringLiteral("کار دگرگون"), "/todos/items", "/todos/items",
         [&](const QString& title) {
             // Tasks are counted by title, and one task is one record, so nothing is divided here.
             return count([&](Json& data) {
                 int copies = 0;
                 for (const Json& task : data["todos"]["items"])
                     copies += task.value("title", Json()) == title.toStdString();
                 return copies;
             });
         }},
    };
    signIn();
    // Both reads are cut for the whole test. Neither look-up sees more of the other's records than
    // the service sends.
    reshapeEither("GET", "/stocks/movements", [](Json& answer) { test::keepOnly(answer, stockMovements); });
    reshapeEither("GET", "/todos/items", [](Json& answer) { test::keepOnly(answer, todoItems); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppPage* page = c.open();
        ASSERT_TRUE(waitForIdle());
        // Starts the action, finds the dialog and fills it in, but does not confirm. It returns
        // the dialog, so it cannot use ASSERT and reports a missing one as null; the caller checks
        // that.
        const auto typeInto = [&](const QString& text) {
            launch(page, c.start(page));
            AppDialog* dialog = openDialog<AppDialog>(QString::fromLatin1(c.dialog));
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return dialog;
            dialog->findChild<QLineEdit*>(QString::fromLatin1(c.field))->setText(text);
            // Present just in the transfer dialog. Asking for it by name lets one helper serve
            // both cases.
            if (auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("transferNote")))
                field->setText(note);
            return dialog;
        };
        // The scripts are set once the page is idle, so its first load does not use them up.
        scriptEither("POST", c.write, Reply::answerLost(), 1);
        scriptEither("GET", c.read, Reply::error(500, "خطای سرور (500)"), 1);
        // A guarded pointer, because a dialog that succeeds may be deleted while press is still
        // waiting.
        QPointer<AppDialog> dialog = typeInto(c.first);
        ASSERT_TRUE(dialog);
        clearSnacks();
        press(dialog->confirmActions()->confirmButton());
        EXPECT_EQ(snackBars->lastShown(), PageActions::unsettledText());
        // With an unknown outcome the dialog has to stay, so that the user can see what was sent.
        ASSERT_TRUE(dialog && dialog->isVisible());
        // Closed, as a user does to type it anew.
        dialog->reject();
        ASSERT_TRUE(waitForIdle());

        // A new dialog with the other value. The app must remember the unsettled write beyond the
        // dialog it was made in.
        dialog = typeInto(c.later);
        ASSERT_TRUE(dialog);
        clearSnacks();
        press(dialog->confirmActions()->confirmButton());
        // The look-up finds the first create and says so. The confirmation is used up by that, and
        // the new value waits for another press.
        EXPECT_EQ(snackBars->lastShown(), PageActions::earlierArrivedText());
        ASSERT_TRUE(dialog && dialog->isVisible()) << "what was typed since stays";
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QString::fromLatin1(c.field))->text(), c.later);
        // The paths of the two cases differ, so the request counts start from zero in each case: 1
        // here and 2 after the last press.
        EXPECT_EQ(sentToEither("POST", c.write).size(), 1u) << "the change is not sent";
        EXPECT_EQ(c.stored(c.first), 1);
        EXPECT_EQ(c.stored(c.later), 0);

        // With nothing unsettled left, the same dialog now sends its value and closes.
        press(dialog->confirmActions()->confirmButton());
        EXPECT_TRUE(test::waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        EXPECT_EQ(sentToEither("POST", c.write).size(), 2u);
        EXPECT_EQ(c.stored(c.first), 1);
        EXPECT_EQ(c.stored(c.later), 1);
        // No question is expected in either case: the records can tell, so the app settles the
        // matter by itself.
        EXPECT_EQ(askedAgain, 0);
    }
}

// A broadcast is never found after its answer was lost: a message sent
// after it (changed meanwhile) asks first. Declined, nothing goes, the
// composer keeps the new text and the card still tells of the first one;
// confirmed, the new one goes once and the card follows it.
TEST_F(LostAnswerCasesTest, ABroadcastAfterALostAnswerAsksAndKeepsWhatWasTyped)
{
    signIn();
    auto* page = show(new bots::TelegramBroadcastPage(*session, false));
    ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && page->total().value_or(0) > 0; }));
    ASSERT_TRUE(waitForIdle());
    const QString first = QStringLiteral("پیام گروهی نخست");
    const QString later = QStringLiteral("پیام گروهی دگرگون");
    // Counts by text in the backend's data, because the page shows just one broadcast on its card.
    const auto copies = [&](const QString& body) {
        return count([&](Json& data) {
            int n = 0;
            for (const Json& broadcast : data["broadcasts"])
                n += broadcast.value("body", Json()) == body.toStdString();
            return n;
        });
    };
    // Opens the composer (with what it kept), types the text and sends.
    const auto compose = [&](const QString& text) {
        // Replaces whatever the composer kept from the last time. It returns after the click, so
        // the caller decides whether to decline the question through settle or to accept it.
        page->sendButton()->click();
        auto* composer = openDialog<CustomerMessageDialog>();
        ASSERT_NE(composer, nullptr);
        composer->field()->setPlainText(text);
        composer->sendButton()->click();
    };
    // No read is scripted to fail: a broadcast has no record to be looked for, so losing the
    // answer is enough to leave it unknown.
    scriptEither("POST", "/channels/telegram/broadcast", Reply::answerLost(), 1);
    clearSnacks();
    compose(first);
    settle();
    EXPECT_EQ(snackBars->lastShown(), PageActions::unsettledText());
    EXPECT_TRUE(page->isOutcomeUnknown());
    EXPECT_EQ(page->statusLine()->text(), bots::TelegramBroadcastPage::unknownStatusText());
    EXPECT_EQ(page->progressLine()->text(), bots::TelegramBroadcastPage::unknownNoteText());
    // The draft is asserted before its body is read, since an empty value must not be
    // dereferenced.
    ASSERT_TRUE(page->unsent());
    EXPECT_EQ(page->unsent()->body, first);
    EXPECT_EQ(copies(first), 1);

    // The text has changed, yet the first broadcast is still unknown, so the app asks before it
    // sends. settle declines, and the counts below must not move.
    compose(later);
    settle();
    EXPECT_EQ(askedAgain, 1) << "asked before it goes";
    EXPECT_EQ(sentToEither("POST", "/channels/telegram/broadcast").size(), 1u);
    EXPECT_EQ(copies(later), 0);
    ASSERT_TRUE(page->unsent());
    // Declining keeps the draft, and the draft is the new text. The card at the same time still
    // belongs to the first one, so the page must hold the two separately.
    EXPECT_EQ(page->unsent()->body, later) << "what was typed stays";
    // Read again, the card still tells of the message not known.
    press(page->refreshButton());
    ASSERT_TRUE(test::waitUntil([page] { return !page->audienceState().isFetching(); }));
    EXPECT_TRUE(page->isOutcomeUnknown());
    EXPECT_EQ(page->statusLine()->text(), bots::TelegramBroadcastPage::unknownStatusText());
    EXPECT_EQ(page->bodyView()->plainText(), first);

    // settle would decline the question, so this time the dialog is found and accepted by hand.
    compose(later);
    QDialog* asked = openDialog<QDialog>(QStringLiteral("sendAgainDialog"));
    ASSERT_NE(asked, nullptr);
    asked->accept();
    // Polling starts once the new broadcast has been accepted with an answer, so it marks the
    // point from which the counts are final.
    ASSERT_TRUE(test::waitUntil([&] { return !anyBusy() && page->isPolling(); }));
    EXPECT_EQ(sentToEither("POST", "/channels/telegram/broadcast").size(), 2u);
    EXPECT_EQ(copies(first), 1);
    EXPECT_EQ(copies(later), 1);
    // With a broadcast that can be followed, the unknown state and the kept draft are both gone.
    EXPECT_FALSE(page->isOutcomeUnknown());
    EXPECT_FALSE(page->unsent());
}

// Another member's like order made meanwhile: a look-up that finds two like
// orders cannot tell which is ours (not known, and sending again asks); one
// of the same lines for another customer is not ours, so ours did not arrive
// and the form stays with what was typed.
TEST_F(LostAnswerCasesTest, AnotherMembersOrderMeanwhileIsNeverTakenForOurs)
{
    // theirCustomer decides whether the other order looks like ours, and oursLands whether our own
    // write is stored. told and ours are what must follow from the two.
    struct Case
    {
        const char* name;
        QString ourCustomer;
        QString theirCustomer;
        bool oursLands;
        QString told;
        int ours; // orders of our customer, theirs included
    };
    const Case cases[] = {
        {"the same customer and lines: two like orders", QStringLiteral("خریدار یک"), QStringLiteral("خریدار یک"), true,
         PageActions::unsettledText(), 2},
        {"the same lines for another customer", QStringLiteral("خریدار دو"), QStringLiteral("مشتری دیگر"), false,
         PageActions::notArrivedText(), 0},
    };
    signIn();
    reshapeEither("GET", "/orders", [](Json& answer) { test::keepOnly(answer, orderList); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run in one test with shared counters, so each compares with the values at its
        // own start.
        const int asked = askedAgain;
        const size_t posted = sentToEither("POST", "/orders").size();
        orders::OrderFormPage* form = openOrderForm(c.ourCustomer);
        ASSERT_TRUE(waitForIdle());
        // Added after the form has loaded and before it is submitted, so the order is new to the
        // look-up in the same way as ours.
        addOrderBySomeoneElse(c.theirCustomer);
        // answerLost stores the order and drops the answer, while closeSilently ends without an
        // order being stored. To the app both look like a write without an answer.
        scriptEither("POST", "/orders", c.oursLands ? Reply::answerLost() : Reply::closeSilently(), 1);
        auto* submit = form->findChild<QPushButton*>(QStringLiteral("submitButton"));
        clearSnacks();
        press(submit);
        EXPECT_EQ(snackBars->lastShown(), c.told);
        ASSERT_TRUE(navigator->isCurrent(form)) << "not told as recorded";
        EXPECT_EQ(form->findChild<QLineEdit*>(QStringLiteral("customerNameField"))->text(), c.ourCustomer);
        // In the first case this is 2, ours and theirs under one name. In the second it is 0,
        // since the one order added belongs to the other customer.
        EXPECT_EQ(stored(orderOf(c.ourCustomer), "orders"), c.ours);
        if (c.oursLands) {
            // Sent again: the records still cannot tell, so it asks first.
            press(submit);
            // The question is declined, so the number of orders does not change and the request
            // count below has grown by 1, not 2.
            EXPECT_EQ(askedAgain, asked + 1);
            EXPECT_EQ(stored(orderOf(c.ourCustomer), "orders"), c.ours);
        }
        EXPECT_EQ(sentToEither("POST", "/orders").size(), posted + 1);
    }
}

// Another member's reply of the same text made meanwhile: told apart from
// ours by the name the thread gives it; where no name tells them apart, or
// only theirs is there, the outcome is not known (never "sent", never "did
// not reach"), the text stays, and sending again asks first.
TEST_F(LostAnswerCasesTest, AnotherMembersReplyMeanwhileIsNeverTakenForOurs)
{
    // The flags set up the thread, and known and copies say what must come out. copies is 2 when
    // both replies are stored and 1 when theirs is the only one.
    struct Case
    {
        const char* name;
        bool operatorTicket;
        bool named; // their reply carries a name
        bool oursLands;
        bool known; // settled: ours found
        int copies; // of the text, theirs included
    };
    const Case cases[] = {
        {"a colleague's like reply, ours arrived: told apart by name", false, true, true, true, 2},
        {"a colleague's like reply, ours did not arrive", false, true, false, false, 1},
        {"a like reply without a name, ours arrived", true, false, true, false, 2},
    };
    signIn();
    reshapeEither("GET", "/support/tickets/1", [](Json& answer) { test::keepOnly(answer, customerTicket); });
    reshapeEither("GET", "/platform/tickets/2", [](Json& answer) { test::keepOnly(answer, operatorTicket); });
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Numbered per case, giving three different texts, so replies left in the same ticket by
        // an earlier case are not counted in a later one.
        const QString text = reply + QStringLiteral(" ") + QString::number(++n);
        const char* list = c.operatorTicket ? "platform_tickets" : "support_tickets";
        const long long id = c.operatorTicket ? 2 : 1;
        const std::string path = c.operatorTicket ? "/platform/tickets/2" : "/support/tickets/1";
        const int asked = askedAgain;
        const size_t posted = sentToEither("POST", path + "/messages").size();
        // The two pages have different types, so just the field and the button are kept; the rest
        // of the loop body is the same for both.
        QPlainTextEdit* field = nullptr;
        QPushButton* send = nullptr;
        if (c.operatorTicket) {
            auto* page = show(new support::PlatformTicketDetailPage(*session, id));
            ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
            field = page->replyField();
            send = page->sendButton();
        } else {
            auto* page = show(new helpdesk::SupportTicketDetailPage(*session, id));
            ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
            field = page->replyField();
            send = page->sendButton();
        }
        ASSERT_TRUE(waitForIdle());
        // Typed before the other reply is added, but the order of the two does not matter to the
        // app: it learns of theirs by reading the thread again.
        field->setPlainText(text);
        // Theirs lands after the page read the thread, before ours is sent.
        Json theirs = c.operatorTicket ? Json{{"id", 9900 + n}, {"author_type", "merchant"}, {"user", nullptr}}
                                       : Json{{"id", 9900 + n}, {"author_type", "staff"}, {"direction", "outbound"},
                                              {"created_at", "2025-01-10T10:00:00Z"}};
        // Gives their reply a writer that differs from the signed-in user. In the case without a
        // name, the thread has nothing that would tell the two replies apart.
        if (c.named)
            theirs["user_name"] = "همکار دیگر";
        theirs["body"] = text.toStdString();
        // Goes into the data after the page has read the thread. Put there earlier, it would be
        // known to the page as an old message and could not be mistaken for ours.
        addToThread(list, id, theirs);
        scriptEither("POST", path + "/messages", c.oursLands ? Reply::answerLost() : Reply::closeSilently(), 1);
        clearSnacks();
        press(send);
        // Checked for all three cases before they part: 2, 1 and 2 copies of the text, theirs
        // included.
        EXPECT_EQ(repliesIn(list, id, text), c.copies);
        // Ours was identified, so the box is emptied and there is nothing to send again. The other
        // two cases go on to the question.
        if (c.known) {
            EXPECT_TRUE(field->toPlainText().isEmpty());
            continue;
        }
        EXPECT_EQ(snackBars->lastShown(), PageActions::unsettledText());
        EXPECT_EQ(field->toPlainText(), text) << "what was typed stays";
        // The box still holds the text, so a press tries to send it again. The app cannot rule out
        // that it arrived and asks; settle declines, and the copies and requests stay as they
        // were.
        press(send);
        EXPECT_EQ(askedAgain, asked + 1) << "asked before it goes again";
        EXPECT_EQ(repliesIn(list, id, text), c.copies);
        EXPECT_EQ(sentToEither("POST", path + "/messages").size(), posted + 1);
    }
}

} // namespace
