/*
 * Drives the ticket list page against the development backend, checking how filters and search
 * become requests and how the answers become rows. Clicks on chips, submitted searches and returns
 * from a ticket each lead to a load, and the tests read both the recorded query and the tickets
 * shown. As several loads can be under way at once, the helpers separate "the latest load is
 * shown" from "everything is quiet". The last tests cover the scroll position after a return and
 * the width of the chips.
 */
#include "features/helpdesk/support_tickets_page.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "features/helpdesk/support_ticket_detail_page.h"
#include "helpdesk_fixture.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace orvanta::helpdesk;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

class SupportTicketsPageTest : public test::HelpdeskTest
{
protected:
    // The first load is finished when this returns, so tests can count or compare the requests
    // that follow. A failed wait is reported, but the page is still returned.
    SupportTicketsPage* openList()
    {
        auto* page = show(new SupportTicketsPage(*session));
        EXPECT_TRUE(settled(page));
        return page;
    }

    // The latest load is shown (an older answer may still be held).
    static bool loaded(SupportTicketsPage* page)
    {
        return test::waitUntil([page] { return page->state().hasContent() && !page->state().isFetching(); });
    }
    // Also waits for the fixture to go idle. While a request is held on purpose, use loaded()
    // instead.
    bool settled(SupportTicketsPage* page) { return loaded(page) && waitForIdle(); }

    // Needs at least one recorded load, since back() on an empty list is undefined; openList()
    // provides the first.
    std::string lastQuery() const { return sent("GET", "/support/tickets").back().rawQuery; }
    // Loads sent together reach the backend in any order: whether one went out.
    bool sentQuery(const std::string& query) const
    {
        for (const auto& request : sent("GET", "/support/tickets"))
            if (request.rawQuery == query)
                return true;
        return false;
    }

    // Finds a chip by the end of its object name: "open" matches a name ending in "_open". The
    // first match wins, and an unknown name gives null, which the callers do not check before
    // clicking.
    static QPushButton* chip(const QList<QPushButton*>& chips, const QString& name)
    {
        for (QPushButton* c : chips)
            if (c->objectName().endsWith(QLatin1Char('_') + name))
                return c;
        return nullptr;
    }
};

TEST_F(SupportTicketsPageTest, FiltersBuildTheQueryAndTheBackendNarrowsTheList)
{
    auto* page = openList();
    // With every filter at "all" and no search, the request has no query at all.
    EXPECT_TRUE(lastQuery().empty());
    EXPECT_EQ(page->tickets().size(), 12u);
    // Newest activity first.
    EXPECT_EQ(page->tickets()[0].value("id", 0), 12);

    chip(page->assigneeChips(), QStringLiteral("me"))->click();
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(lastQuery(), "assignee=me");
    // An empty list would let the loop below pass without checking a ticket.
    ASSERT_FALSE(page->tickets().empty());
    for (const Json& t : page->tickets())
        EXPECT_EQ(t.value("assignee_user_id", Json()), Json(1));

    // Tapping the chosen assignee again sends nothing.
    const size_t loads = sent("GET", "/support/tickets").size();
    chip(page->assigneeChips(), QStringLiteral("me"))->click();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(sent("GET", "/support/tickets").size(), loads);

    // Three clicks without waiting in between: each starts a load with the filters chosen so far,
    // and only the last one carries all three.
    chip(page->assigneeChips(), QStringLiteral("unassigned"))->click();
    chip(page->statusChips(), QStringLiteral("open"))->click();
    chip(page->channelChips(), QStringLiteral("telegram"))->click();
    ASSERT_TRUE(settled(page));
    // The backend records the keys sorted; their order is the query builder's test.
    // The list shown is the last load's (checked below).
    EXPECT_TRUE(sentQuery("assignee=unassigned&channel=telegram&status=open"));
    for (const Json& t : page->tickets()) {
        EXPECT_EQ(t.value("status", ""), "open");
        EXPECT_EQ(t.value("channel", ""), "telegram");
        // An absent key and a null both count as unassigned here, because the default is a null
        // Json.
        EXPECT_TRUE(t.value("assignee_user_id", Json()).is_null());
    }

    // The chosen status chip loads again without changing; the chosen channel chip goes back to all.
    const size_t before = sent("GET", "/support/tickets").size();
    chip(page->statusChips(), QStringLiteral("open"))->click();
    ASSERT_TRUE(settled(page));
    // One more load while the filter stays put: the chosen status chip acts as a refresh, unlike
    // the assignee chip, which sends nothing.
    EXPECT_EQ(sent("GET", "/support/tickets").size(), before + 1);
    EXPECT_EQ(page->statusFilter(), QStringLiteral("open"));
    chip(page->channelChips(), QStringLiteral("telegram"))->click();
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(page->channelFilter(), QStringLiteral("all"));
    // The channel is back at "all" and so leaves the query, while the other two filters stay.
    EXPECT_EQ(lastQuery(), "assignee=unassigned&status=open");
}

