/*
 * Tests the sheet that finds another customer record and links it to a given customer, first alone
 * and then opened from the customer page. Choosing a channel starts the search, the rows it brings
 * feed the selection, and the selection enables the link button. The sheet's own tests check that
 * chain together with the query sent; the last test follows the link request to the page's reload
 * and, on a second try, to the refusal's message.
 */
#include "features/customers/link_identity_sheet.h"

#include "features/customers/customer_page_fixture.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"

using namespace orvanta::customers;

using namespace orvanta;
using devserver::Json;
using devserver::Reply;

namespace {

class LinkIdentitySheetTest : public test::PageTest
{
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        signIn();
        sheet = new LinkIdentitySheet(*session, 11, root.get());
        sheet->resize(500, 600);
        sheet->show();
    }

    void TearDown() override
    {
        // The sheet goes first, so that requests still out have to finish without it, and the wait
        // then covers them.
        delete sheet;
        EXPECT_TRUE(waitForIdle());
        PageTest::TearDown();
    }

    // Gives the latest request's parameters as a map, so that tests compare names and values
    // without their order. It is empty when nothing was sent.
    QMap<QString, QString> lastQuery() const
    {
        const auto requests = sentToEither("/customers");
        QMap<QString, QString> query;
        if (!requests.empty()) {
            for (const auto& [key, value] : requests.back().query)
                query.insert(QString::fromStdString(key), QString::fromStdString(value));
        }
        return query;
    }

    // The latest search is shown (an older answer may still be held).
    void loaded() { ASSERT_TRUE(test::waitUntil([&] { return !sheet->isSearchPending() && !loading(); })); }
    void settle()
    {
        loaded();
        ASSERT_TRUE(waitForIdle());
    }
    // The class is matched by its qualified name at run time, and a missing state widget counts as
    // not loading.
    bool loading() const { return sheet->list()->stateWidget() && sheet->list()->stateWidget()->inherits("orvanta::AppLoading"); }

    static Json rows(std::initializer_list<long long> ids)
    {
        Json data = Json::array();
        for (long long id : ids)
            data.push_back(Json{{"id", id}, {"name", "م"}, {"channel", "bale"}});
        // The answer declares its one page the last, so the list has no reason to ask for more.
        return Json{{"data", data}, {"last_page", 1}};
    }

    LinkIdentitySheet* sheet = nullptr;
};

TEST_F(LinkIdentitySheetTest, NothingBeforeAChannel)
{
    ASSERT_TRUE(waitForIdle());
    EXPECT_FALSE(sheet->searchField()->isEnabled());
    EXPECT_TRUE(sheet->findChild<QLabel*>(QStringLiteral("identityHint"))->isVisibleTo(sheet));
    EXPECT_FALSE(sheet->linkButton()->isEnabled());
    EXPECT_TRUE(sentToEither("/customers").empty());
}

TEST_F(LinkIdentitySheetTest, QueryExcludesTheShownCustomerAndSelectionFollowsTheRows)
{
    sheet->selectChannel(QStringLiteral("instagram"));
    settle();
    EXPECT_EQ(lastQuery(), (QMap<QString, QString>{{"page", "1"}, {"per_page", "20"}, {"channel", "instagram"}, {"exclude_customer_id", "11"}}));
    ASSERT_FALSE(sheet->rows().empty());
    for (const Json& row : sheet->rows())
        EXPECT_NE(row["id"], 11);

    primary->script("GET", "/customers", Reply::json(rows({15, 16})), 1);
    sheet->selectChannel(QStringLiteral("bale"));
    settle();
    // The choice is made by id, not by position: the next answer puts 15 second, after 16, and it
    // must still be selected.
    sheet->list()->records()->setSelectedIds({15});
    EXPECT_TRUE(sheet->linkButton()->isEnabled());

    // A new first page that still holds the choice keeps it; one without it clears it.
    primary->script("GET", "/customers", Reply::json(rows({16, 15})), 1);
    sheet->searchField()->setText(QStringLiteral("۱۵"));
    settle();
    // The search text is typed in Persian digits and sent in ASCII digits.
    EXPECT_EQ(lastQuery().value(QStringLiteral("q")), QStringLiteral("15"));
    EXPECT_EQ(sheet->selectedId(), 15);
    primary->script("GET", "/customers", Reply::json(rows({16})), 1);
    sheet->clearSearch();
    EXPECT_FALSE(sheet->isSearchPending());
    settle();
    EXPECT_FALSE(lastQuery().contains(QStringLiteral("q")));
    EXPECT_FALSE(sheet->selectedId());
    EXPECT_FALSE(sheet->linkButton()->isEnabled());

    // The chosen chip again changes nothing.
    const size_t before = sentToEither("/customers").size();
    sheet->selectChannel(QStringLiteral("bale"));
    EXPECT_EQ(sentToEither("/customers").size(), before);
}

