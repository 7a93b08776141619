// The inbox page's list: its queries, the poll's merge of what changed, stale
// answers, the search and what a row shows.
#include "features/inbox/conversation_row_delegate.h"
#include "features/inbox/inbox_page.h"
#include "inbox_fixture.h"

#include "core/async/launch.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/page_poll.h"
#include "support/visual_order.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

using namespace orvanta;
using namespace orvanta::inbox;

namespace {

// Adds nothing to the shared base; it gives these tests a suite name of their own, while opening
// pages, scripting answers and recording requests come from InboxPageBase and what it builds on.
class InboxPageTest : public test::InboxPageBase
{
};

// Each opener's filter is followed from the constructor to the query and the chips. A known name
// becomes its own parameter ("needs_reply" gives needs_reply=1, "expiring" gives window=expiring),
// while "nonsense" is dropped, so the page loads the plain Instagram list instead of sending a
// filter nobody defined.
TEST_F(InboxPageTest, AsksForInstagramChatsWithTheFilterOfItsOpener)
{
    struct Case
    {
        std::optional<QString> filter;
        std::map<QString, QString> query;
    };
    const Case cases[] = {
        {std::nullopt, {{"channel", "instagram"}}},
        {QStringLiteral("needs_reply"), {{"channel", "instagram"}, {"needs_reply", "1"}}},
        {QStringLiteral("expiring"), {{"channel", "instagram"}, {"window", "expiring"}}},
        {QStringLiteral("nonsense"), {{"channel", "instagram"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.value_or(QStringLiteral("none")).toStdString());
        // The record of requests outlives a page, so without this the second case would count the
        // first one's request and the size check below would fail.
        clearSent();
        InboxPage* page = open(c.filter);
        const auto asked = sent("/conversations");
        ASSERT_EQ(asked.size(), 1u);
        // The whole map is compared, so an extra parameter fails the case just as a missing one
        // does.
        EXPECT_EQ(queryOf(asked[0]), c.query);
        EXPECT_TRUE(page->isInstagramConnected());
        ASSERT_TRUE(page->settings());
        EXPECT_EQ(page->settings()->quickReplies.size(), 3);
        EXPECT_FALSE(page->conversations().empty());
        // An empty optional equals no string, so with no filter both chips must be unchecked, and
        // the same goes for "nonsense".
        EXPECT_EQ(page->needsReplyChip()->isChecked(), c.filter == QStringLiteral("needs_reply"));
        EXPECT_EQ(page->expiringChip()->isChecked(), c.filter == QStringLiteral("expiring"));
    }
}

// A list that fails to load says why in the list, with the search and the
// filters still in reach, and its retry loads it.
TEST_F(InboxPageTest, AFailedLoadShowsItsErrorAndRetryLoadsTheList)
{
    scriptEither("GET", "/conversations", devserver::Reply::error(500, "سرور در دسترس نیست"), 1);
    auto* page = show(new InboxPage(*session, true));
    // Both conditions are needed: the error must have arrived and the load must have ended before
    // the state widget is read.
    ASSERT_TRUE(test::waitUntil([&] { return page->state().hasError() && !page->state().isFetching(); }));
    // The cast gives null for a state widget of another type as well as for none, so the assert
    // below also proves that it is the error state which stands in the list.
    auto* error = qobject_cast<AppErrorState*>(page->list()->stateWidget());
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isVisibleTo(page));
    const QList<QLabel*> texts = error->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QLabel* l) { return l->text() == QStringLiteral("سرور در دسترس نیست"); }));
    EXPECT_TRUE(page->conversations().empty());
    EXPECT_TRUE(page->searchField()->isEnabled());
    EXPECT_TRUE(page->needsReplyChip()->isVisibleTo(page));

    // The error was scripted on both servers, and the one that was not asked may still hold its
    // copy. Clearing both keeps the retry from running into it.
    primary->clearScripts();
    fallback->clearScripts();
    clearSent();
    error->retryButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return page->state().hasContent() && !page->state().isFetching(); }));
    EXPECT_EQ(sent("/conversations").size(), 1u);
    EXPECT_FALSE(page->conversations().empty());
    // With content loaded the list has no state widget at all, so `error` must not be used from
    // here on.
    EXPECT_EQ(page->list()->stateWidget(), nullptr);
    EXPECT_EQ(page->list()->records()->rowCount(), int(page->conversations().size()));
}