TEST_F(SupportTicketsPageTest, OnlyTheSubmittedSearchGoesOut)
{
    auto* page = openList();
    page->searchField()->setText(QStringLiteral("مریم"));
    QTest::keyClick(page->searchField(), Qt::Key_Return);
    ASSERT_TRUE(settled(page));
    // The recorded query is percent-encoded, so it is decoded before being compared with Persian
    // text.
    EXPECT_EQ(QUrl::fromPercentEncoding(QByteArray::fromStdString(lastQuery())), QStringLiteral("q=مریم"));
    ASSERT_FALSE(page->tickets().empty());
    for (const Json& t : page->tickets())
        EXPECT_EQ(t["customer"].value("name", ""), "مریم کاظمی");

    // Typed but not submitted: a chip loads with the submitted text.
    page->searchField()->setText(QStringLiteral("چیز دیگر"));
    chip(page->statusChips(), QStringLiteral("closed"))->click();
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(QUrl::fromPercentEncoding(QByteArray::fromStdString(lastQuery())), QStringLiteral("q=مریم&status=closed"));

    // Spaces are submitted yet send no "q"; a number matches too.
    page->searchField()->setText(QStringLiteral("   "));
    page->submitSearch();
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(lastQuery(), "status=closed");
    // The submitted text is kept as typed, spaces included. That is why the clear action is
    // offered although the query has no "q".
    EXPECT_EQ(page->appliedSearch(), QStringLiteral("   "));
    EXPECT_TRUE(page->clearAction()->isVisible());
    // Clearing empties the field and loads again, but leaves the status alone: the next searches
    // still carry status=closed.
    page->clearAction()->trigger();
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(page->searchField()->text().isEmpty());
    page->searchField()->setText(QStringLiteral("5204"));
    page->submitSearch();
    ASSERT_TRUE(settled(page));
    ASSERT_EQ(page->tickets().size(), 1u);
    EXPECT_EQ(page->tickets()[0].value("number", 0), 5204);

    // Typed in Persian digits it goes out, and matches, as ASCII.
    page->searchField()->setText(QStringLiteral("۵۲۰۴"));
    page->submitSearch();
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(lastQuery(), "q=5204&status=closed");
    ASSERT_EQ(page->tickets().size(), 1u);
    EXPECT_EQ(page->tickets()[0].value("number", 0), 5204);
}

TEST_F(SupportTicketsPageTest, EmptyResultShowsItsTextAndTheLatestRequestWins)
{
    auto* page = openList();
    // Only one load gets the empty answer, so the filter changes further down meet the normal list
    // again.
    scriptBoth("GET", "/support/tickets", Reply::json(Json{{"data", Json::array()}}), 1);
    page->reload();
    ASSERT_TRUE(settled(page));
    // The cast gives null if the list shows some other state, such as an error, in that place.
    auto* empty = qobject_cast<AppEmptyState*>(page->list()->stateWidget());
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisibleTo(page));

    // Holds back the answer for "open" while "closed" is chosen and shown. Once released, the late
    // answer must not replace the newer list.
    const auto hold = primary->hold("GET", "/support/tickets");
    page->chooseStatus(QStringLiteral("open"));
    ASSERT_TRUE(test::waitUntil([&] { return hold->arrived() == 1; }));
    page->chooseStatus(QStringLiteral("closed"));
    // loaded() and not settled(), because the first request is still held at this point.
    ASSERT_TRUE(loaded(page));
    hold->release();
    ASSERT_TRUE(waitForIdle());
    ASSERT_FALSE(page->tickets().empty());
    for (const Json& t : page->tickets())
        EXPECT_EQ(t.value("status", ""), "closed");
}

TEST_F(SupportTicketsPageTest, ReturningFromATicketReloadsWithTheSameFilters)
{
    auto* page = openList();
    page->chooseStatus(QStringLiteral("in_progress"));
    ASSERT_TRUE(settled(page));
    const size_t loads = sent("GET", "/support/tickets").size();
    // Read from the row itself before opening it, so the test does not depend on which ticket
    // comes first.
    const qint64 id = page->list()->records()->idAt(0).value_or(0);
    page->list()->rowActivated(0);
    auto* detail = shown<SupportTicketDetailPage>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->ticketId(), id);
    ASSERT_TRUE(test::waitUntil([&] { return detail->state().hasContent(); }));
    detail->goBack();
    // Counts exactly one more load: the return reloads the list once.
    ASSERT_TRUE(test::waitUntil([&] { return sent("GET", "/support/tickets").size() == loads + 1; }));
    ASSERT_TRUE(settled(page));
    EXPECT_EQ(lastQuery(), "status=in_progress");
}

