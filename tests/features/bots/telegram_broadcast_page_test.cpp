/*
 * Checks the page that counts an audience for a set of filters, lists it in pages and sends it a
 * message. The first tests take the filters and loyalty tiers alone, without a page; the later
 * ones drive the page through its widgets and changeFilters, then compare the screen with the
 * requests the two local servers recorded. Held replies put answers out of order, and scripted
 * ones play a broadcast's progress step by step. The audience has a loading state of its own
 * beside the page's, so most waits here go through loaded() and not settled() alone.
 */
#include "features/bots/telegram_broadcast_page.h"

#include "bots_fixture.h"
#include "core/l10n/app_formatters.h"
#include "core/page/page_state.h"
#include "core/widgets/customer_message_dialog.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"
#include "core/widgets/telegram_html.h"
#include "features/bots/audience_row_delegate.h"
#include "support/visual_order.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

using namespace orvanta;
using namespace orvanta::bots;
using devserver::Json;
using devserver::Reply;
using test::run;
using test::waitUntil;

namespace {

const char* const audiencePath = "/channels/telegram/broadcast/audience";
// Takes the POST that starts a broadcast. Progress is read from the plural path with the
// broadcast's id, so counting requests to one never picks up the other.
const char* const sendPath = "/channels/telegram/broadcast";

class BroadcastPageTest : public test::BotsTest
{
protected:
    // open() waits for the page's own state only; the second wait covers the audience, without
    // which total() and the list could still be empty.
    TelegramBroadcastPage* openPage(bool bale = false)
    {
        auto* page = open(new TelegramBroadcastPage(*session, bale));
        EXPECT_TRUE(loaded(page));
        return page;
    }

    // Waits for the audience first and then for the page, since settled() knows nothing of
    // audienceState() and could return while the count is still being fetched.
    bool loaded(TelegramBroadcastPage* page)
    {
        return waitUntil([&] { return !page->audienceState().isFetching() && !page->audienceState().isLoading(); }) && settled(page);
    }

    // Audience GETs that were answered (either server).
    std::vector<devserver::RecordedRequest> audienceReads() const
    {
        // Refused requests are left out, so a load that one server refuses and the other answers
        // counts as one read.
        std::vector<devserver::RecordedRequest> out;
        for (const auto& r : sent("GET", audiencePath))
            if (!r.refused)
                out.push_back(r);
        return out;
    }