// The three clicks share one clearSent(), so the request counts run on: 1, 2, 3. Clicking the
// other chip swaps the filter in a single request, and clicking the chip that is already on drops
// the filter, which is itself a new load.
TEST_F(InboxPageTest, AChipChosenAgainClearsTheFilter)
{
    InboxPage* page = open();
    clearSent();
    page->needsReplyChip()->click();
    // The count is awaited together with the end of fetching, because a page that has not yet
    // begun its request is not fetching either and the wait could end too early.
    ASSERT_TRUE(test::waitUntil([&] { return !page->state().isFetching() && sent("/conversations").size() == 1; }));
    EXPECT_EQ(page->filter(), QStringLiteral("needs_reply"));
    page->expiringChip()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !page->state().isFetching() && sent("/conversations").size() == 2; }));
    EXPECT_EQ(page->filter(), QStringLiteral("expiring"));
    page->expiringChip()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !page->state().isFetching() && sent("/conversations").size() == 3; }));
    EXPECT_EQ(page->filter(), std::nullopt);
    EXPECT_EQ(queryOf(sent("/conversations").back()), (std::map<QString, QString>{{"channel", "instagram"}}));
}

// The list starts as 1, 2, 3 and the poll brings a newer row 2 with one unread message and an
// unknown row 9. Row 9 is the oldest by an hour, so sorting puts it last, while rows 1 and 3,
// absent from the answer, stay.
TEST_F(InboxPageTest, APollMergesWhatChangedAndNeverRemovesARow)
{
    scriptEither("GET", "/conversations",
                    test::listReply(Json::array({test::conversationRecord(1, "2026-12-14T10:00:03.000Z"), test::conversationRecord(2, "2026-12-14T10:00:02.000Z"),
                                           test::conversationRecord(3, "2026-12-14T10:00:01.000Z")})),
                    1);
    InboxPage* page = open();
    EXPECT_EQ(ids(page->conversations()), (QList<qint64>{1, 2, 3}));
    clearSent();
    scriptEither("GET", "/conversations",
                    test::listReply(Json::array({test::conversationRecord(2, "2026-12-14T10:00:04.000Z", 1), test::conversationRecord(9, "2026-12-14T09:00:00.000Z")})),
                    1);
    test::run(page->pollList());
    const auto asked = sent("/conversations");
    ASSERT_EQ(asked.size(), 1u);
    // The poll asks from the newest message time in the loaded list, here row 1's 10:00:03, not
    // from the clock of the machine.
    EXPECT_EQ(queryOf(asked[0]).at("updated_after"), QStringLiteral("2026-12-14T10:00:03.000Z"));
    // Replaced in place, added, then newest first; none removed.
    EXPECT_EQ(ids(page->conversations()), (QList<qint64>{2, 1, 3, 9}));
    // The mark moves on to row 2's new time, so the next poll would ask from 10:00:04.
    EXPECT_EQ(page->newestMessageAt(), QStringLiteral("2026-12-14T10:00:04.000Z"));
    EXPECT_EQ(page->unreadTotal(), 1);
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("پیام اینستاگرام جدید دریافت شد"));
}

TEST_F(InboxPageTest, AnEmptyDeltaAsksOnceMoreAndRedrawsOnlyWhatChanged)
{
    // One unread message on row 1 gives the first list an unread sum of 1, the figure that the
    // second half of the test changes.
    const Json rows = Json::array({test::conversationRecord(1, "2026-12-14T10:00:03.000Z", 1), test::conversationRecord(2, "2026-12-14T10:00:02.000Z")});
    scriptEither("GET", "/conversations", test::listReply(rows), 1);
    InboxPage* page = open();
    clearSent();
    // Nothing newer and the same unread sum and newest time: nothing changes.
    // (The newest script answers first.)
    scriptEither("GET", "/conversations", test::listReply(rows), 1);
    scriptEither("GET", "/conversations", test::listReply(Json::array()), 1);
    int redraws = 0;
    // Resets of the model stand for redraws. The counter is never set back, so the later
    // expectation of 1 covers both polls together.
    QObject::connect(page->list()->records(), &QAbstractItemModel::modelReset, page, [&] { ++redraws; });
    test::run(page->pollList());
    EXPECT_EQ(redraws, 0);
    ASSERT_EQ(sent("/conversations").size(), 2u);
    // The second request leaves out updated_after, which makes it a question for the full list: an
    // empty delta cannot tell of chats that were read elsewhere.
    EXPECT_FALSE(queryOf(sent("/conversations")[1]).count(QStringLiteral("updated_after")));
    EXPECT_EQ(ids(page->conversations()), (QList<qint64>{1, 2}));
    // Read on another device: the sum changed, the list is the server's.
    Json read = rows;
    // The unread sum falls from 1 to 0 while the newest message time stays 10:00:03, so the sum
    // alone has to give the change away.
    read[0]["unread_count"] = 0;
    // The rows are handed over in the opposite order to their times. Ending with 2, 1 shows that
    // this answer replaces the list as it stands, unlike a delta, which is merged and sorted
    // newest first.
    scriptEither("GET", "/conversations", test::listReply(Json::array({read[1], read[0]})), 1);
    scriptEither("GET", "/conversations", test::listReply(Json::array()), 1);
    test::run(page->pollList());
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(ids(page->conversations()), (QList<qint64>{2, 1}));
    EXPECT_EQ(page->unreadTotal(), 0);
}

