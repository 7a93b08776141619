// The order detail and the manual order form against answers of the wrong
// shape and a backend that does not answer: an error with retry, never a
// spinner for good, and the page's bar and back at once.
#include "features/orders/order_detail_page.h"
#include "features/orders/order_form_page.h"
#include "features/orders/orders_page.h"

#include "core/l10n/app_formatters.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_filter_button.h"
#include "core/widgets/app_field_error.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace orvanta::orders;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

Reply rawBody(const std::string& body)
{
    Reply reply;
    reply.body = body;
    return reply;
}

// 200 answers that a record or list reader cannot use.
struct BadAnswer
{
    const char* name;
    Reply reply;
};

std::vector<BadAnswer> badAnswers()
{
    return {
        {"empty body", rawBody("")},
        {"not JSON", rawBody("<html>ok</html>")},
        {"an array", Reply::json(Json::array({Json{{"id", 1004}}}))},
        {"data missing", Reply::json(Json{{"message", "ok"}})},
        {"data null", Reply::json(Json{{"data", nullptr}})},
        {"data a text", Reply::json(Json{{"data", "1004"}})},
        {"data a number", Reply::json(Json{{"data", 1004}})},
    };
}

class OrderPagesAnswersTest : public test::PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
        show(new QWidget);
        // An image keeps its connection alive and slows the server's stop.
        std::lock_guard lock(primary->mutex());
        for (Json& order : primary->data()["orders"])
            order.erase("receipt_url");
    }

    // Both bases give the same answer, so the fallback cannot hide it.
    void answerEverywhere(const std::string& method, const std::string& path, const Reply& reply)
    {
        primary->script(method, path, reply);
        fallback->script(method, path, reply);
    }

    void clearAnswers()
    {
        primary->clearScripts();
        fallback->clearScripts();
    }

    template<typename Page>
    Page* push(Page* page)
    {
        m_route.emplace(navigator->push(page));
        EXPECT_TRUE(test::drainEvents());
        return page;
    }

    std::optional<QCoro::Task<QVariant>> m_route;
};

TEST_F(OrderPagesAnswersTest, TheOrderDetailShowsAnUnreadableAnswerAsAnErrorWithRetry)
{
    for (const BadAnswer& bad : badAnswers()) {
        SCOPED_TRACE(bad.name);
        answerEverywhere("GET", "/orders/1004", bad.reply);
        auto* page = push(new OrderDetailPage(*session, 1004));
        ASSERT_TRUE(test::waitUntil([&] { return !page->isLoading(); }));
        EXPECT_TRUE(page->state().hasError());
        EXPECT_FALSE(page->order().has_value());
        auto* error = page->findChild<AppErrorState*>(QStringLiteral("pageError"));
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->isVisible());
        EXPECT_FALSE(error->messageLabel()->text().isEmpty());
        // Its bar and back stay while it failed.
        EXPECT_EQ(page->appBar()->title(), QStringLiteral("جزئیات سفارش"));
        ASSERT_NE(page->appBar()->backButton(), nullptr);
        EXPECT_TRUE(page->appBar()->backButton()->isVisible());

        clearAnswers();
        error->retryButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return page->order().has_value() && !page->isLoading(); }));
        EXPECT_TRUE(page->state().hasContent());
        EXPECT_EQ(page->appBar()->title(), QStringLiteral("سفارش #") + AppFormatters::plainNumber(1004));
        navigator->pop();
    }
}

// The list tab: the error with retry shows in the list, under the search
// and filters, which stay usable.
TEST_F(OrderPagesAnswersTest, TheOrderListShowsAnUnreadableAnswerInItsListWithRetry)
{
    const BadAnswer answers[] = {
        {"empty body", rawBody("")},
        {"an array", Reply::json(Json::array({Json{{"id", 1004}}}))},
        {"data missing", Reply::json(Json{{"total", 3}})},
        {"data an object", Reply::json(Json{{"data", Json{{"id", 1004}}}})},
    };
    for (const BadAnswer& bad : answers) {
        SCOPED_TRACE(bad.name);
        answerEverywhere("GET", "/orders", bad.reply);
        auto* page = show(new OrdersPage(*session));
        ASSERT_TRUE(test::waitUntil([&] { return !page->isLoading(); }));
        ASSERT_TRUE(page->error().has_value());
        auto* error = qobject_cast<AppErrorState*>(page->body());
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->isVisible());
        EXPECT_TRUE(page->searchField()->isVisible());
        EXPECT_TRUE(page->filterButton()->isEnabled());

        clearAnswers();
        error->retryButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return !page->isLoading(); }));
        EXPECT_FALSE(page->error().has_value());
        EXPECT_FALSE(page->orders().empty());
    }
}