    // Writes the message in the composer the page opens and sends it.
    void compose(const QString& text, std::optional<QByteArray> photo = std::nullopt)
    {
        // If no composer opens, the assertion ends only this helper; the test itself runs on and
        // fails at its next wait. Without a photo setPhoto isn't called, which leaves a message of
        // text alone.
        auto* composer = waitForOpen<CustomerMessageDialog>();
        ASSERT_NE(composer, nullptr);
        composer->field()->setPlainText(text);
        if (photo)
            composer->setPhoto(photo);
        composer->sendButton()->click();
    }
};

// The text form is an ordered list of pairs for the multipart send, the JSON form an object. The
// same filter differs between them: a switch that is off is "0" in one and false in the other, and
// no city is "any" in one and null in the other.
TEST_F(BroadcastPageTest, TheTwoWireFormsOfTheFilters)
{
    BroadcastFilters f;
    EXPECT_EQ(f.textForm(), (QList<std::pair<QString, QString>>{{"segment", "all"},
                                                               {"ordered_within_days", "any"},
                                                               {"abandoned_cart", "0"},
                                                               {"has_wallet", "0"},
                                                               {"city", "any"}}));
    EXPECT_EQ(f.jsonForm(QStringLiteral("سلام")), Json({{"segment", "all"},
                                                          {"ordered_within_days", "any"},
                                                          {"abandoned_cart", false},
                                                          {"has_wallet", false},
                                                          {"city", nullptr},
                                                          {"category_ids", Json::array()},
                                                          {"body", "سلام"}}));
    f.segment = QStringLiteral("buyers");
    f.city = QStringLiteral("مشهد");
    f.loyaltyTier = QStringLiteral("gold");
    f.hasWallet = true;
    f.bale = true;
    // 12 and then 11 gives 12, 11; taking 12 out leaves 11; adding it again gives 11, 12, the
    // order that both forms must keep.
    f.toggleCategory(12, true);
    f.toggleCategory(11, true);
    f.toggleCategory(12, false);
    f.toggleCategory(12, true); // again: to the end
    const QString body = QStringLiteral("متن");
    // The pairs are compared in order. The body comes right after the five fixed filters, and then
    // the tier, channel and categories, which appear only when set: the default list above has
    // none of them.
    EXPECT_EQ(f.textForm(&body), (QList<std::pair<QString, QString>>{{"segment", "buyers"},
                                                                    {"ordered_within_days", "any"},
                                                                    {"abandoned_cart", "0"},
                                                                    {"has_wallet", "1"},
                                                                    {"city", "مشهد"},
                                                                    {"body", "متن"},
                                                                    {"loyalty_tier", "gold"},
                                                                    {"channel", "bale"},
                                                                    {"category_ids", "11,12"}}));
    EXPECT_EQ(f.jsonForm(body), Json({{"segment", "buyers"},
                                      {"ordered_within_days", "any"},
                                      {"abandoned_cart", false},
                                      {"has_wallet", true},
                                      {"city", "مشهد"},
                                      {"category_ids", {11, 12}},
                                      {"loyalty_tier", "gold"},
                                      {"channel", "bale"},
                                      {"body", "متن"}}));
    // No buyers: no last order to filter by.
    f.orderedWithinDays = QStringLiteral("30");
    // Setting the members directly corrects nothing, so 30 days and "non_buyers" stand side by
    // side until settle() takes the days back to "any".
    f.segment = QStringLiteral("non_buyers");
    f.settle();
    EXPECT_EQ(f.orderedWithinDays, QStringLiteral("any"));
}

TEST_F(BroadcastPageTest, TiersOfOneKeyMakeOneEntry)
{
    // Seven entries leave three. " gold " is trimmed and so meets the later "gold", "any" is taken
    // by the entry for no filter, an empty key is dropped even beside a slug, and the bare string
    // is no record. A slug stands in only where the key is missing, as for vip.
    const Json tiers = Json::array({Json{{"key", "bronze"}, {"name", "برنزی"}, {"percent", 3}},
                                    Json{{"key", " gold "}, {"name", "طلایی"}, {"percent", 8}},
                                    Json{{"key", "any"}, {"name", "همه"}},
                                    Json{{"key", ""}, {"slug", "ignored"}},
                                    Json{{"slug", "vip"}, {"percent", 12.5}},
                                    Json{{"key", "gold"}, {"name", "طلایی ویژه"}, {"percent", 9}},
                                    "broken"});
    const QList<BroadcastTier> usable = usableTiers(tiers);
    ASSERT_EQ(usable.size(), 3);
    EXPECT_EQ(usable[0].key, QStringLiteral("bronze"));
    EXPECT_EQ(usable[1].key, QStringLiteral("gold"));
    // The later gold entry gives the name and the percentage, 9 in place of 8, while the place in
    // the list stays that of the first one.
    EXPECT_EQ(usable[1].label, QStringLiteral("طلایی ویژه (9% کش\u200Cبک)"));
    // Without a name the key is the label, and a fractional percentage keeps its fraction.
    EXPECT_EQ(usable[2].label, QStringLiteral("vip (12.5% کش\u200Cبک)"));
}

TEST_F(BroadcastPageTest, TheAudienceLoadsPagedByTwentyAndFollowsTheFilters)
{
    TelegramBroadcastPage* page = openPage();
    ASSERT_TRUE(page->total().has_value());
    const qint64 all = *page->total();
    // More than 300 people guarantee that a second page of twenty exists for the steps below.
    EXPECT_GT(all, 300);
    EXPECT_EQ(page->audienceList()->records()->rowCount(), 20);
    EXPECT_EQ(page->countLabel()->text(), AppFormatters::integer(all) + QStringLiteral(" مخاطب"));
    EXPECT_TRUE(page->sendButton()->isEnabled());
    // The options: cities with counts, tiers deduplicated with the slug one.
    EXPECT_EQ(page->cityBox()->itemText(1).left(5), QStringLiteral("تهران"));
    // findData gives -1 for a missing entry and 0 would be the first one, "any"; above 0 means
    // that vip is there as a tier of its own.
    EXPECT_EQ(page->tierBox()->findData(QStringLiteral("vip")) > 0, true);
    EXPECT_EQ(page->tierBox()->count(), 5); // any, bronze, silver, gold, vip

    page->moreButton()->click();
    // The next page is added to the rows already shown, 20 + 20, and doesn't replace them.
    ASSERT_TRUE(waitUntil([&] { return page->audienceList()->records()->rowCount() == 40; }));
    ASSERT_TRUE(loaded(page));
    EXPECT_EQ(audienceReads().back().queryValue("page"), "2");
    EXPECT_EQ(audienceReads().back().queryValue("per_page"), "20");

    // A burst of changes is one request, for the filters at its end.
    clearRequests();
    // The three changes run without returning to the event loop, so they all land before the page
    // gets to send its request.
    page->changeFilters([](BroadcastFilters& f) { f.segment = QStringLiteral("buyers"); });
    page->changeFilters([](BroadcastFilters& f) { f.orderedWithinDays = QStringLiteral("90"); });
    page->changeFilters([](BroadcastFilters& f) { f.city = QStringLiteral("مشهد"); });
    // The old count is withdrawn at once, before any request goes out, and sending is blocked with
    // it: nobody can send to an audience whose size isn't known yet.
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("در حال شمارش…"));
    EXPECT_FALSE(page->sendButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !audienceReads().empty(); }));
    ASSERT_TRUE(loaded(page));
    ASSERT_EQ(audienceReads().size(), 1u);
    // Kept in a variable because audienceReads() returns a new vector; a reference into the
    // temporary would dangle on the next line.
    const auto reads = audienceReads();
    const auto& read = reads.front();
    EXPECT_EQ(read.queryValue("segment"), "buyers");
    EXPECT_EQ(read.queryValue("ordered_within_days"), "90");
    EXPECT_EQ(read.queryValue("city"), "مشهد");
    // Changed filters start again at the first page, although the second had been loaded before.
    EXPECT_EQ(read.queryValue("page"), "1");
    EXPECT_LT(*page->total(), all);
    EXPECT_LE(page->audienceList()->records()->rowCount(), 20);

    // "non_buyers" takes the last order back to any and disables it.
    page->segmentBox()->setCurrentIndex(page->segmentBox()->findData(QStringLiteral("non_buyers")));
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the test
    // emits it by hand to reach the page's handler.
    emit page->segmentBox()->activated(page->segmentBox()->currentIndex());
    EXPECT_EQ(page->filters().orderedWithinDays, QStringLiteral("any"));
    EXPECT_FALSE(page->lastOrderBox()->isEnabled());
    EXPECT_EQ(page->lastOrderBox()->currentData().toString(), QStringLiteral("any"));
    // One read came from the burst above and the second belongs to this change.
    ASSERT_TRUE(waitUntil([&] { return audienceReads().size() == 2; }));
    ASSERT_TRUE(loaded(page));
    page->changeFilters([](BroadcastFilters& f) { f.segment = QStringLiteral("all"); });
    EXPECT_TRUE(page->lastOrderBox()->isEnabled());
    ASSERT_TRUE(loaded(page));
}