TEST_F(InboxPageTest, APollKeepsOneRequestInFlightAndDropsAnswersOlderThanALoad)
{
    InboxPage* page = open();
    clearSent();
    // The held answer keeps the poll in flight for as long as the test needs, so the overlap does
    // not hang on timing.
    const auto held = primary->hold("GET", "/conversations");
    // Row 77 is dated far ahead and unknown to the list, so if this answer were merged it would be
    // added and easy to find.
    scriptEither("GET", "/conversations", test::listReply(Json::array({test::conversationRecord(77, "2099-01-01T00:00:00.000Z", 3)})), 1);
    // Started without waiting for it: test::run would wait for an answer that only the release
    // further down lets through.
    launch(page, page->pollList());
    ASSERT_TRUE(test::waitUntil([&] { return held->arrived() == 1; }));
    // A second tick while the first waits sends nothing.
    test::run(page->pollList());
    // The second tick has returned, yet the flag is still up: it belongs to the first poll, and a
    // tick that is turned away must not clear it.
    EXPECT_TRUE(page->poll()->isInFlight());
    // A load begins and ends meanwhile; the poll's answer is then older than the list.
    page->setFilter(QStringLiteral("needs_reply"));
    held->release();
    // The poll and the load finish in no fixed order, so both are awaited before the rows are
    // examined.
    ASSERT_TRUE(test::waitUntil([&] { return !page->poll()->isInFlight() && !page->state().isFetching(); }));
    ASSERT_TRUE(waitForIdle());
    for (const Json& row : page->conversations())
        EXPECT_NE(row["id"], 77);
}

TEST_F(InboxPageTest, TheSearchFiltersRowsOnTheMachine)
{
    scriptEither("GET", "/conversations",
                    test::listReply(Json::array({test::conversationRecord(1, "2026-12-14T10:00:03.000Z", 0, "SARA Ahmadi"),
                                           test::conversationRecord(2, "2026-12-14T10:00:02.000Z", 0, "نگار"),
                                           test::conversationRecord(3, "2026-12-14T10:00:01.000Z", 0, "مینا")})),
                    1);
    InboxPage* page = open();
    clearSent();
    // Reads the ids from the list's model, the rows on show, since page->conversations() is not
    // what the search is checked against. idAt gives an optional, and the loop stays below
    // rowCount() so that it can be dereferenced.
    const auto shown = [&] {
        QList<qint64> list;
        for (int row = 0; row < page->list()->records()->rowCount(); ++row)
            list << *page->list()->records()->idAt(row);
        return list;
    };
    // Spaces around the text and the case of Latin letters do not matter: "  sara " finds "SARA
    // Ahmadi".
    page->searchField()->setText(QStringLiteral("  sara "));
    EXPECT_EQ(shown(), (QList<qint64>{1}));
    // Neither this text nor "user2" below occurs in the three names given above, so the search
    // must look at more of a record than its name.
    page->searchField()->setText(QStringLiteral("پیام 3"));
    EXPECT_EQ(shown(), (QList<qint64>{3}));
    page->searchField()->setText(QStringLiteral("user2"));
    EXPECT_EQ(shown(), (QList<qint64>{2}));
    page->searchField()->clear();
    EXPECT_EQ(shown().size(), 3);
    // Waiting for idle first gives a request started late by the typing time to show up in the
    // count.
    ASSERT_TRUE(waitForIdle());
    EXPECT_TRUE(sent("/conversations").empty());
}

