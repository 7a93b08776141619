// The generated sample of a few hundred orders, and the orders a customer's
// checkout adds while the server runs.
#include "order_samples.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace orvanta::devserver {

namespace {

// Builds made-up orders as JSON and appends them to the server's data, in bulk for each of two
// stores at seeding or one at a time on demand. Both ways end in the same builder, which draws
// channel, payment, status and goods from a seeded number stream but takes the buyer from the
// order's id and the store's own customers. Both hold the server's mutex from reading the
// customers until the orders are stored, because the buyer list points into that shared data.
constexpr int generatedForStore1 = 300;
// Ids run from 1006 to 1305 for store 1 and from 2004 to 2083 for store 2. With more than 998
// orders store 1 would reach id 2004, and the seeding would then take store 2's sample for already
// present and leave it out.
constexpr int generatedForStore2 = 80;

std::string isoAt(std::time_t when)
{
    std::tm utc{};
    // gmtime_r fills this call's own struct; gmtime would share one between threads.
    gmtime_r(&when, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

// A small deterministic generator: the same sample on every start.
struct Sequence
{
    // Each draw moves this on, so one more or one fewer draw anywhere changes every value drawn
    // after it, in the following orders too.
    unsigned long long state;
    unsigned next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat after short cycles, so only the upper 31 are
        // handed out.
        return unsigned(state >> 33);
    }
    // Gives 0 to n - 1; n must be positive, as zero would divide by zero.
    int below(int n) { return int(next() % unsigned(n)); }
    template<typename T, size_t N>
    const T& pick(const T (&items)[N])
    {
        return items[below(int(N))];
    }
};

struct Person
{
    const char* name;
    const char* phone;
    const char* address;
    const char* postalCode;
};

const Person people[] = {
    {"مریم کاظمی", "09121110001", "تهران، خیابان ولیعصر، کوچه نسترن، پلاک ۱۲", "1415893311"},
    {"علی رضایی", "09122220002", "اصفهان، خیابان چهارباغ بالا، مجتمع پارک، واحد ۴", "8174673111"},
    {"زهرا محمدی", "09133330003", "شیراز، بلوار زند، کوچه ۱۴، پلاک ۷", "7134845511"},
    {"حسین کریمی", "09144440004", "تبریز، خیابان امام، کوی گلستان، پلاک ۳", "5166614711"},
    {"فاطمه حسینی", "09155550005", "مشهد، بلوار وکیل‌آباد، نبش وکیل ۱۲", "9188917711"},
    {"رضا موسوی", "09166660006", "اهواز، کیانپارس، خیابان ۵ غربی، پلاک ۲۰", "6155689911"},
    {"نرگس جعفری", "09177770007", "رشت، خیابان معلم، کوچه یاس، پلاک ۹", "4144635511"},
    {"محمد صادقی", "09188880008", "کرج، عظیمیه، میدان مهران، پلاک ۵۱", "3156643311"},
    {"سارا نوری", "09199990009", "قم، بلوار امین، کوچه ۲۴، پلاک ۶", "3715688811"},
    {"امیر قاسمی", "09351230010", "یزد، خیابان کاشانی، کوچه ۳، پلاک ۱۸", "8916913311"},
    {"لیلا احمدی", "09362340011", "کرمان، بلوار جمهوری، کوچه ۱۷، پلاک ۴", "7619713511"},
    {"مهدی یزدانی", "09373450012", "همدان، خیابان بوعلی، کوچه ارم، پلاک ۲", "6517838611"},
    {"الهام شریفی", "09384560013", "ساری، خیابان فرهنگ، کوچه ۸، پلاک ۳۳", "4816683111"},
    {"بهنام طاهری", "09395670014", "اراک، خیابان شهید بهشتی، پلاک ۱۱۰", "3813734511"},
    {"شیما رحیمی", "09016780015", "قزوین، خیابان نوروزیان، کوچه ۵، پلاک ۱", "3414863311"},
    {"کامران فرهادی", "09027890016", "کرمانشاه، خیابان ۲۲ بهمن، پلاک ۴۰", "6715847711"},
};

struct Product
{
    const char* title;
    const char* sku;
    long long price;
    const char* option;
    const char* value;
};

const Product products[] = {
    {"تابلو مینیاتور اصفهان", "MIN-ESF-01", 1850000, "اندازه", "۳۰×۴۰"},
    {"قلمدان خاتم", "KHT-QL-01", 2400000, "", ""},
    {"کاسه سفالی لالجین", "SFL-KS-02", 420000, "رنگ", "فیروزه‌ای"},
    {"رومیزی ترمه", "TRM-RM-03", 980000, "اندازه", "۱۲۰×۸۰"},
    {"جعبه جواهر منبت", "MNB-JB-04", 1250000, "", ""},
    {"گلدان میناکاری", "MNA-GL-05", 1650000, "اندازه", "متوسط"},
    {"بشقاب قلمزنی مس", "MES-BS-06", 2150000, "", ""},
    {"شال ابریشم", "ABR-SH-07", 760000, "رنگ", "لاجوردی"},
    {"کیف چرم دست‌دوز", "CHR-KF-08", 1390000, "رنگ", "قهوه‌ای"},
    {"زیرلیوانی گلیم", "GLM-ZL-09", 180000, "تعداد", "۶ عددی"},
};

// A repeated entry is a weight: telegram and instagram come up two times in seven, the others
// once.
const char* const channels[] = {"telegram", "telegram", "instagram", "instagram", "bale", "wordpress", "manual"};
// makeOrder compares two of these names literally to set the shipping cost, so a changed spelling
// has to be changed there too.
const char* const shippingMethods[] = {"پست پیشتاز", "پست سفارشی", "تیپاکس", "پیک تهران", "پسکرایه"};

// The status of a generated order: the newest are still open, older ones mostly done.
const char* statusFor(Sequence& seq, int ageDays)
{
    // One roll whatever the age, so moving the percentages below leaves the other draws as they
    // are. Under two days nothing is fulfilled yet: a roll of 50 is "confirmed" there, but
    // "fulfilled" for any older order.
    const int roll = seq.below(100);
    if (ageDays < 2)
        return roll < 45 ? "pending" : roll < 70 ? "confirmed" : roll < 92 ? "paid" : "cancelled";
    if (ageDays < 10)
        return roll < 12 ? "pending" : roll < 25 ? "confirmed" : roll < 45 ? "paid" : roll < 90 ? "fulfilled" : "cancelled";
    return roll < 3 ? "pending" : roll < 6 ? "confirmed" : roll < 12 ? "paid" : roll < 88 ? "fulfilled" : "cancelled";
}

// Every branch draws exactly once, so the channel does not shift the rest of the sequence.
// Telegram and instagram fall through to the last one: six in ten card_to_card, two shetab, two
// cod.
const char* paymentFor(Sequence& seq, const std::string& channel)
{
    if (channel == "wordpress")
        return seq.below(3) == 0 ? "cod" : "zarinpal";
    if (channel == "bale")
        return seq.below(2) == 0 ? "bale_wallet" : "card_to_card";
    if (channel == "manual")
        return seq.below(2) == 0 ? "cod" : "card_to_card";
    const int roll = seq.below(10);
    return roll < 6 ? "card_to_card" : roll < 8 ? "shetab" : "cod";
}

// A store's sample customers who buy, each weighed by how often they are
// meant to: the hand-written ones keep their hand-written orders and the
// ones without a name or a mobile stay contacts who never bought.
struct Buyers
{
    // Borrowed from the server's data: valid only while the customers array is unchanged, so use
    // them under the same lock they were collected under.
    std::vector<const Json*> customers;
    // Same length as customers. Weights 3, 1 and 2 are kept as 3, 4 and 6.
    std::vector<long long> reach; // running sum of the weights
};

Buyers buyersOf(const Json& data, long long storeId)
{
    Buyers buyers;
    // Pointers into the data itself, never into a copy.
    if (!data.contains("customers") || !data["customers"].is_array())
        return buyers;
    for (const Json& customer : data["customers"]) {
        const long long weight = idOf(customer.value("orders_count", Json())).value_or(0);
        // An id that is missing or unreadable fails these tests as well. Requiring strings for
        // name and phone matters later: makeOrder reads both as strings, which throws on any other
        // type. Weights above zero keep the running sum strictly rising and its last value usable
        // as a divisor.
        if (idOf(customer.value("store_id", Json())) != storeId || idOf(customer.value("id", Json())).value_or(0) < 1000 || weight <= 0
            || !customer.value("name", Json()).is_string() || !customer.value("phone", Json()).is_string())
            continue;
        buyers.customers.push_back(&customer);
        buyers.reach.push_back((buyers.reach.empty() ? 0 : buyers.reach.back()) + weight);
    }
    return buyers;
}

// The buyer of an order, from its id alone, so that the rest of the sample
// does not move when the buyers change.
const Json* buyerOf(const Buyers& buyers, long long orderId)
{
    // Also keeps reach.back() below from being read on an empty list.
    if (buyers.customers.empty())
        return nullptr;
    // Mixes the bits of the id so that consecutive orders land on unrelated buyers.
    unsigned long long x = static_cast<unsigned long long>(orderId) + 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    x ^= x >> 31;
    const long long at = static_cast<long long>(x % static_cast<unsigned long long>(buyers.reach.back()));
    // Finds the first sum greater than the draw. With sums 3, 4 and 6, draws 0 to 2 give the first
    // customer, 3 the second, 4 and 5 the third. The draw stays below the last sum, so the search
    // never ends past the list.
    const auto found = std::upper_bound(buyers.reach.begin(), buyers.reach.end(), at);
    return buyers.customers[static_cast<size_t>(found - buyers.reach.begin())];
}

Json makeOrder(Sequence& seq, long long id, long long storeId, std::time_t createdAt, int ageDays, const Buyers& buyers)
{
    // Has to stay a reference into people: the fallback customer id is worked out from its
    // address.
    const Person& person = seq.pick(people);
    const std::string channel = seq.pick(channels);
    const std::string payment = paymentFor(seq, channel);
    const std::string status = statusFor(seq, ageDays);
    const std::string method = seq.pick(shippingMethods);
    // Follows the shipping method alone; the payment method can be "cod" while this is false.
    const bool cod = method == "پسکرایه";

    Json items = Json::array();
    long long subtotal = 0;
    const int lines = 1 + seq.below(3);
    for (int i = 0; i < lines; ++i) {
        const Product& product = seq.pick(products);
        // Three lines in four hold a single piece; the fourth gets one to three.
        const int quantity = 1 + (seq.below(4) == 0 ? seq.below(3) : 0);
        Json attributes = Json::object();
        if (*product.option)
            attributes[product.option] = product.value;
        items.push_back(Json{{"title", product.title},
                             {"image_url", nullptr},
                             {"quantity", quantity},
                             {"unit_price", product.price},
                             {"attributes_json", attributes},
                             {"variant", Json{{"sku", product.sku}}},
                             {"warehouse", Json{{"name", "انبار مرکزی"}}},
                             {"line_total", product.price * quantity}});
        subtotal += product.price * quantity;
    }
    // Only the methods without a fixed cost draw here, one in five of them shipping free.
    const long long shipping = cod ? 0 : method == std::string("پیک تهران") ? 120000 : seq.below(5) == 0 ? 0 : 95000;
    // Smaller than the cheapest product (180000), which keeps every total positive.
    const long long discount = seq.below(8) == 0 ? 100000 : 0;

    // Without sample customers (a bare seed) the order names one of its own people.
    const Json* buyer = buyerOf(buyers, id);
    // Without a buyer the id is 100 plus the person's place in the list, 100 to 115, clear of the
    // sample customers, whose ids start at 1000. Even with a buyer, the address and postal code
    // further down remain the drawn person's.
    const long long customerId = buyer ? idOf(buyer->value("id", Json())).value_or(0) : 100 + (&person - people);
    const std::string name = buyer ? buyer->value("name", std::string()) : std::string(person.name);
    const std::string phone = buyer ? buyer->value("phone", std::string()) : std::string(person.phone);
    // Derived from the customer, so one customer keeps the same external id across orders: 100
    // gives 540003700.
    const std::string externalId = channel == "manual" ? "" : std::to_string(540000000 + customerId * 37);
    Json meta = Json{{"recipient_name", name}, {"recipient_phone", phone}};
    if (channel == "wordpress")
        meta["wc_order_number"] = std::to_string(1400 + id % 1000);
    if (payment == "shetab")
        meta["shetab_verify_id"] = 70000 + id;

    Json order = Json::object();
    order["id"] = id;
    order["store_id"] = storeId;
    order["status"] = status;
    order["channel"] = channel;
    order["external_id"] = channel == "wordpress" ? Json(std::to_string(900 + id % 1000)) : Json(externalId);
    order["payment_method"] = payment;
    order["payment_meta"] = meta;
    order["currency"] = "IRT";
    order["subtotal"] = subtotal;
    order["discount_amount"] = discount;
    order["discount_code"] = discount ? Json("NOWRUZ") : Json();
    order["shipping_amount"] = shipping;
    order["shipping_method_name"] = method;
    order["is_cod"] = cod;
    order["cost_type"] = cod ? "cod" : "prepaid";
    order["total"] = subtotal - discount + shipping;
    order["created_at"] = isoAt(createdAt);
    order["updated_at"] = isoAt(createdAt + 3600);
    order["customer"] = Json{{"id", customerId},
                             {"name", name},
                             {"phone", phone},
                             {"external_id", externalId},
                             {"channel", channel}};
    order["shipping_address"] = person.address;
    order["postal_code"] = person.postalCode;
    // Twenty digits, distinct for each id: order 1006 gets 23654001230007966514. The tracking
    // message below reads this field back, so it must be set first.
    order["tracking_code"] = status == "fulfilled" && !cod ? Json("2365400" + std::to_string(1230000000000LL + id * 7919)) : Json();
    order["items"] = items;
    // The stock reservation follows the status: held while the order is open, used up once
    // fulfilled, given back when cancelled.
    Json reservations = Json::array();
    if (status == "pending" || status == "confirmed" || status == "paid")
        reservations.push_back(Json{{"status", "active"}});
    else if (status == "fulfilled")
        reservations.push_back(Json{{"status", "consumed"}});
    else
        reservations.push_back(Json{{"status", "released"}});
    order["reservations"] = reservations;
    if (payment == "card_to_card" && status != "pending" && status != "cancelled")
        order["receipt_url"] = "/media/receipts/" + std::to_string(id) + ".jpg";
    order["customer_note"] = seq.below(6) == 0 ? Json("لطفاً کادوپیچ شود.") : Json();
    order["admin_notes"] = Json();
    order["notes"] = Json();
    Json messages = Json::array();
    if (isChatChannel(channel) && (status == "confirmed" || status == "paid" || status == "fulfilled"))
        messages.push_back(Json{{"kind", "status_confirmed"}, {"delivered", true}, {"at", isoAt(createdAt + 1800)}, {"has_photo", false},
                                {"body", "سفارش شما <b>تأیید شد</b>. سپاس از خرید شما."}});
    // The null test keeps get<std::string>() from throwing on fulfilled orders without a code.
    // Instagram orders eight days old or more show this message as undelivered.
    if (isChatChannel(channel) && status == "fulfilled" && !order["tracking_code"].is_null())
        messages.push_back(Json{{"kind", "tracking"}, {"delivered", channel != "instagram" || ageDays < 8}, {"at", isoAt(createdAt + 86400)},
                                {"has_photo", false},
                                {"body", "مرسوله شما ارسال شد. کد رهگیری: <code>" + order["tracking_code"].get<std::string>() + "</code>"}});
    order["staff_messages"] = messages;
    return order;
}

void generateOrders(Json& orders, const Buyers& buyers, long long storeId, long long firstId, int count, unsigned long long seed)
{
    Sequence seq{seed};
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // Oldest first: ids grow with time, spread over about five months.
    for (int i = 0; i < count; ++i) {
        const int fromEnd = count - 1 - i;
        // For 300 orders the step is 43200 s, half a day; for 80 it is 45 hours. The random part
        // stays under 3000 s, less than a step, so ids and times rise together. The newest order
        // is 30 to 80 minutes old.
        const std::time_t createdAt = now - 1800 - std::time_t(fromEnd) * (150 * 86400 / count) - seq.below(3000);
        orders.push_back(makeOrder(seq, firstId + i, storeId, createdAt, int((now - createdAt) / 86400), buyers));
    }
}

bool hasId(const Json& orders, long long id)
{
    return std::any_of(orders.begin(), orders.end(),
                       [&](const Json& o) { return o.is_object() && idOf(o.value("id", Json())) == id; });
}

} // namespace

bool isChatChannel(const std::string& channel)
{
    return channel == "telegram" || channel == "bale" || channel == "instagram";
}

bool awaitsPayment(const Json& order)
{
    // An order that is not an object gives null, which equals neither status, so the answer is
    // false.
    const Json& status = order.is_object() ? order.value("status", Json()) : Json();
    return status == "pending" || status == "confirmed";
}

Json addGeneratedOrder(DevServer& server, long long storeId)
{
    std::lock_guard lock(server.mutex());
    Json& orders = server.data()["orders"];
    if (!orders.is_array())
        orders = Json::array();
    const long long id = nextId(orders);
    // Seeded by the new id, so each added order differs; a fixed seed would repeat the same goods
    // every time.
    Sequence seq{static_cast<unsigned long long>(id) * 2654435761ULL};
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    Json order = makeOrder(seq, id, storeId, now, 0, buyersOf(server.data(), storeId));
    // makeOrder has rolled a status of its own and filled fields to match it. A fresh order is
    // pending, so the fields that depend on the status are set back with it; otherwise a "paid"
    // roll could leave its receipt behind.
    order["status"] = "pending";
    order["tracking_code"] = Json();
    order["staff_messages"] = Json::array();
    order["reservations"] = Json::array({Json{{"status", "active"}}});
    order.erase("receipt_url");
    orders.push_back(order);
    // Returned as a copy, which the caller can read after the lock is gone.
    return order;
}

// The sample orders and, after the hand-written ones of each store, the generated ones.
void seedGeneratedOrders(DevServer& server)
{
    std::lock_guard lock(server.mutex());
    Json& orders = server.data()["orders"];
    if (!orders.is_array())
        orders = Json::array();
    // The buyers point into the customers, which generating orders leaves alone.
    if (!hasId(orders, 1006))
        generateOrders(orders, buyersOf(server.data(), 1), 1, 1006, generatedForStore1, 1);
    if (!hasId(orders, 2004))
        generateOrders(orders, buyersOf(server.data(), 2), 2, 2004, generatedForStore2, 2);
}

} // namespace orvanta::devserver
