// Every create or append of the app against a backend that stores the write
// and loses its answer (and, in the second run, fails the read that follows):
// one copy on the server whatever the user presses again, the right text
// told, and the opener showing what arrived.
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/instagram_media_sheet.h"
#include "core/widgets/page_actions.h"
#include "features/catalog/products_page.h"
#include "features/channels/instagram_comment_composer.h"
#include "features/channels/instagram_media_comments_panel.h"
#include "features/discounts/discount_code_form_page.h"
#include "features/discounts/discount_codes_page.h"
#include "features/helpdesk/support_ticket_detail_page.h"
#include "features/inbox/chat_composer.h"
#include "features/inbox/inbox_chat_panel.h"
#include "features/onboarding/quick_setup/quick_setup_page.h"
#include "features/onboarding/quick_setup/quick_setup_service.h"
#include "features/orders/order_form_page.h"
#include "features/support/platform_ticket_detail_page.h"
#include "support/images.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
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
};

class LostAnswersTest : public test::PageTest, public ::testing::WithParamInterface<std::tuple<size_t, bool>>
{
public:
    // Defined in the class's scope: the flows reach the fixture's members.
    static std::vector<Flow> flows();

    const Flow& flow() const
    {
        static const std::vector<Flow> all = flows();
        return all.at(std::get<0>(GetParam()));
    }
    bool readFails() const { return std::get<1>(GetParam()); }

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

    // Presses (or retries), then waits until what it started has ended.
    void pressAndSettle(bool retry = false)
    {
        if (retry && flow().retry)
            flow().retry(*this);
        else
            flow().press(*this);
        ASSERT_TRUE(test::waitUntil([&] { return !anyBusy(); }));
        ASSERT_TRUE(waitForIdle());
        ASSERT_TRUE(test::waitUntil([&] { return !anyBusy(); }));
    }