TEST_F(LinkIdentitySheetTest, AnEarlierChannelsLateAnswerIsDropped)
{
    primary->script("GET", "/customers", Reply::json(rows({999})), 1);
    auto first = primary->hold("GET", "/customers");
    sheet->selectChannel(QStringLiteral("telegram"));
    // The second channel is chosen after the first search has arrived at the backend, so the held
    // answer surely belongs to the first channel.
    ASSERT_TRUE(test::waitUntil([&] { return first->arrived() == 1; }));
    primary->script("GET", "/customers", Reply::json(rows({21, 22})), 1);
    sheet->selectChannel(QStringLiteral("bale"));
    // loaded() is used here because settle() would also wait for the held request, which is
    // released below.
    loaded();
    first->release();
    ASSERT_TRUE(waitForIdle());
    ASSERT_EQ(sheet->rows().size(), 2u);
    EXPECT_EQ(sheet->rows()[0]["id"], 21);
    EXPECT_EQ(sheet->channel(), QStringLiteral("bale"));
}

using IdentityLinkTest = test::CustomerPageTest;

TEST_F(IdentityLinkTest, TheChosenIdentityIsLinkedAndTheRefusalTold)
{
    open(12);
    const size_t loads = gets(12);
    find<QPushButton>("linkIdentityButton")->click();
    LinkIdentitySheet* sheet = nullptr;
    // The sheet is not looked for under the page: it is searched for under the top-level windows
    // until it exists.
    ASSERT_TRUE(test::waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = w->findChild<LinkIdentitySheet*>())
                sheet = s;
        return sheet != nullptr;
    }));
    sheet->selectChannel(QStringLiteral("bale"));
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->rows().empty(); }));
    sheet->list()->records()->setSelectedIds({14});
    sheet->linkButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return sent("/customers/12/link") == 1; }));
    EXPECT_EQ(sentToEither("/customers/12/link")[0].json(), (Json{{"customer_id", 14}}));
    // A successful link makes the page read the customer once more, and the second identity line
    // is checked after that read.
    ASSERT_TRUE(test::waitUntil([&] { return gets(12) == loads + 1; }));
    settle();
    EXPECT_EQ(page->findChildren<QLabel*>(QStringLiteral("identityLine")).size(), 2);

    // Linking the same record again is refused by the backend, and said so.
    clearSent();
    find<QPushButton>("linkIdentityButton")->click();
    sheet = nullptr;
    // The first sheet may still exist after it closed, so this search accepts a visible one alone.
    ASSERT_TRUE(test::waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = w->findChild<LinkIdentitySheet*>(); s && s->isVisible())
                sheet = s;
        return sheet != nullptr;
    }));
    // The row is scripted so that record 14 is offered although it is already linked.
    primary->script("GET", "/customers", Reply::json(Json{{"data", Json::array({Json{{"id", 14}, {"channel", "bale"}}})}}), 1);
    sheet->selectChannel(QStringLiteral("bale"));
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->rows().empty(); }));
    sheet->list()->records()->setSelectedIds({14});
    // Messages left from the first link are cleared so that the refusal need not wait behind them.
    snackBars->clearQueue();
    snackBars->hideCurrent();
    sheet->linkButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snackBars->lastShown() == QStringLiteral("این هویت قبلاً وصل شده است."); }));
}

} // namespace
