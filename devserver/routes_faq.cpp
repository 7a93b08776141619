// The store's FAQ knowledge base: categories of questions and answers that
// the bots, the assistant and the help desk answer from.
#include "seed_routes.h"

#include <algorithm>

namespace orvanta::devserver {

namespace {

// Returns the live array inside the server's data, so a change made through the reference is the
// stored change. A missing or non-array value is first replaced by an empty array, which lets
// callers loop and push_back without a check. As the data are shared, the routes take the mutex
// before they come here.
Json& categories(DevServer& server)
{
    Json& c = server.data()["faq_categories"];
    if (!c.is_array())
        c = Json::array();
    return c;
}

// Dereferences caller.store, so the routes call it after their denied check. A store whose id
// can't be read counts as 0.
long long storeOf(const Caller& caller)
{
    return idOf(caller.store->value("id", Json())).value_or(0);
}

// Gives an empty string when the object isn't an object, the key is missing or the value isn't a
// string. The routes therefore need a single empty() test to refuse absent, mistyped and blank
// input alike.
std::string text(const Json& object, const char* key)
{
    const Json& value = object.is_object() ? object.value(key, Json()) : Json();
    return value.is_string() ? trimmed(value.get<std::string>()) : std::string();
}

// Takes its strings by value because it lowercases both in place. The cast to unsigned char is
// needed since tolower is undefined for negative values, which the bytes of Persian text in UTF-8
// would be where char is signed.
bool contains(std::string haystack, std::string needle)
{
    auto lower = [](std::string& s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    };
    lower(haystack);
    lower(needle);
    return haystack.find(needle) != std::string::npos;
}

// Works on a copy, so the store_id that the lookups compare stays in the stored category and is
// missing just from the answer.
Json recordOf(const Json& category)
{
    Json record = category;
    record.erase("store_id");
    return record;
}

// The store's categories; with a query, a category whose title matches keeps
// all its articles, any other only the articles that match.
Json listFor(DevServer& server, long long storeId, const std::string& q)
{
    Json data = Json::array();
    for (const Json& category : categories(server)) {
        if (idOf(category.value("store_id", Json())) != storeId)
            continue;
        Json record = recordOf(category);
        // Searching «تهران» over the standard set: no title has it, the delivery category keeps
        // the one of its two articles whose answer names it, and the other three categories drop
        // out.
        if (!q.empty() && !contains(text(category, "title"), q)) {
            Json kept = Json::array();
            for (const Json& article : category.value("articles", Json::array())) {
                if (contains(text(article, "question"), q) || contains(text(article, "answer"), q))
                    kept.push_back(article);
            }
            // Keeps a search from returning empty headings. Without a query an empty category is
            // still listed, as the whole block is skipped.
            if (kept.empty())
                continue;
            record["articles"] = kept;
        }
        data.push_back(record);
    }
    return data;
}

// Matches id and store together, so an id of another store gives null just like an unknown one.
// The pointer leads into the stored array and is good only until that array changes.
Json* categoryOf(DevServer& server, long long storeId, long long id)
{
    for (Json& category : categories(server)) {
        if (idOf(category.value("id", Json())) == id && idOf(category.value("store_id", Json())) == storeId)
            return &category;
    }
    return nullptr;
}

// The article and its category.
std::pair<Json*, Json*> articleOf(DevServer& server, long long storeId, long long id)
{
    // The article routes name no category, so the store's categories are searched in turn. Both
    // pointers go back because an edit needs the article and a delete needs the array that holds
    // it.
    for (Json& category : categories(server)) {
        if (idOf(category.value("store_id", Json())) != storeId || !category["articles"].is_array())
            continue;
        for (Json& article : category["articles"]) {
            if (idOf(article.value("id", Json())) == id)
                return {&category, &article};
        }
    }
    return {nullptr, nullptr};
}

// Article ids are unique over the categories of all stores, not just within one list: the result
// is the greatest nextId of the lists, and at least 1. Lists whose next ids are 4 and 9 give 9.
long long nextArticleId(DevServer& server)
{
    long long next = 1;
    for (const Json& category : categories(server))
        next = std::max(next, nextId(category.value("articles", Json::array())));
    return next;
}

struct Standard
{
    const char* title;
    std::vector<std::pair<const char*, const char*>> articles;
};

// Built once, on the first call. The titles double as keys: seed-defaults compares them with the
// store's titles, so rewording one here makes a store that holds the old wording get the category
// a second time.
const std::vector<Standard>& standardFaq()
{
    static const std::vector<Standard> list{
        {"ارسال و تحویل",
         {{"سفارشم چند روزه می‌رسد؟", "سفارش‌های تهران ۱ تا ۲ روز کاری و شهرستان‌ها ۲ تا ۵ روز کاری پس از ارسال می‌رسند."},
          {"هزینه ارسال چقدر است؟", "هزینه ارسال هنگام ثبت سفارش بر اساس شهر و وزن مرسوله محاسبه و نمایش داده می‌شود."}}},
        {"مرجوعی و تعویض",
         {{"چطور کالا را مرجوع کنم؟", "تا ۷ روز پس از تحویل، کالای استفاده‌نشده را با فاکتور برگردانید و به پشتیبانی خبر دهید."}}},
        {"اصالت کالا", {{"کالاها اصل هستند؟", "همه کالاها اصل و دارای ضمانت اصالت هستند."}}},
        {"پرداخت", {{"چه روش‌های پرداختی دارید؟", "پرداخت آنلاین با همه کارت‌های عضو شتاب و کارت به کارت."}}},
    };
    return list;
}

} // namespace

void registerFaqRoutes(DevServer& server)
{
    server.route("GET", "/faq", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        return Reply::json(Json{{"data", listFor(server, storeOf(caller), trimmed(request.queryValue("q").value_or("")))}});
    });