TEST_F(InboxPageTest, ARowShowsItsUnreadCountOrAClosedWindow)
{
    struct Case
    {
        Json record;
        QString end;
    };
    Json fraction = test::conversationRecord(1, "x");
    // A fraction is cut, not rounded: 2.7 shows as 2, in Persian digits.
    fraction["unread_count"] = 2.7;
    Json closed = test::conversationRecord(2, "x", 0, "a", false);
    // The same closed record under another channel has no end text, so the closed label is tied to
    // the Instagram channel and not to can_reply alone.
    Json otherChannel = closed;
    otherChannel["channel"] = "telegram";
    // A record that does not say whether it can be answered is treated as closed.
    Json missing = test::conversationRecord(3, "x");
    missing.erase("can_reply");
    const Case cases[] = {
        {fraction, QStringLiteral("۲")},
        {closed, QStringLiteral("پنجره بسته")},
        {otherChannel, QString()},
        {missing, QStringLiteral("پنجره بسته")},
        {test::conversationRecord(4, "x", 0), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConversationRowDelegate::endText(c.record), c.end) << c.record.dump();
}

// What a customer typed that reads left to right keeps its order in the
// row's Persian preview, on a second line too, and a cut link ends with the
// ellipsis where it was cut.
TEST_F(InboxPageTest, APreviewKeepsAPhoneAHandleAndACommandInTheirOrder)
{
    const QFont font;
    const QFontMetrics metrics(font);
    const QString message = QStringLiteral("شماره: +98 935 000 1122 لطفاً /start و @termeh.wear را ببینید");
    Json record = test::conversationRecord(1, "x");
    record["preview"] = message.toStdString();
    // The width is that of the whole message plus 40 pixels, so one line comes back although two
    // are allowed, and wrapping plays no part in this check.
    const QStringList lines = ConversationRowDelegate::previewLines(record, font, metrics.horizontalAdvance(message) + 40, 2);
    ASSERT_EQ(lines.size(), 1);
    // Under the usual bidirectional rules a right-to-left line would show the number's groups in
    // reverse, 1122 first, and move the leading "/" and "@" to the other end. Comparing the visual
    // order catches this; the stored text would look right either way.
    for (const QString& value : {QStringLiteral("+98 935 000 1122"), QStringLiteral("/start"), QStringLiteral("@termeh.wear")})
        EXPECT_TRUE(test::visualOrder(lines.first()).contains(value)) << test::visualOrder(lines.first()).toStdString();
    // Wrapped inside the number: each line keeps its part in order.
    const QStringList wrapped
        = ConversationRowDelegate::previewLines(record, font, metrics.horizontalAdvance(QStringLiteral("شماره: +98 935 0")), 2);
    // The width holds the text up to "935" and one more digit, so the group "000" does not fit and
    // the break falls within the number.
    ASSERT_EQ(wrapped.size(), 2);
    EXPECT_TRUE(test::visualOrder(wrapped[0]).contains(QStringLiteral("+98 935"))) << test::visualOrder(wrapped[0]).toStdString();
    EXPECT_TRUE(test::visualOrder(wrapped[1]).contains(QStringLiteral("000 1122"))) << test::visualOrder(wrapped[1]).toStdString();

    const QString link = QStringLiteral("https://t.me/termeh_wear_official_channel");
    record["preview"] = (QStringLiteral("کانال ما: ") + link).toStdString();
    // Wide enough for the link up to "termeh" only, which puts the cut inside the link instead of
    // before it.
    const int narrow = metrics.horizontalAdvance(QStringLiteral("کانال ما: https://t.me/termeh"));
    const QStringList cut = ConversationRowDelegate::previewLines(record, font, narrow, 1);
    ASSERT_EQ(cut.size(), 1);
    const QString shown = test::visualOrder(cut.first());
    // The ellipsis must follow the link's characters with no space between, on the side where the
    // rest was cut away; at the link's left edge it would not match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("https://t\\.me/\\S*…")).match(shown).hasMatch()) << shown.toStdString();
    // Guards the check above: if the whole link fitted, nothing would have been cut.
    EXPECT_FALSE(shown.contains(link)) << shown.toStdString();
}

} // namespace