// The ticket worked on moves in the reloaded list (its new message puts it
// first): it stays in view; when it left the list, the rows the user was on
// stay (the list at its end, as it was).
TEST_F(SupportTicketsPageTest, BackFromATicketShowsItWhereItWentOrKeepsThePlace)
{
    resizeRoot(520, 560);
    auto* page = openList();
    RecordListView* list = page->list();
    // A copy, since the page's own tickets are replaced by each reload below.
    const Json original = page->tickets();
    const int last = int(original.size()) - 1;
    ASSERT_GT(last, 3);
    // Opens the last row from the bottom of the list and comes back to the given answer. An ASSERT
    // in here leaves only the lambda, not the test.
    auto openLastAndReturn = [&](const Json& answer) {
        list->scrollToBottom();
        // The list must be longer than its window, otherwise the scroll position would say
        // nothing.
        EXPECT_GT(list->verticalScrollBar()->value(), 0);
        const size_t loads = sent("GET", "/support/tickets").size();
        // Scripted before the ticket is opened, so that it is ready for the list load that the
        // return causes.
        primary->script("GET", "/support/tickets", Reply::json(Json{{"data", answer}}), 1);
        list->rowActivated(last);
        auto* detail = shown<SupportTicketDetailPage>();
        ASSERT_NE(detail, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return detail->state().hasContent(); }));
        detail->goBack();
        ASSERT_TRUE(test::waitUntil([&] { return sent("GET", "/support/tickets").size() == loads + 1; }));
        ASSERT_TRUE(settled(page));
    };

    // Puts the last ticket first and keeps the order of the rest: with 12 tickets the indexes
    // become 11, 0, 1, up to 10.
    Json moved = Json::array({original[size_t(last)]});
    for (int i = 0; i < last; ++i)
        moved.push_back(original[size_t(i)]);
    openLastAndReturn(moved);
    // The list was at its bottom, so row 0 can be in view only if the page scrolled to the
    // ticket's new place. The wait allows for scrolling that comes after the load.
    EXPECT_TRUE(test::waitUntil([&] { return list->viewport()->rect().contains(list->rowRect(0)); }));

    Json without = original;
    without.erase(without.begin() + last);
    // Brings back the first order, so that the last row is the same ticket again for the second
    // round.
    scriptBoth("GET", "/support/tickets", Reply::json(Json{{"data", original}}), 1);
    page->reload();
    ASSERT_TRUE(settled(page));
    openLastAndReturn(without);
    QScrollBar* bar = list->verticalScrollBar();
    EXPECT_GT(bar->value(), 0);
    // One row fewer makes the range shorter, so the place is checked against the new maximum, not
    // the old value.
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(list->viewport()->rect().contains(list->rowRect(last - 1)));
}

// At a phone's width the filter chips keep their labels and their row
// scrolls sideways, also once a status has been chosen and tinted.
TEST_F(SupportTicketsPageTest, FilterChipsKeepTheirWidthOnANarrowWindow)
{
    // The app's sheet shapes the chips, as in the app.
    root->setStyleSheet(AppTheme::forDark(false).styleSheet());
    resizeRoot(520);
    auto* page = openList();
    // "all" is tried first, then "in_progress", which selects another chip and so changes its
    // style.
    for (const char* status : {"all", "in_progress"}) {
        page->chooseStatus(QString::fromLatin1(status));
        ASSERT_TRUE(settled(page));
        ASSERT_TRUE(waitForIdle());
        for (const auto& row : {page->assigneeChips(), page->statusChips(), page->channelChips()})
            for (QPushButton* c : row)
                EXPECT_GE(c->width(), c->sizeHint().width()) << status << " " << c->objectName().toStdString();
        QWidget* statusRow = page->statusChips().first()->parentWidget();
        // A QScrollArea puts its content inside a viewport, so the area is two parents above the
        // row's widget.
        auto* scroll = qobject_cast<QScrollArea*>(statusRow->parentWidget()->parentWidget());
        ASSERT_NE(scroll, nullptr);
        // A maximum above 0 means that the row is wider than the visible part: the chips scroll
        // instead of shrinking.
        EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0) << status;
    }
}

} // namespace