// A record whose fields all have the wrong type is still an order: each
// section reads what it can and the page shows, without a crash.
TEST_F(OrderPagesAnswersTest, AnOrderWithFieldsOfTheWrongTypeStillShows)
{
    const Json odd{{"id", "1004"},        {"status", 7},          {"channel", Json::array()},
                   {"customer", "x"},     {"items", Json{{"a", 1}}}, {"staff_messages", "none"},
                   {"payment_meta", 3},   {"total", Json::object()}, {"reservations", Json{{"status", "active"}}},
                   {"tracking_code", 12}, {"sms", "ready"},       {"messaging", nullptr}};
    answerEverywhere("GET", "/orders/1004", Reply::json(Json{{"data", odd}}));
    auto* page = push(new OrderDetailPage(*session, 1004));
    ASSERT_TRUE(test::waitUntil([&] { return !page->isLoading(); }));
    ASSERT_TRUE(page->state().hasContent());
    for (const char* section : {"statusHeader", "customerSection", "itemsSection", "totalsSection", "trackingSection"})
        EXPECT_NE(page->findChild<QWidget*>(QString::fromLatin1(section)), nullptr) << section;
}

// The demo's paused backend: the page is there at once with its bar and
// back, and both keys go back while the answer never comes.
TEST_F(OrderPagesAnswersTest, APushedOrderHasItsBarAndBackWhileItsLoadHangs)
{
    // Held until the end, so the loads finish (into pages already gone) before the servers stop.
    const auto heldHere = primary->hold("GET", "/orders/1004", 100);
    const auto heldThere = fallback->hold("GET", "/orders/1004", 100);
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Back)}) {
        SCOPED_TRACE(key.toString().toStdString());
        const int depth = navigator->depth();
        QPointer<OrderDetailPage> page = push(new OrderDetailPage(*session, 1004));
        ASSERT_TRUE(page->isLoading());
        EXPECT_TRUE(page->state().isLoading());
        ASSERT_NE(page->appBar(), nullptr);
        EXPECT_TRUE(page->appBar()->isVisible());
        EXPECT_EQ(page->appBar()->title(), QStringLiteral("جزئیات سفارش"));
        ASSERT_NE(page->appBar()->backButton(), nullptr);
        EXPECT_TRUE(page->appBar()->backButton()->isVisible());
        QTest::keySequence(root.get(), key);
        EXPECT_EQ(navigator->depth(), depth);
        ASSERT_TRUE(test::waitUntil([&] { return m_route->isReady(); }));
    }
    heldHere->release();
    heldThere->release();
    EXPECT_TRUE(waitForIdle());
}

// The form's lists: an unreadable answer is the list's error in its field's
// place, with a retry that loads it.
TEST_F(OrderPagesAnswersTest, TheFormsListsShowAnUnreadableAnswerAsTheirErrorWithRetry)
{
    struct List
    {
        std::string path;
        const char* error;
        const char* combo;
    };
    const List lists[] = {{"/warehouses", "warehouseError", "warehouseCombo"},
                          {"/shipping/settings", "shippingMethodError", "shippingMethodCombo"}};
    std::vector<BadAnswer> answers = badAnswers();
    answers.push_back({"methods not a list", Reply::json(Json{{"data", Json{{"methods", "all"}}}})});
    for (const BadAnswer& bad : answers) {
        SCOPED_TRACE(bad.name);
        for (const List& list : lists)
            answerEverywhere("GET", list.path, bad.reply);
        auto* page = push(new OrderFormPage(*session));
        ASSERT_TRUE(test::waitUntil([&] { return !page->isLoadingWarehouses() && !page->isLoadingShipping(); }));
        // The form itself stays usable.
        EXPECT_TRUE(page->state().hasContent());
        for (const List& list : lists) {
            SCOPED_TRACE(list.path);
            auto* error = page->findChild<AppFieldError*>(QString::fromLatin1(list.error));
            ASSERT_NE(error, nullptr);
            EXPECT_TRUE(error->isVisibleTo(page)) << error->message().toStdString();
            EXPECT_FALSE(page->findChild<QComboBox*>(QString::fromLatin1(list.combo))->isVisibleTo(page));
        }
        EXPECT_TRUE(page->warehouses().isEmpty());
        EXPECT_FALSE(page->warehouseId().has_value());

        clearAnswers();
        for (const List& list : lists)
            QTest::mouseClick(page->findChild<AppFieldError*>(QString::fromLatin1(list.error))->retryButton(), Qt::LeftButton);
        ASSERT_TRUE(test::waitUntil([&] { return !page->isLoadingWarehouses() && !page->isLoadingShipping(); }));
        EXPECT_EQ(page->warehouseId(), 1);
        EXPECT_FALSE(page->shippingMethods().isEmpty());
        navigator->pop();
    }
}

} // namespace