    server.route("POST", "/faq/categories", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const std::string title = text(request.json(), "title");
        if (title.empty())
            return Reply::validation("title", "عنوان دسته را وارد کنید.");
        Json& all = categories(server);
        // nextId sees the categories of all stores, so ids don't repeat between stores. It is
        // taken before push_back, while the new category isn't yet in the list.
        Json category{{"id", nextId(all)}, {"store_id", storeOf(caller)}, {"title", title}, {"is_active", true}, {"articles", Json::array()}};
        all.push_back(category);
        return Reply::json(Json{{"message", "دسته ساخته شد."}, {"data", recordOf(category)}}, 201);
    });

    server.route("PATCH", R"(/faq/categories/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json* category = categoryOf(server, storeOf(caller), std::stoll(match[1].str()));
        if (!category)
            return Reply::error(404, "دسته پیدا نشد.");
        const Json body = request.json();
        const std::string title = text(body, "title");
        if (title.empty())
            return Reply::validation("title", "عنوان دسته را وارد کنید.");
        (*category)["title"] = title;
        // body.value would throw on a body that isn't an object, but the title test above has
        // already returned in that case, since text gives an empty string for it. A missing or
        // non-boolean is_active leaves the stored flag as it was.
        if (body.value("is_active", Json()).is_boolean())
            (*category)["is_active"] = body["is_active"];
        return Reply::json(Json{{"message", "دسته ذخیره شد."}, {"data", recordOf(*category)}});
    });

    server.route("DELETE", R"(/faq/categories/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        Json& all = categories(server);
        const long long id = std::stoll(match[1].str());
        const long long storeId = storeOf(caller);
        // The articles are nested in the category, so they go with it. The loop returns right
        // after erase, because erase invalidates the iterator that ++it would use.
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (idOf(it->value("id", Json())) == id && idOf(it->value("store_id", Json())) == storeId) {
                all.erase(it);
                return Reply::json(Json{{"message", "دسته حذف شد."}});
            }
        }
        return Reply::error(404, "دسته پیدا نشد.");
    });

    server.route("POST", "/faq/articles", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const Json body = request.json();
        const Json categoryId = body.is_object() ? body.value("faq_category_id", Json()) : Json();
        // The id has to be a JSON integer: "3" as a string gives the same validation error as an
        // unknown id. The type is tested first because get<long long> throws on a string.
        Json* category = categoryId.is_number_integer() ? categoryOf(server, storeOf(caller), categoryId.get<long long>()) : nullptr;
        if (!category)
            return Reply::validation("faq_category_id", "دسته انتخاب‌شده وجود ندارد.");
        const std::string question = text(body, "question");
        const std::string answer = text(body, "answer");
        if (question.empty())
            return Reply::validation("question", "متن سؤال را وارد کنید.");
        if (answer.empty())
            return Reply::validation("answer", "متن پاسخ را وارد کنید.");
        Json article{{"id", nextArticleId(server)}, {"faq_category_id", categoryId}, {"question", question}, {"answer", answer}, {"is_active", true}};
        // A category stored without an article list gets one here, since push_back throws on a
        // value that is neither null nor an array.
        Json& articles = (*category)["articles"];
        if (!articles.is_array())
            articles = Json::array();
        articles.push_back(article);
        return Reply::json(Json{{"message", "پرسش و پاسخ ساخته شد."}, {"data", article}}, 201);
    });

    server.route("PATCH", R"(/faq/articles/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        auto [category, article] = articleOf(server, storeOf(caller), std::stoll(match[1].str()));
        if (!article)
            return Reply::error(404, "مقاله پیدا نشد.");
        const Json body = request.json();
        const std::string question = text(body, "question");
        const std::string answer = text(body, "answer");
        // Both texts are required even if just one changes, and both are checked before the first
        // write, so a refused request leaves the article untouched.
        if (question.empty())
            return Reply::validation("question", "متن سؤال را وارد کنید.");
        if (answer.empty())
            return Reply::validation("answer", "متن پاسخ را وارد کنید.");
        (*article)["question"] = question;
        (*article)["answer"] = answer;
        if (body.value("is_active", Json()).is_boolean())
            (*article)["is_active"] = body["is_active"];
        return Reply::json(Json{{"message", "پرسش و پاسخ ذخیره شد."}, {"data", *article}});
    });

    server.route("DELETE", R"(/faq/articles/(\d+))", [&server](const RecordedRequest& request, const std::smatch& match) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        auto [category, article] = articleOf(server, storeOf(caller), std::stoll(match[1].str()));
        if (!article)
            return Reply::error(404, "مقاله پیدا نشد.");
        Json& articles = (*category)["articles"];
        // articleOf returned a pointer into this very array, so comparing addresses finds the
        // element without a second id test. The break is needed because the iterator is invalid
        // after erase.
        for (auto it = articles.begin(); it != articles.end(); ++it) {
            if (&*it == article) {
                articles.erase(it);
                break;
            }
        }
        return Reply::json(Json{{"message", "پرسش و پاسخ حذف شد."}});
    });

    server.route("POST", "/faq/seed-defaults", [&server](const RecordedRequest& request, const std::smatch&) {
        std::lock_guard lock(server.mutex());
        const Caller caller = inStore(server, request);
        if (!caller)
            return *caller.denied;
        const long long storeId = storeOf(caller);
        Json& all = categories(server);
        for (const Standard& standard : standardFaq()) {
            // A category counts as present when the store has one with the same trimmed title,
            // whatever its articles are. Repeating the request thus adds nothing, while a standard
            // category that was renamed is added anew.
            const bool present = std::any_of(all.begin(), all.end(), [&](const Json& c) {
                return idOf(c.value("store_id", Json())) == storeId && text(c, "title") == standard.title;
            });
            if (present)
                continue;
            const long long id = nextId(all);
            Json articles = Json::array();
            for (const auto& [question, answer] : standard.articles) {
                long long articleId = nextArticleId(server);
                // The new articles aren't in the server's data until their category is pushed, so
                // nextArticleId gives the same number for each of them. Going over the local list
                // raises it: with 8 as the next id, the first article gets 8 and the second max(8,
                // 8 + 1) = 9.
                for (const Json& a : articles)
                    articleId = std::max(articleId, idOf(a.value("id", Json())).value_or(0) + 1);
                articles.push_back(Json{{"id", articleId}, {"faq_category_id", id}, {"question", question}, {"answer", answer}, {"is_active", true}});
            }
            // Stored before the next standard category is handled, so that nextId and
            // nextArticleId count it.
            all.push_back(Json{{"id", id}, {"store_id", storeId}, {"title", standard.title}, {"is_active", true}, {"articles", articles}});
        }
        return Reply::json(Json{{"message", "سوالات پیش‌فرض اضافه شدند."}, {"data", listFor(server, storeId, "")}});
    });
}

} // namespace orvanta::devserver
