// The local backend's answers, and the same answers with every number in
// them replaced by one no record should carry, through every record reader
// and formatter (the fuzz target's sweep): nothing crashes under the
// sanitizers, no reader hands out a value past its range and no formatter
// writes an exponent.
#include "../../../fuzz/record_sweep.h"

#include "support/backend.h"

#include <QStringList>

#include <cstdint>
#include <limits>

using namespace orvanta;
using namespace orvanta::test;

namespace {

class RecordNumbersTest : public BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        const Json phone{{"phone", "09120000001"}};
        run(api->post(QStringLiteral("/auth/otp/send"), phone, false));
        const Json signedIn =
            run(api->post(QStringLiteral("/auth/otp/verify"), Json{{"phone", "09120000001"}, {"code", "12345"}}, false));
        run(api->setToken(json::text(signedIn, "token")));
        run(api->setStoreId(1));
        record_sweep::setFailureHandler([this](const char* what) { m_failures << QString::fromLatin1(what); });
    }

    void TearDown() override
    {
        record_sweep::setFailureHandler([](const char*) { __builtin_trap(); });
        BackendTest::TearDown();
    }

    QStringList m_failures;
};

// What the pages read, as the local backend answers it.
const char* const kAnswers[] = {
    "/auth/me", "/stores/current", "/dashboard/summary", "/dashboard/summary?period=30d", "/orders", "/orders/1004",
    "/products", "/products/110", "/categories", "/customers", "/customers/1300", "/discount-codes", "/discount-codes/6",
    "/discount-codes/report", "/stocks", "/stocks/low-stock", "/stocks/movements", "/stocks/reports/sales-by-channel",
    "/warehouses", "/support/tickets", "/support/tickets/12", "/platform/tickets", "/platform/tickets/3",
    "/stores/current/members", "/stores/current/invitations", "/todos/lists", "/todos/items", "/activity-logs",
    "/sms-wallet", "/sms-wallet/transactions", "/sms-wallet/topups", "/sms-wallet/campaigns", "/channels",
    "/channels/instagram/automation-status", "/channels/instagram/self-serve", "/channel-posts", "/sync-logs",
    "/store/info", "/store/payment", "/store/loyalty", "/store/loyalty/analytics", "/shipping/settings",
    "/order-invoice/settings", "/shipping-label/settings", "/coo/briefings/1", "/coo/briefings/2", "/integrations", "/faq",
};

// A list's first few items: the rest are records of the same kind (the fuzz
// target goes through all of them).
Json firstItems(const Json& value)
{
    if (value.is_array()) {
        Json some = Json::array();
        for (std::size_t i = 0; i < value.size() && i < 2; ++i)
            some.push_back(firstItems(value[i]));
        return some;
    }
    if (value.is_object()) {
        Json copy = Json::object();
        for (const auto& [key, item] : value.items())
            copy[key] = firstItems(item);
        return copy;
    }
    return value;
}

} // namespace

TEST_F(RecordNumbersTest, EveryNumberOfTheSampleAnswersThroughEveryReader)
{
    int read = 0;
    for (const char* path : kAnswers) {
        SCOPED_TRACE(path);
        const QString full = QString::fromLatin1(path);
        const qsizetype query = full.indexOf(u'?');
        GetOptions options;
        if (query >= 0) {
            const QStringList pair = full.mid(query + 1).split(u'=');
            options.query = Query{{pair.value(0), pair.value(1)}};
        }
        Json answer;
        try {
            answer = run(api->get(full.left(query < 0 ? full.size() : query), options));
        } catch (const ApiException& e) {
            ADD_FAILURE() << "the local backend did not answer: " << e.message().toStdString();
            continue;
        }
        ++read;
        answer = firstItems(answer);
        record_sweep::sweep(answer, 1 << 20);
        // The numbers of the reader's table; the fuzz target tries them all and more.
        const Json numbers[] = {Json(1e19),  Json(-1e19), Json(1e300), Json(-1e300), Json(9223372036854775808.0),
                                Json(std::numeric_limits<std::uint64_t>::max()), Json(-0.0), Json(2.5), Json("1e3")};
        for (const Json& number : numbers) {
            SCOPED_TRACE(number.dump());
            record_sweep::sweep(record_sweep::withEveryNumber(answer, number), 1 << 20, number.is_string());
            ASSERT_TRUE(m_failures.isEmpty()) << m_failures.join(QStringLiteral("; ")).toStdString();
        }
    }
    EXPECT_EQ(read, int(std::size(kAnswers)));
}
