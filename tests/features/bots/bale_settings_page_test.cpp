/*
 * Exercises the hub page where sections of the Bale bot are shared with Telegram or kept as Bale's
 * own, and the plain JSON editor for a section given by key. The tests script answers on the
 * primary and fallback servers, open a page on the fixture's session, press its controls and
 * compare what it shows with the requests the servers recorded. Requests run asynchronously, so a
 * test waits for a mode, a snack or a settled page before asserting. The request log builds up
 * during a test and is cleared before the step whose traffic is judged.
 */
#include "features/bots/bale_settings_page.h"

#include "bots_fixture.h"
#include "features/bots/bots_routes.h"
#include "features/bots/telegram_support_page.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace orvanta;
using namespace orvanta::bots;
using devserver::Json;
using devserver::Reply;
using test::run;
using test::waitUntil;

namespace {

// The order is part of the expectation, as the hub's reads are compared with it item by item. Its
// length also tells when a second full round of reads is complete.
const char* const sectionOrder[] = {"payment", "menu", "texts", "keyboard", "home", "support", "notifications", "safir", "lock"};

// Adds to the fixture a view of the hub's traffic as bare section keys, so that tests can compare
// order and count directly.
class BaleHubTest : public test::BotsTest
{
protected:
    // The GETs of section modes that reached either server, in order.
    std::vector<std::string> modeReads() const
    {
        // Holds copies, so sorting here leaves the servers' own logs as they were.
        std::vector<devserver::RecordedRequest> all;
        for (const auto* server : {primary.get(), fallback.get()})
            for (const auto& r : server->requests())
                if (r.method == "GET" && r.path.rfind("/channels/bale/settings/", 0) == 0 && !r.refused)
                    all.push_back(r);
        // Each server keeps its own log, so joining them puts all of the primary's reads first.
        // Sorting by arrival restores the real order across both.
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.arrival < b.arrival; });
        std::vector<std::string> keys;
        for (const auto& r : all)
            keys.push_back(r.path.substr(std::string("/channels/bale/settings/").size()));
        // Keys with the prefix cut off: "/channels/bale/settings/menu" gives "menu". A key read
        // twice appears twice.
        return keys;
    }
};

TEST_F(BaleHubTest, ReadsTheNineModesInTurnAndShowsAMissingModeAsShared)
{
    // Support answers without a mode: shared.
    primary->script("GET", "/channels/bale/settings/support", Reply::json(Json{{"data", {{"data", Json::object()}}}}));
    // Drops whatever was logged before the hub opens, so the comparison below sees the hub's reads
    // alone.
    clearRequests();
    BaleSettingsPage* hub = open(new BaleSettingsPage(*session));
    // Comparing whole vectors catches a missing section, a wrong order and a repeated read alike.
    EXPECT_EQ(modeReads(), std::vector<std::string>(std::begin(sectionOrder), std::end(sectionOrder)));
    // Store 1's Bale bot keeps its menu and texts.
    for (const char* key : {"menu", "texts"}) {
        EXPECT_EQ(hub->modeOf(QString::fromLatin1(key)), QStringLiteral("own")) << key;
        EXPECT_FALSE(hub->shareSwitch(QString::fromLatin1(key))->isChecked());
        EXPECT_TRUE(hub->copyButton(QString::fromLatin1(key))->isVisibleTo(hub));
    }
    // Support is in this group because of the scripted answer above, which has no mode: a missing
    // mode must look the same as "shared".
    for (const char* key : {"payment", "keyboard", "home", "support", "notifications"}) {
        EXPECT_EQ(hub->modeOf(QString::fromLatin1(key)), QStringLiteral("shared")) << key;
        EXPECT_TRUE(hub->shareSwitch(QString::fromLatin1(key))->isChecked());
        // A shared section is neither copied nor edited from here.
        EXPECT_FALSE(hub->copyButton(QString::fromLatin1(key))->isVisibleTo(hub));
        EXPECT_FALSE(hub->editButton(QString::fromLatin1(key))->isVisibleTo(hub));
    }
    // The two sections always Bale's own have no switch, only their editor.
    for (const char* key : {"safir", "lock"}) {
        // A null switch is the hub's way to say that the section cannot be shared, so code that
        // loops over sections must check before using it.
        EXPECT_EQ(hub->shareSwitch(QString::fromLatin1(key)), nullptr);
        EXPECT_TRUE(hub->editButton(QString::fromLatin1(key))->isVisibleTo(hub));
    }
}