TEST_F(BroadcastPageTest, OnlyTheAnswerForTheFiltersOnScreenCounts)
{
    TelegramBroadcastPage* page = openPage();
    // The answer for "buyers" is held; "non_buyers" is asked for meanwhile.
    auto held = primary->hold("GET", audiencePath, 1);
    page->changeFilters([](BroadcastFilters& f) { f.segment = QStringLiteral("buyers"); });
    // The "buyers" request must have reached the server before the filter changes again. Otherwise
    // the two changes could merge into one request, and there would be no late answer to test.
    ASSERT_TRUE(waitUntil([&] { return held->arrived() >= 1; }));
    clearRequests();
    page->changeFilters([](BroadcastFilters& f) { f.segment = QStringLiteral("non_buyers"); });
    // Looks for the segment by value instead of counting requests, so only a read for the new
    // filter ends the wait.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& r : audienceReads())
            if (r.queryValue("segment") == "non_buyers")
                return true;
        return false;
    }));
    // The held request is still out: wait for the page's own state only.
    ASSERT_TRUE(waitUntil([&] { return page->audienceState().hasContent() && !page->audienceState().isFetching(); }));
    // The number on screen while the older answer is still held; it must not move once that answer
    // is let go.
    const qint64 nonBuyers = *page->total();
    held->release();
    // Gives the late answer time to come through. Comparing straight after the release would pass
    // without it ever having arrived.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(*page->total(), nonBuyers);
    EXPECT_EQ(page->filters().segment, QStringLiteral("non_buyers"));
}

