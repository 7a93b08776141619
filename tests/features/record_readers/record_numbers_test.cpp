// The local backend's answers, and the same answers with every number in
// them replaced by ones no record should carry, through every record reader
// and formatter (the fuzz target's sweep): nothing crashes under the
// sanitizers, no reader hands out a value past its range and no formatter
// writes an exponent.
#include "../../../fuzz/record_sweep.h"

#include "support/backend.h"

#include <QStringList>

#include <cstdint>
#include <limits>
#include <vector>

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

// One record per list, with every key any of the list's records carries:
// each shape the answer has is read once (the fuzz target reads the lists
// record by record).
Json merged(Json into, const Json& from)
{
    if (into.is_object() && from.is_object()) {
        for (const auto& [key, item] : from.items())
            into[key] = into.contains(key) ? merged(std::move(into[key]), item) : item;
        return into;
    }
    if (into.is_array() && from.is_array()) {
        for (const Json& item : from)
            into.push_back(item);
        return into;
    }
    return into.is_null() ? from : into;
}

Json oneOfEach(const Json& value)
{
    if (value.is_array()) {
        if (value.empty())
            return value;
        Json record = value[0];
        for (std::size_t i = 1; i < value.size(); ++i)
            record = merged(std::move(record), value[i]);
        return Json::array({oneOfEach(record)});
    }
    if (value.is_object()) {
        Json copy = Json::object();
        for (const auto& [key, item] : value.items())
            copy[key] = oneOfEach(item);
        return copy;
    }
    return value;
}

// The numbers of the reader's table by what they break: a whole number past
// 2^63 (as a real or as an unsigned) or past any double's integer range; the
// same below zero; a fraction, a signed zero or a number as text. A pass
// gives each number of the answer one of a group, the next number the next
// one, so every field meets each kind and every value is read; the fuzz
// target tries every number everywhere.
struct NumberGroup
{
    std::vector<Json> values;
    bool text = false;
};

const NumberGroup& group(std::size_t i)
{
    static const NumberGroup groups[] = {
        {{Json(1e19), Json(9223372036854775808.0), Json(std::numeric_limits<std::uint64_t>::max()), Json(1e300)}},
        {{Json(-1e19), Json(-1e300)}},
        {{Json(2.5), Json("1e3"), Json(-0.0)}, true},
    };
    return groups[i];
}
constexpr std::size_t kGroups = 3;

void replaceNumbers(Json& value, const std::vector<Json>& by, std::size_t& next)
{
    if (value.is_number()) {
        value = by[next++ % by.size()];
        return;
    }
    if (value.is_structured()) {
        for (Json& child : value)
            replaceNumbers(child, by, next);
    }
}

Json withNumbers(Json document, const std::vector<Json>& by)
{
    std::size_t next = 0;
    replaceNumbers(document, by, next);
    return document;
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
        answer = oneOfEach(answer);
        record_sweep::sweep(answer, 1 << 20);
        for (std::size_t i = 0; i < kGroups; ++i) {
            const NumberGroup& numbers = group(i);
            SCOPED_TRACE(numbers.values.front().dump());
            record_sweep::sweep(withNumbers(answer, numbers.values), 1 << 20, numbers.text);
            ASSERT_TRUE(m_failures.isEmpty()) << m_failures.join(QStringLiteral("; ")).toStdString();
        }
    }
    EXPECT_EQ(read, int(std::size(kAnswers)));
}