TEST_F(BaleHubTest, TheFirstFailedReadEndsTheLoad)
{
    // Both servers fail the same read, so the load cannot be rescued by the other one answering.
    primary->script("GET", "/channels/bale/settings/keyboard", Reply::error(500, "خواندن چیدمان ممکن نشد."));
    fallback->script("GET", "/channels/bale/settings/keyboard", Reply::error(500, "خواندن چیدمان ممکن نشد."));
    clearRequests();
    BaleSettingsPage* hub = open(new BaleSettingsPage(*session));
    EXPECT_TRUE(hub->state().hasError());
    EXPECT_EQ(hub->state().errorMessage(), QStringLiteral("خواندن چیدمان ممکن نشد."));
    const std::vector<std::string> reads = modeReads();
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was read.
    ASSERT_FALSE(reads.empty());
    // The last read is checked instead of the whole list, because the failing key may appear once
    // per server. What counts is that nothing follows it.
    EXPECT_EQ(reads.back(), "keyboard");
    for (const char* later : {"home", "support", "notifications", "safir", "lock"})
        EXPECT_EQ(std::count(reads.begin(), reads.end(), later), 0) << later;
}

// One hub goes through the whole cycle for support: shared, own, a refused change, two copies, and
// shared again. Each step starts from the mode the one before it left, so the steps cannot be
// reordered.
TEST_F(BaleHubTest, SwitchingAndCopyingFollowTheAnswersMode)
{
    BaleSettingsPage* hub = open(new BaleSettingsPage(*session));
    const QString support = QStringLiteral("support");
    // Off: the section becomes Bale's own; copy and edit appear.
    hub->shareSwitch(support)->click();
    // The click just starts the PUT. The mode changes when the answer is in, and the page must
    // then settle before the next click.
    ASSERT_TRUE(waitUntil([&] { return hub->modeOf(support) == QStringLiteral("own"); }));
    ASSERT_TRUE(settled(hub));
    // A switch sends the mode alone, without any section data.
    EXPECT_EQ(lastBody("PUT", "/channels/bale/settings/support"), Json({{"mode", "own"}}));
    EXPECT_TRUE(hub->copyButton(support)->isVisibleTo(hub));
    EXPECT_TRUE(hub->editButton(support)->isVisibleTo(hub));

    // A refusal keeps the mode shown.
    primary->script("PUT", "/channels/bale/settings/support", Reply::error(403, "اجازه ندارید."), 1);
    // The click itself ticks the switch, so after the refusal the page has to untick it again to
    // match the mode it kept.
    hub->shareSwitch(support)->click();
    ASSERT_TRUE(waitForSnack(QStringLiteral("اجازه ندارید.")));
    ASSERT_TRUE(settled(hub));
    EXPECT_EQ(hub->modeOf(support), QStringLiteral("own"));
    EXPECT_FALSE(hub->shareSwitch(support)->isChecked());

    // Copy: Telegram's support becomes Bale's own, told with the answer's words.
    hub->copyButton(support)->click();
    ASSERT_TRUE(waitForSnack(QStringLiteral("تنظیمات تلگرام در بله کپی شد.")));
    // Reads the section straight from the backend and not from the page, which proves that the
    // copy was stored there.
    const Json copied = run(session->api().get(QStringLiteral("/channels/bale/settings/support")));
    EXPECT_EQ(copied["data"]["mode"], "own");
    EXPECT_EQ(copied["data"]["data"]["telegram_username"], "naghsh_support");

    // A copy answer without a message says "کپی شد".
    primary->script("POST", "/channels/bale/settings/support/copy-from-telegram", Reply::json(Json{{"data", {{"mode", "own"}}}}), 1);
    // The mode is already "own" and stays so, which leaves the snack as the sign that this second
    // copy was answered.
    hub->copyButton(support)->click();
    ASSERT_TRUE(waitForSnack(QStringLiteral("کپی شد")));

    // On again: shared, and the row of copy and edit goes.
    hub->shareSwitch(support)->click();
    ASSERT_TRUE(waitUntil([&] { return hub->modeOf(support) == QStringLiteral("shared"); }));
    EXPECT_FALSE(hub->copyButton(support)->isVisibleTo(hub));
}

TEST_F(BaleHubTest, ComingBackFromAnEditorReadsTheModesAgain)
{
    // The edit button opens its editor through the route table, so the routes must be registered
    // before it is clicked.
    registerBotsRoutes();
    BaleSettingsPage* hub = open(new BaleSettingsPage(*session));
    const QString support = QStringLiteral("support");
    hub->shareSwitch(support)->click();
    ASSERT_TRUE(waitUntil([&] { return hub->modeOf(support) == QStringLiteral("own"); }));
    ASSERT_TRUE(settled(hub));
    clearRequests();
    hub->editButton(support)->click();
    TelegramSupportPage* editor = nullptr;
    // Until the editor is on top the cast gives null and the wait goes on. The assignment inside
    // the condition keeps the pointer for the checks below.
    ASSERT_TRUE(waitUntil([&] { return (editor = qobject_cast<TelegramSupportPage*>(navigator->currentPage())) != nullptr; }));
    EXPECT_TRUE(editor->isBale());
    ASSERT_TRUE(settled(editor));
    // The second clearing matters: the editor reads its section under the same prefix, and that
    // read would otherwise be counted among the hub's after the pop.
    clearRequests();
    navigator->pop();
    // Nine reads after the pop mean the hub went through all its sections again, not just the one
    // that was edited.
    ASSERT_TRUE(waitUntil([&] { return modeReads().size() == std::size(sectionOrder); }));
    ASSERT_TRUE(settled(hub));
    EXPECT_TRUE(hub->state().hasContent());
}