TEST_F(BroadcastPageTest, AfterAFailedLoadTheCountIsUnknownAndNothingCanBeSent)
{
    TelegramBroadcastPage* page = openPage();
    // Both servers fail alike, so the outcome is the same whichever of them the page asks.
    primary->script("GET", audiencePath, Reply::error(500, "شمارش ممکن نشد."));
    fallback->script("GET", audiencePath, Reply::error(500, "شمارش ممکن نشد."));
    page->changeFilters([](BroadcastFilters& f) { f.hasWallet = true; });
    ASSERT_TRUE(waitUntil([&] { return page->audienceState().hasError(); }));
    ASSERT_TRUE(settled(page));
    // The server's own message is shown word for word.
    EXPECT_EQ(page->audienceError()->text(), QStringLiteral("شمارش ممکن نشد."));
    EXPECT_FALSE(page->sendButton()->isEnabled());
    EXPECT_FALSE(page->bottomSendButton()->isEnabled());
    // The former count isn't left standing: after a failure the label says that the number is
    // unknown, and both send buttons are off.
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("تعداد مخاطب معلوم نیست"));

    // The error scripts are removed before the refresh, or it could run into the same failure
    // again.
    primary->clearScripts();
    fallback->clearScripts();
    page->refreshAll();
    ASSERT_TRUE(waitUntil([&] { return page->audienceState().hasContent(); }));
    ASSERT_TRUE(loaded(page));
    EXPECT_TRUE(page->sendButton()->isEnabled());
}

TEST_F(BroadcastPageTest, ATextIsSentAsJsonAndFollowedUntilDone)
{
    TelegramBroadcastPage* page = openPage();
    clearRequests();
    page->changeFilters([](BroadcastFilters& f) {
        f.segment = QStringLiteral("buyers");
        f.loyaltyTier = QStringLiteral("gold");
    });
    // Waits for a read made after the change as well as for content, since content alone may be
    // what the page had before.
    ASSERT_TRUE(waitUntil([&] { return !audienceReads().empty() && page->audienceState().hasContent(); }));
    ASSERT_TRUE(loaded(page));
    // The progress is scripted: running, then done.
    for (auto* server : {primary.get(), fallback.get()}) {
        // The id comes as 41.0, yet the progress must be asked for under 41; an id written with
        // its fraction would miss the script below.
        server->script("POST", sendPath,
                       Reply::json(Json{{"data", {{"id", 41.0}, {"status", "pending"}, {"sent", 0}, {"failed", 0}, {"total", 10}, {"body", "<b>سلام</b>"}}}}), 1);
        server->script("GET", "/channels/telegram/broadcasts/41",
                       Reply::json(Json{{"data", {{"id", 41}, {"status", "running"}, {"sent", 4}, {"failed", 1}, {"total", 10}, {"body", "<b>سلام</b>"}}}}), 1);
    }
    page->sendButton()->click();
    compose(QStringLiteral("<b>سلام</b>"));
    ASSERT_TRUE(waitForSnack(QStringLiteral("در صف ارسال قرار گرفت")));
    const Json body = lastBody("POST", sendPath);
    // The markup travels unchanged; only the view on the page turns it into plain text, as checked
    // further down.
    EXPECT_EQ(body["body"], "<b>سلام</b>");
    EXPECT_EQ(body["loyalty_tier"], "gold");
    EXPECT_EQ(body["segment"], "buyers");
    ASSERT_TRUE(waitUntil([&] { return page->statusLine()->text() == QStringLiteral("در حال ارسال"); }));
    EXPECT_EQ(page->progressLine()->text(), QStringLiteral("موفق: 4 · ناموفق: 1 · کل: 10"));
    // The bar counts in thousandths, and failed messages count as handled too: (4 + 1) / 10 gives
    // 500.
    EXPECT_EQ(page->progressBar()->value(), 500);
    EXPECT_EQ(page->bodyView()->plainText(), QStringLiteral("سلام"));
    EXPECT_TRUE(page->isPolling());
    // The closing answer: 9 sent and 1 failed of 10 fill the bar to 1000.
    for (auto* server : {primary.get(), fallback.get()})
        server->script("GET", "/channels/telegram/broadcasts/41",
                       Reply::json(Json{{"data", {{"id", 41}, {"status", "done"}, {"sent", 9}, {"failed", 1}, {"total", 10}}}}));
    // The wait is longer than usual because the new status shows only once the page polls again.
    ASSERT_TRUE(waitUntil([&] { return page->statusLine()->text() == QStringLiteral("تمام شد"); }, std::chrono::seconds(8)));
    EXPECT_FALSE(page->isPolling());
    EXPECT_EQ(page->progressBar()->value(), 1000);
    // The send went out once.
    size_t posts = 0;
    // A POST that one server refused isn't a second send, so only those that weren't refused are
    // counted.
    for (const auto& r : sent("POST", sendPath))
        posts += r.refused ? 0 : 1;
    EXPECT_EQ(posts, 1u);
}