    bool anyBusy() const
    {
        for (PageActions* actions : root->findChildren<PageActions*>()) {
            if (actions->isBusy())
                return true;
        }
        return false;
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

    void push(QWidget* page) { routes.push_back(pushed(page)); }
    QCoro::Task<> pushed(QWidget* page) { result = co_await navigator->push(page); }

    static void click(QAbstractButton* button)
    {
        if (button && button->isVisible() && button->isEnabled())
            button->click();
    }

    template<typename Count>
    int count(Count inData)
    {
        std::lock_guard lock(primary->mutex());
        return inData(primary->data());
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

    static int shown(const inbox::InboxChatPanel* panel, const std::function<bool(const Json&)>& match)
    {
        int copies = 0;
        for (const Json& message : panel->messages())
            copies += message.value("direction", Json()) == "outbound" && match(message);
        return copies;
    }

    std::vector<QCoro::Task<>> routes;
    QVariant result;
    bool requested = false;
};

const QString orderCustomer = QStringLiteral("خریدار پاسخ گمشده");
const QString storeName = QStringLiteral("فروشگاه پاسخ گمشده");
const QString reply = QStringLiteral("پاسخ بی‌جواب");
const QString photoName = QStringLiteral("lost-answer.png");
const std::string commentsOfFirst = "/channels/instagram/media/17900000000000001/comments";

bool isReply(const Json& message)
{
    return message.value("body", Json()) == reply.toStdString();
}

bool isPhoto(const Json& message)
{
    const Json& meta = message.value("meta", Json());
    return meta.is_object() && meta.value("filename", Json()) == photoName.toStdString();
}

bool isPaymentRequest(const Json& message)
{
    const Json& meta = message.value("meta", Json());
    return meta.is_object() && meta.value("kind", Json()) == "payment_request";
}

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
    std::vector<Flow> all;

    all.push_back({.name = "a manual order",
                   .open =
                       [](T& t) {
                           t.signIn();
                           t.show(new QWidget);
                           auto* form = new orders::OrderFormPage(*t.session);
                           t.push(form);
                           ASSERT_TRUE(test::waitUntil([form] { return !form->isLoadingShipping() && !form->isLoadingWarehouses(); }));
                           orders::OrderLineDraft line;
                           line.variantId = 5001;
                           line.name = QStringLiteral("کالا");
                           line.unitPrice = 1000;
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
                                   const Json& customer = order.value("customer", Json());
                                   copies += customer.is_object() && customer.value("name", Json()) == orderCustomer.toStdString();
                               }
                               return copies;
                           });
                       },
                   // The list is given the new order's id, and reloads.
                   .openerShows = [](T& t) { return t.result.typeId() == QMetaType::LongLong && t.result.toLongLong() > 0; },
                   .told = QStringLiteral("سفارش دستی ثبت شد")});

    all.push_back({.name = "the quick setup's store",
                   .open =
                       [](T& t) {
                           t.signIn(QStringLiteral("09120000077"));
                           test::run(onboarding::QuickSetupService::setWorkspaceMode(*t.session, WorkspaceMode::full));
                           test::run(t.session->updateProfile(QStringLiteral("سارا")));
                           test::run(onboarding::QuickSetupService::markWizardSeen(*t.session));
                           t.show(new QWidget);
                           auto* page = new onboarding::QuickSetupPage(*t.session, true);
                           t.push(page);
                           ASSERT_TRUE(test::waitUntil([page] { return !page->isLoading() && !page->isBusy() && page->step() == onboarding::QuickSetupStep::store; }));
                           page->storeNameField()->setText(storeName);
                       },
                   .press =
                       [](T& t) {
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
                           auto* page = t.find<onboarding::QuickSetupPage>();
                           return page && page->step() == onboarding::QuickSetupStep::product && page->stepError().isEmpty()
                                  && json::text(t.session->currentStore(), "name") == storeName;
                       }});

    all.push_back({.name = "a reply to the service operator",
                   .open =
                       [](T& t) {
                           t.signIn();
                           auto* page = t.show(new support::PlatformTicketDetailPage(*t.session, 2));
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
                           auto* page = t.find<support::PlatformTicketDetailPage>();
                           int copies = 0;
                           for (const Json& message : page->ticket()["messages"])
                               copies += isReply(message);
                           return copies == 1 && page->replyField()->toPlainText().isEmpty();
                       }});

    all.push_back({.name = "a reply to a customer's ticket",
                   .open =
                       [](T& t) {
                           t.signIn();
                           auto* page = t.show(new helpdesk::SupportTicketDetailPage(*t.session, 1));
                           ASSERT_TRUE(test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); }));
                           ASSERT_TRUE(t.waitForIdle());
                           page->replyField()->setPlainText(reply);
                       },
                   .press = [](T& t) { t.click(t.find<helpdesk::SupportTicketDetailPage>()->sendButton()); },
                   .write = "/support/tickets/1/messages",
                   .reads = {"/support/tickets/1"},
                   .stored = [](T& t) { return t.count([](Json& data) { return ticketCopies(data, "support_tickets", 1); }); },
                   .openerShows =
                       [](T& t) {
                           auto* page = t.find<helpdesk::SupportTicketDetailPage>();
                           int copies = 0;
                           for (const Json& message : page->ticket()["messages"])
                               copies += isReply(message);
                           return copies == 1 && page->replyField()->toPlainText().isEmpty();
                       }});

    const auto openChat = [](T& t, long long id) {
        t.signIn();
        t.selectStore(2);
        auto* panel = t.show(new inbox::InboxChatPanel(*t.session, id, std::nullopt, true));
        ASSERT_TRUE(test::waitUntil([panel] { return panel->state().hasContent() && !panel->state().isFetching(); }));
        ASSERT_TRUE(t.waitForIdle());
    };
    const QString unsettledInChat = QStringLiteral("معلوم نیست %1 رسید یا نه؛ پیش از ارسال دوباره، گفتگو را بروزرسانی کنید.");

    all.push_back({.name = "a chat message",
                   .open =
                       [openChat](T& t) {
                           openChat(t, 301);
                           t.find<inbox::InboxChatPanel>()->composer()->setText(reply);
                       },
                   .press = [](T& t) { t.click(t.find<inbox::InboxChatPanel>()->composer()->sendButton()); },
                   // The same text typed again is looked for before it goes.
                   .retry =
                       [](T& t) {
                           auto* panel = t.find<inbox::InboxChatPanel>();
                           panel->composer()->setText(reply);
                           t.click(panel->composer()->sendButton());
                       },
                   .write = "/conversations/301/messages",
                   .reads = {"/conversations/301/messages"},
                   .stored = [](T& t) { return t.chatCopies(301, isReply); },
                   .openerShows = [](T& t) { return T::shown(t.find<inbox::InboxChatPanel>(), isReply) == 1; },
                   .told = QStringLiteral("پیام ارسال شد"),
                   .unsettled = unsettledInChat.arg(QStringLiteral("پیام"))});

    all.push_back({.name = "a chat picture",
                   .open =
                       [openChat](T& t) {
                           openChat(t, 302);
                           t.find<inbox::InboxChatPanel>()->setPendingMedia(PickedInstagramMedia{test::pngBytes(), photoName, QStringLiteral("image")});
                       },
                   .press = [](T& t) { t.click(t.find<inbox::InboxChatPanel>()->composer()->sendButton()); },
                   // The same file picked again is looked for before it goes.
                   .retry =
                       [](T& t) {
                           auto* panel = t.find<inbox::InboxChatPanel>();
                           panel->setPendingMedia(PickedInstagramMedia{test::pngBytes(), photoName, QStringLiteral("image")});
                           t.click(panel->composer()->sendButton());
                       },
                   .write = "/conversations/302/media",
                   .reads = {"/conversations/302/messages"},
                   .stored = [](T& t) { return t.chatCopies(302, isPhoto); },
                   .openerShows = [](T& t) { return T::shown(t.find<inbox::InboxChatPanel>(), isPhoto) == 1; },
                   .told = QStringLiteral("تصویر ارسال شد"),
                   .unsettled = unsettledInChat.arg(QStringLiteral("تصویر"))});

    all.push_back({.name = "a card payment request",
                   .open = [openChat](T& t) { openChat(t, 302); },
                   // Sent once; asked again only by a user told it is not known.
                   .press =
                       [](T& t) {
                           auto* panel = t.find<inbox::InboxChatPanel>();
                           if (!panel->paymentReviewOrderId() && !t.requested) {
                               t.requested = true;
                               launch(panel, panel->requestPayment(QStringLiteral("card"), 250000, std::nullopt));
                           }
                       },
                   .retry =
                       [](T& t) {
                           auto* panel = t.find<inbox::InboxChatPanel>();
                           launch(panel, panel->requestPayment(QStringLiteral("card"), 250000, std::nullopt));
                       },
                   .write = "/conversations/302/payments/card",
                   .reads = {"/conversations/302/messages"},
                   .stored = [](T& t) { return t.chatCopies(302, isPaymentRequest); },
                   // The receipt bar of the order the request made.
                   .openerShows =
                       [](T& t) {
                           auto* panel = t.find<inbox::InboxChatPanel>();
                           return T::shown(panel, isPaymentRequest) == 1 && panel->paymentReviewOrderId()
                                  && panel->paymentReviewBar()->isVisible();
                       },
                   .told = QStringLiteral("پرداخت ارسال شد")});

    all.push_back({.name = "a public reply to a comment",
                   .open =
                       [](T& t) {
                           t.signIn();
                           t.selectStore(2);
                           auto* host = t.show(new QWidget);
                           auto* panel = new channels::InstagramMediaCommentsPanel(*t.session, QStringLiteral("17900000000000001"),
                                                                                   QStringLiteral("کپشن"), std::nullopt, true, host);
                           (new QVBoxLayout(host))->addWidget(panel);
                           ASSERT_TRUE(test::waitUntil([panel] { return panel->state().hasContent(); }));
                           ASSERT_TRUE(t.waitForIdle());
                           test::run(panel->openComment(0));
                           ASSERT_NE(panel->composer(), nullptr);
                           panel->composer()->field()->setPlainText(reply);
                       },
                   .press =
                       [](T& t) {
                           auto* panel = t.find<channels::InstagramMediaCommentsPanel>();
                           if (!panel->composer())
                               return;
                           launch(panel->composer(), panel->composer()->submit());
                           QDialog* confirm = nullptr;
                           ASSERT_TRUE(test::waitUntil([&] {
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
                           for (const Json& r : panel->comments()[0].value("replies", Json::array()))
                               copies += r.value("text", Json()) == reply.toStdString();
                           return copies == 1 && !panel->composer();
                       },
                   .told = QStringLiteral("پاسخ ارسال شد")});

    all.push_back({.name = "a discount code",
                   .open =
                       [](T& t) {
                           t.signIn();
                           auto* list = t.show(new discounts::DiscountCodesPage(*t.session));
                           ASSERT_TRUE(test::waitUntil([list] { return list->state().hasContent() && !list->isBusy(); }));
                           ASSERT_TRUE(t.waitForIdle());
                           launch(list, list->openCreate(list->templates()[0]["defaults"]));
                           discounts::DiscountCodeFormPage* form = nullptr;
                           ASSERT_TRUE(test::waitUntil([&] { return (form = t.find<discounts::DiscountCodeFormPage>()) != nullptr; }));
                           ASSERT_TRUE(t.waitForIdle());
                           form->codeField()->setText(QStringLiteral("LOST10"));
                       },
                   .press =
                       [](T& t) {
                           if (auto* form = t.find<discounts::DiscountCodeFormPage>())
                               t.click(form->saveButton());
                       },
                   .write = "/discount-codes",
                   .reads = {"/discount-codes"},
                   .stored =
                       [](T& t) {
                           return t.count([](Json& data) {
                               int copies = 0;
                               for (const Json& code : data["discount_codes"])
                                   copies += code.value("code", Json()) == "LOST10";
                               return copies;
                           });
                       },
                   // Closed, and the list shows the code.
                   .openerShows =
                       [](T& t) {
                           auto* list = t.find<discounts::DiscountCodesPage>();
                           if (!list || t.find<discounts::DiscountCodeFormPage>())
                               return false;
                           int copies = 0;
                           for (const Json& code : list->codes())
                               copies += code.value("code", Json()) == "LOST10";
                           return copies == 1;
                       }});

    all.push_back({.name = "the sample products",
                   .open =
                       [](T& t) {
                           t.signIn();
                           // A store without products: the list opens on its first use.
                           t.count([](Json& data) {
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
                               return seeded / 3;
                           });
                       },
                   // The reload after the lost answer already shows them.
                   .openerShows = [](T& t) { return t.find<catalog::ProductsPage>()->body() == catalog::ProductsPage::Body::products; },
                   .told = QStringLiteral("۳ محصول نمونه با موفقیت ایجاد شدند."),
                   .retryTells = false});
    return all;
}

TEST_P(LostAnswersTest, OneCopyWhateverIsPressedAgainAndTheOpenerShowsIt)
{
    const Flow& f = flow();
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
    const QString told = readFails() ? f.unsettled : f.told;
    if (!told.isEmpty())
        EXPECT_EQ(snackBars->lastShown(), told);
    primary->clearScripts();
    fallback->clearScripts();

    if (readFails()) {
        // Sent again by a user told it is not known: the read settles it now.
        clearSnacks();
        pressAndSettle(true);
        EXPECT_EQ(f.stored(*this), 1);
        if (f.retryTells && !f.told.isEmpty())
            EXPECT_EQ(snackBars->lastShown(), f.told);
    }
    // And whatever the screen still offers, pressed once more.
    pressAndSettle();
    EXPECT_EQ(f.stored(*this), 1);
    EXPECT_EQ(sentToEither("POST", f.write).size(), 1u);
    EXPECT_TRUE(test::waitUntil([&] { return f.openerShows(*this); }));
}

std::string nameOf(const ::testing::TestParamInfo<std::tuple<size_t, bool>>& info)
{
    static const char* const names[] = {"ManualOrder", "QuickSetupStore", "OperatorReply", "CustomerTicketReply", "ChatText",
                                        "ChatPicture", "CardPaymentRequest", "CommentReply", "DiscountCode", "SampleProducts"};
    return std::string(names[std::get<0>(info.param)]) + (std::get<1>(info.param) ? "_ReadFailsToo" : "_ReadWorks");
}

INSTANTIATE_TEST_SUITE_P(EveryCreate, LostAnswersTest, ::testing::Combine(::testing::Range<size_t>(0, 10), ::testing::Bool()), nameOf);

} // namespace