TEST_F(BaleHubTest, TheGenericEditorWritesAndRefusesAsItShould)
{
    // "extras" is not one of the hub's sections, so the editor has to work from the key alone. "z"
    // stands before "a" so that a writer which sorts keys would be noticed.
    primary->script("GET", "/channels/bale/settings/extras",
                    Reply::json(Json{{"data", {{"mode", "own"}, {"data", {{"z", 1}, {"a", {{"b", "بله"}}}}}}}}));
    fallback->script("GET", "/channels/bale/settings/extras",
                     Reply::json(Json{{"data", {{"mode", "own"}, {"data", {{"z", 1}, {"a", {{"b", "بله"}}}}}}}}));
    // This message differs from the page's own success text, so the "{}" case can tell which of
    // the two was shown.
    primary->script("PUT", "/channels/bale/settings/extras", Reply::json(Json{{"message", "از سرور"}}));
    auto* page = open(new BaleGenericSectionPage(*session, QStringLiteral("extras")));
    EXPECT_EQ(page->title(), QStringLiteral("extras"));
    // Two spaces, keys in their order, letters as they are.
    EXPECT_EQ(page->jsonField()->toPlainText(), QStringLiteral("{\n  \"z\": 1,\n  \"a\": {\n    \"b\": \"بله\"\n  }\n}"));
    EXPECT_TRUE(page->saveButton()->isEnabled());

    const struct
    {
        const char* typed;
        const char* refusal; // none: sent
    } cases[] = {{"[]", "JSON باید شیء باشد"}, {"\"text\"", "JSON باید شیء باشد"}, {"{\"a\": ", nullptr}, {"{}", nullptr}};
    // The case that is really sent comes last, so no earlier PUT can disturb the checks that
    // nothing was sent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Without this the wait below would end at once on the previous case's snack.
        snacks.clear();
        primary->clearRequests();
        page->jsonField()->setPlainText(QString::fromUtf8(c.typed));
        page->save();
        ASSERT_TRUE(waitUntil([&] { return !snacks.isEmpty(); }));
        ASSERT_TRUE(settled(page));
        if (c.refusal) {
            EXPECT_EQ(snacks.front(), QString::fromUtf8(c.refusal));
            EXPECT_TRUE(sent("PUT", "/channels/bale/settings/extras").empty());
        } else if (std::string(c.typed) == "{}") {
            // The page's own words, not the answer's.
            EXPECT_EQ(snacks.front(), QStringLiteral("ذخیره شد"));
            // The typed object goes under "data" next to the mode; an empty object is valid and is
            // sent as it is.
            EXPECT_EQ(lastBody("PUT", "/channels/bale/settings/extras"), Json({{"mode", "own"}, {"data", Json::object()}}));
        } else {
            // Invalid JSON: the parser's words; nothing sent; the text stays.
            EXPECT_TRUE(snacks.front().startsWith(QStringLiteral("JSON نامعتبر است: ")));
            EXPECT_TRUE(sent("PUT", "/channels/bale/settings/extras").empty());
            EXPECT_EQ(page->jsonField()->toPlainText(), QString::fromUtf8(c.typed));
        }
    }
}

TEST_F(BaleHubTest, AGenericSectionSharedWithTelegramIsReadOnly)
{
    // The answer has a mode but no data, which the editor must show as an empty object and not as
    // an empty field.
    primary->script("GET", "/channels/bale/settings/extras", Reply::json(Json{{"data", {{"mode", "shared"}}}}));
    fallback->script("GET", "/channels/bale/settings/extras", Reply::json(Json{{"data", {{"mode", "shared"}}}}));
    auto* page = open(new BaleGenericSectionPage(*session, QStringLiteral("extras")));
    EXPECT_EQ(page->mode(), QStringLiteral("shared"));
    EXPECT_EQ(page->jsonField()->toPlainText(), QStringLiteral("{}"));
    EXPECT_FALSE(page->jsonField()->isEnabled());
    EXPECT_FALSE(page->saveButton()->isEnabled());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("modeLine"))->text(), QStringLiteral("mode: shared"));
}

} // namespace