TEST_F(BroadcastPageTest, ASendWithoutAnIdLeavesThePreviousBroadcastBehind)
{
    TelegramBroadcastPage* page = openPage();
    for (auto* server : {primary.get(), fallback.get()}) {
        // This answer is there for every poll of broadcast 41, so the old record could come back
        // at any moment if the page still asked for it.
        server->script("GET", "/channels/telegram/broadcasts/41",
                       Reply::json(Json{{"data", {{"id", 41}, {"status", "running"}, {"sent", 2}, {"total", 10}, {"body", "قبلی"}}}}));
        server->script("POST", sendPath, Reply::json(Json{{"data", {{"status", "pending"}, {"sent", 0}, {"total", 3}, {"body", "تازه"}}}}), 1);
    }
    // Follows a broadcast that is already running, without sending anything.
    page->follow(41);
    ASSERT_TRUE(waitUntil([&] { return page->statusLine()->text() == QStringLiteral("در حال ارسال"); }));
    // The next poll of the running broadcast is on its way while the new one is sent.
    auto poll = primary->hold("GET", "/channels/telegram/broadcasts/41", 1);
    // The poll has reached the server and is held there, so its answer will arrive after the new
    // send has been taken over.
    ASSERT_TRUE(waitUntil([&] { return poll->arrived() >= 1; }));
    page->sendButton()->click();
    compose(QStringLiteral("تازه"));
    ASSERT_TRUE(waitForSnack(QStringLiteral("در صف ارسال قرار گرفت")));
    // The new broadcast is on screen before the poll is let go; this order makes the old answer
    // the late one.
    ASSERT_TRUE(waitUntil([&] { return page->statusLine()->text() == QStringLiteral("در انتظار"); }));
    poll->release();
    ASSERT_TRUE(settled(page));
    // Without an id there is nothing to ask progress for, so polling stops though the status is
    // still pending.
    EXPECT_FALSE(page->isPolling());
    EXPECT_EQ(page->broadcast()["body"], "تازه");
    EXPECT_EQ(page->statusLine()->text(), QStringLiteral("در انتظار"));
    // The answer had no "failed" field; it reads as 0.
    EXPECT_EQ(page->progressLine()->text(), QStringLiteral("موفق: 0 · ناموفق: 0 · کل: 3"));

    // A refresh asks for nothing that would put the previous broadcast back.
    clearRequests();
    page->refreshAll();
    // The audience read proves that the refresh really ran. Only then does the absence of a
    // request for 41 mean anything.
    ASSERT_TRUE(waitUntil([&] { return !audienceReads().empty(); }));
    ASSERT_TRUE(loaded(page));
    EXPECT_TRUE(sent("GET", "/channels/telegram/broadcasts/41").empty());
    EXPECT_EQ(page->broadcast()["body"], "تازه");
}

TEST_F(BroadcastPageTest, APhotoGoesAsMultipartAndTheLocalBackendRunsItToTheEnd)
{
    TelegramBroadcastPage* page = openPage();
    clearRequests();
    page->changeFilters([](BroadcastFilters& f) {
        f.segment = QStringLiteral("buyers");
        f.city = QStringLiteral("تبریز");
    });
    ASSERT_TRUE(waitUntil([&] { return !audienceReads().empty() && page->audienceState().hasContent(); }));
    ASSERT_TRUE(loaded(page));
    // Remembered before the send, to compare with the number of recipients that the backend
    // reports at the end.
    const qint64 total = *page->total();
    // The button reads "queued" only once the send is out, not while the message is written.
    auto held = primary->hold("POST", sendPath, 1);
    page->sendButton()->click();
    compose(QStringLiteral("تخفیف ویژه"), QByteArray("\xFF\xD8jpeg", 6));
    // With the POST held at the server, the state in between stays still long enough to be
    // checked.
    ASSERT_TRUE(waitUntil([&] { return held->arrived() >= 1; }));
    EXPECT_EQ(page->sendButton()->text(), QStringLiteral("در صف…"));
    // The button stays off while the send is out, so a second click can't start another broadcast.
    EXPECT_FALSE(page->sendButton()->isEnabled());
    held->release();
    ASSERT_TRUE(waitUntil([&] { return page->broadcast().is_object(); }));
    const auto posts = sent("POST", sendPath);
    ASSERT_FALSE(posts.empty());
    const auto& parts = posts.back().parts;
    std::vector<std::string> names;
    for (const auto& part : parts) {
        names.push_back(part.name);
        if (part.name == "photo")
            EXPECT_EQ(part.filename, "message.jpg");
    }
    // The same order as the filters' text form with its body, followed by the photo. Tier, channel
    // and categories are unset and so have no part; the list also proves that the photo part,
    // whose file name is checked in the loop, is there.
    EXPECT_EQ(names, (std::vector<std::string>{"segment", "ordered_within_days", "abandoned_cart", "has_wallet", "city", "body", "photo"}));
    // No progress is scripted here: the local backend works through the broadcast by itself, hence
    // the long limit.
    ASSERT_TRUE(waitUntil([&] { return page->statusLine()->text() == QStringLiteral("تمام شد"); }, std::chrono::seconds(15)));
    EXPECT_EQ(page->broadcast()["total"], total);
    EXPECT_FALSE(page->isPolling());
}

TEST_F(BroadcastPageTest, ACancelledComposerSendsNothing)
{
    TelegramBroadcastPage* page = openPage();
    page->sendButton()->click();
    auto* composer = waitForOpen<CustomerMessageDialog>();
    ASSERT_NE(composer, nullptr);
    // Writing isn't sending: while the composer is open the button keeps its usual text.
    EXPECT_EQ(page->sendButton()->text(), QStringLiteral("نوشتن و ارسال"));
    EXPECT_TRUE(page->bottomSendButton()->text().startsWith(QStringLiteral("نوشتن و ارسال به ")));
    composer->cancelButton()->click();
    ASSERT_TRUE(settled(page));
    EXPECT_TRUE(sent("POST", sendPath).empty());
    EXPECT_TRUE(page->sendButton()->isEnabled());
    // isVisibleTo asks whether the card would show along with the page, so the result doesn't
    // depend on the window being on screen.
    EXPECT_FALSE(page->statusCard()->isVisibleTo(page));
}

TEST_F(BroadcastPageTest, StatusAndProgressOfARecord)
{
    // A total of 0 gives 0 and no division, even with 3 sent. 3 sent and 3 failed of 4 would be
    // 1.5 and stop at 1. "paused" has no wording of its own and is shown as it came, with 2 / 8 =
    // 0.25. A record without a status gets a dash.
    const struct
    {
        Json record;
        const char* status;
        double progress;
    } cases[] = {
        {Json{{"status", "pending"}, {"total", 0}, {"sent", 3}}, "در انتظار", 0},
        {Json{{"status", "failed"}, {"total", 4}, {"sent", 3}, {"failed", 3}}, "ناموفق", 1},
        {Json{{"status", "paused"}, {"total", 8}, {"sent", 2}}, "paused", 0.25},
        {Json{{"total", 8}}, "—", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.dump());
        EXPECT_EQ(TelegramBroadcastPage::statusText(c.record), QString::fromUtf8(c.status));
        EXPECT_DOUBLE_EQ(TelegramBroadcastPage::progressOf(c.record), c.progress);
    }
    // A name of blanks counts as no name, the phone is trimmed, and the missing number of orders
    // is shown as 0.
    const Json nameless{{"name", "  "}, {"phone", " 0912 "}, {"external_id", "5401"}};
    EXPECT_EQ(AudienceRowDelegate::titleOf(nameless), QStringLiteral("بدون نام"));
    // Read left to right, part after part, each label before its value (a
    // group's chat id keeps its sign); a Persian word comes out reversed here.
    const auto reversed = [](QString word) {
        std::reverse(word.begin(), word.end());
        return word;
    };
    const QString chat = reversed(QStringLiteral("چت"));
    const QString orders = reversed(QStringLiteral("سفارش"));
    EXPECT_EQ(test::visualOrder(AudienceRowDelegate::lineOf(nameless), Qt::LeftToRight),
              QStringLiteral("0912 · ") + chat + QStringLiteral(": 5401 · ") + orders + QStringLiteral(": 0"));
    // The spaces in the phone and the minus of the chat id are what right-to-left text would
    // reorder: the groups must stay 0912 345 6789 and the sign in front of its number.
    const Json group{{"name", "گروه"}, {"phone", "0912 345 6789"}, {"external_id", "-1001234"}, {"orders_count", 3}};
    EXPECT_EQ(test::visualOrder(AudienceRowDelegate::lineOf(group), Qt::LeftToRight),
              QStringLiteral("0912 345 6789 · ") + chat + QStringLiteral(": -1001234 · ") + orders + QStringLiteral(": 3"));
}

} // namespace
